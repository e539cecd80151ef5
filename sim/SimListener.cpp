/*
 * Wraps a raw non-blocking listening socket. listen() binds and listens, then a QSocketNotifier
 * calls acceptPending() whenever connections wait. Each accepted descriptor becomes a QTcpSocket
 * emitted through accepted(). A hard accept error disables the notifier and starts m_backOff,
 * whose timeout turns it back on. listen() calls close() first, so the same listener can be opened
 * again.
 */
#include "SimListener.h"

#include <QSocketNotifier>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Accepted in one pass before the event loop serves others again.
constexpr int AcceptsPerPass = 64;
// The queue length passed to listen(); the system may cap it lower.
constexpr int Backlog = 128;

} // namespace

SimListener::SimListener(QObject* parent)
    : QObject(parent)
{
    m_backOff.setSingleShot(true);
    m_backOff.setInterval(BackOffMs);
    // The null check covers a notifier that close() has deleted.
    connect(&m_backOff, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(true);
    });
}

SimListener::~SimListener()
{
    close();
}

bool SimListener::fail(const char* what)
{
    // strerror(errno) is read here, right after the failing call and before close() can change
    // errno.
    m_error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
    close();
    return false;
}

bool SimListener::listen(const QHostAddress& address, quint16 port)
{
    close();
    sockaddr_storage storage{};
    socklen_t length = 0;
    // Any address that is not IPv6 is bound as IPv4.
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, &bytes, sizeof bytes);
        length = sizeof *in6;
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        // toIPv4Address() gives host byte order, so htonl turns it into network order.
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof *in4;
    }
    m_fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return fail("socket");
    // A restarted broker takes its port again while old connections linger.
    const int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&storage), length) != 0)
        return fail("bind");
    if (::listen(m_fd, Backlog) != 0)
        return fail("listen");
    // Reads the bound address back, so that port 0 reports the port the system picked.
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return fail("getsockname");
    m_port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                      : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SimListener::acceptPending);
    m_error.clear();
    return true;
}

void SimListener::close()
{
    m_backOff.stop();
    // The notifier goes before the descriptor it watches is closed.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_port = 0;
}

void SimListener::acceptPending()
{
    // At most AcceptsPerPass accepts per call; if more wait, the notifier fires again. The m_fd
    // check stops the loop if a receiver closed the listener during an emit.
    for (int i = 0; i < AcceptsPerPass && m_fd >= 0; ++i) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // A connection reset while it waited: the next one may be fine.
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
                continue;
            // Out of files or memory: trying again at once would fail again.
            m_notifier->setEnabled(false);
            // The notifier stays off for BackOffMs, and acceptFailed lets the owner free a
            // descriptor meanwhile.
            m_backOff.start();
            emit acceptFailed();
            return;
        }
        // Created without a parent, because the receiver of accepted() takes ownership.
        auto* socket = new QTcpSocket;
        // On failure the raw descriptor is closed here, since the socket did not take it.
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        emit accepted(socket);
    }
}
