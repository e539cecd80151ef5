#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A client written by hand on a plain socket, for tests and benches that
// play one the Qt classes cannot: one that never reads, or sends frames as
// it likes.
namespace BareWebSocket {

// A client's upgrade request; the server's answer ends at "\r\n\r\n".
inline QByteArray handshake()
{
    return QByteArrayLiteral("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
}

// A client's frame header, masked with a zero key: the payload goes as it is.
inline QByteArray header(int opcode, quint64 length)
{
    QByteArray bytes(1, char(0x80 | opcode));
    if (length < 126) {
        bytes.append(char(0x80 | length));
    } else if (length <= 0xffff) {
        bytes.append(char(0x80 | 126));
        for (int shift = 8; shift >= 0; shift -= 8)
            bytes.append(char((length >> shift) & 0xff));
    } else {
        bytes.append(char(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.append(char((length >> shift) & 0xff));
    }
    return bytes + QByteArray(4, '\0');
}

inline QByteArray textFrame(const QByteArray& utf8)
{
    return header(0x1, quint64(utf8.size())) + utf8;
}

// A TCP connection to the loopback port with a receive buffer of a few
// kilobytes, so what is sent to it and not read soon waits at the sender:
// its descriptor, or -1 when it could not connect.
inline int connectWithSmallBuffer(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int size = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace BareWebSocket
