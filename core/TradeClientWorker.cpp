#include "TradeClientWorker.h"

#include "AppConstants.h"
#include "SessionState.h"
#include "FastJsonObject.h"
#include "JsonRead.h"
#include "Logger.h"
#include "PriceDataBuffer.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "ServerTime.h"
#include "ShownText.h"
#include "SymbolInfo.h"
#include "TickData.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QtDebug>
#include <utility>

namespace K = Protocol::Key;

namespace {
constexpr int SendTickMs = 5;
// A close reason comes from the server: the journal shows at most this much.
constexpr int MaxCloseReasonChars = 200;

// The login of a reply, as a number or a numeric string; `ok` tells
// whether it was either.
qint64 replyLogin(const QJsonValue& value, bool* ok)
{
    if (value.isString())
        return value.toString().toLongLong(ok);
    *ok = value.isDouble();
    return JsonRead::toInt64(value);
}
} // namespace

TradeClientWorker::TradeClientWorker(QObject* parent)
    : QObject(parent)
    , socket(new QWebSocket(QString(), QWebSocketProtocol::Version13, this))
    , pingTimer(new QTimer(this))
    , pongTimer(new QTimer(this))
    , sendTimer(new QTimer(this))
    , serverZone(timeZoneFromOffset(QString()))
{
    // Single shot, armed for the rest of the idle wait: restarting it at
    // every frame would cost each tick a timer removal and insertion.
    pingTimer->setSingleShot(true);
    pingTimer->setInterval(Protocol::KeepAliveIdleMs);
    lastTraffic.start();
    pongTimer->setSingleShot(true);
    // Armed only while something waits to be sent, so an idle connection
    // costs no wake-ups; a queued request still goes out within one tick.
    sendTimer->setSingleShot(true);
    sendTimer->setInterval(SendTickMs);
    setMaxReplyBytes(Protocol::MaxReplyBytes);
    connect(socket, &QWebSocket::connected, this, &TradeClientWorker::handleConnected);
    connect(socket, &QWebSocket::disconnected, this, &TradeClientWorker::handleDisconnected);
    connect(socket, &QWebSocket::textMessageReceived, this, &TradeClientWorker::handleTextMessage);
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &TradeClientWorker::handleError);
    connect(socket, &QWebSocket::pong, this, &TradeClientWorker::handlePong);
    // Emitted as a close frame goes out, ours or the answer to the server's.
    connect(socket, &QWebSocket::aboutToClose, this, &TradeClientWorker::noteClosing);
    // A long reply arriving in many frames over a slow link is life too.
    // A UTF-8 text frame has at least as many bytes as characters.
    connect(socket, &QWebSocket::textFrameReceived, this,
            [this](const QString& frame, bool isLastFrame) { noteFrame(frame.size(), isLastFrame); });
    connect(socket, &QWebSocket::binaryFrameReceived, this,
            [this](const QByteArray& frame, bool isLastFrame) { noteFrame(frame.size(), isLastFrame); });
    connect(pingTimer, &QTimer::timeout, this, &TradeClientWorker::pingServer);
    connect(pongTimer, &QTimer::timeout, this, &TradeClientWorker::onPongTimeout);
    connect(sendTimer, &QTimer::timeout, this, &TradeClientWorker::sendQueuedMessages);
}

// The socket must not call back into a worker whose members are gone.
TradeClientWorker::~TradeClientWorker()
{
    socket->disconnect(this);
    socket->abort();
    delete socket;
}

void TradeClientWorker::setPriceDataBuffer(PriceDataBuffer* buffer)
{
    priceBuffer = buffer;
    if (priceBuffer && socketOpened)
        priceBuffer->connectionOpened();
}

void TradeClientWorker::releasePriceDataBuffer(PriceDataBuffer* buffer)
{
    if (priceBuffer == buffer)
        priceBuffer = nullptr;
}

QString TradeClientWorker::account() const
{
    return QString::number(login);
}

void TradeClientWorker::startConnection(const QUrl& newUrl, qlonglong newLogin, const QString& newPassword,
                                        const QString& newBroker)
{
    // The old socket closes before the new settings are stored, so its
    // disconnect is logged with the server it was connected to.
    loginSucceeded = false;
    if (socket->state() != QAbstractSocket::UnconnectedState)
        closeSocket();
    url = newUrl;
    login = newLogin;
    password = newPassword;
    broker = newBroker;
    knownSymbols.clear();
    sendingEnabled = true;
    if (url.isEmpty())
        return;
    Logger::instance()->log(QStringLiteral("Terminal"),
                            LogText(QT_TRANSLATE_NOOP("Journal", "%1 try to connect to %2"), {account(), broker}));
    socket->open(url);
}

void TradeClientWorker::stopConnection()
{
    pingTimer->stop();
    sendingEnabled = false;
    sendTimer->stop();
    stopPongWait();
    loginSucceeded = false;
    if (socket->state() != QAbstractSocket::UnconnectedState)
        closeSocket();
    QMutexLocker locker(&queueMutex);
    sendQueue.clear();
}

void TradeClientWorker::replacePassword(qlonglong forLogin, const QString& oldPassword, const QString& newPassword)
{
    if (forLogin == login && password == oldPassword)
        password = newPassword;
}

// A close frame only makes sense on an open WebSocket; a socket still in
// its handshake is dropped instead. Always code 1000, never a reason text.
void TradeClientWorker::closeSocket()
{
    if (socket->state() == QAbstractSocket::ConnectedState) {
        closingOurs = true;
        socket->close(QWebSocketProtocol::CloseCodeNormal);
    } else {
        socket->abort();
    }
}

void TradeClientWorker::enqueueMessage(const QString& msg)
{
    if (msg.isEmpty())
        return;
    {
        QMutexLocker locker(&queueMutex);
        sendQueue.append(msg);
    }
    if (QThread::currentThread() == thread())
        armSendTimer();
    else
        QMetaObject::invokeMethod(this, &TradeClientWorker::armSendTimer, Qt::QueuedConnection);
}

void TradeClientWorker::armSendTimer()
{
    if (!sendingEnabled || !socketOpened || sendTimer->isActive())
        return;
    QMutexLocker locker(&queueMutex);
    if (!sendQueue.isEmpty())
        sendTimer->start();
}

void TradeClientWorker::sendJson(const QJsonObject& request)
{
    if (login == 0)
        return;
    QJsonObject copy = request;
    if (!copy.contains(K::Login))
        copy.insert(K::Login, login);
    const QByteArray bytes = QJsonDocument(copy).toJson(QJsonDocument::Compact);
    enqueueMessage(QString::fromUtf8(bytes.constData()));
}

void TradeClientWorker::requestHistory(int nLastDays)
{
    const QDate today = QDate::currentDate();
    const qint64 from = today.addDays(nLastDays).startOfDay().toSecsSinceEpoch();
    const qint64 to = today.addDays(1).startOfDay().toSecsSinceEpoch();
    sendJson(ProtocolRequests::tradeHistory(from, to));
}

void TradeClientWorker::sendQueuedMessages()
{
    if (!socketOpened)
        return;
    QMutexLocker locker(&queueMutex);
    if (sendQueue.isEmpty())
        return;
    while (!sendQueue.isEmpty()) {
        const QString text = sendQueue.takeFirst();
        if (!text.isEmpty())
            socket->sendTextMessage(text);
    }
}

void TradeClientWorker::handleConnected()
{
    socketOpened = true;
    // Before the login goes out: its replies and quotes follow at once.
    if (priceBuffer)
        priceBuffer->connectionOpened();
    emit stateChanged(true, loginSucceeded);
    Logger::instance()->log(QStringLiteral("Network"),
                            LogText(QT_TRANSLATE_NOOP("Journal", "Connected to %1"), {broker}));
    lastTraffic.start();
    pingTimer->start();
    watchTransport();
    socket->sendTextMessage(ProtocolRequests::compactText(ProtocolRequests::login(login, password)));
    loginAsked = true;
    armSendTimer();
    emit websocketConnected();
}

// A reply larger than this is refused by the socket rather than held.
void TradeClientWorker::setPongTimeout(int ms)
{
    pongTimeoutMs = ms;
}

void TradeClientWorker::setMaxReplyBytes(qint64 bytes)
{
    maxReplyBytes = bytes;
    socket->setMaxAllowedIncomingMessageSize(quint64(bytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(bytes));
}

// The socket drops a reply it cannot take (over the limit, or not UTF-8)
// and closes; the journal says so and why, or the user would see only
// "Disconnected". So does a connection dropped for a missing pong, and
// every other close names its code and reason: a drop's cause is the first
// thing a trader asks the broker about.
LogText TradeClientWorker::disconnectText() const
{
    if (pongMissed) {
        return LogText(
            QT_TRANSLATE_NOOP("Journal", "Disconnected from %1: the server did not answer a ping within %2 ms"),
            {broker, QString::number(pongTimeoutMs)});
    }
    if (closeCode == QWebSocketProtocol::CloseCodeWrongDatatype) {
        return LogText(QT_TRANSLATE_NOOP("Journal", "Disconnected from %1: the server sent a reply that is not valid "
                                                    "UTF-8; the reply was dropped"),
                       {broker});
    }
    if (closeCode != QWebSocketProtocol::CloseCodeTooMuchData)
        return closeText();
    if (partialReplyBytes <= 0) {
        return LogText(QT_TRANSLATE_NOOP("Journal",
                                         "Disconnected from %1: the server sent a reply larger than the limit "
                                         "of %2 bytes; the reply was dropped"),
                       {broker, QString::number(maxReplyBytes)});
    }
    return LogText(QT_TRANSLATE_NOOP("Journal",
                                     "Disconnected from %1: the server sent a reply larger than the limit of "
                                     "%2 bytes (at least %3 bytes of it had arrived); the reply was dropped"),
                   {broker, QString::number(maxReplyBytes), QString::number(partialReplyBytes)});
}

// Who began the closing handshake, with which code and why; a connection
// that ended without one (a bare TCP drop) says so.
LogText TradeClientWorker::closeText() const
{
    const QString code = QString::number(closeCode);
    if (!closeHandshake) {
        return LogText(QT_TRANSLATE_NOOP("Journal", "Disconnected from %1: the connection ended without a close code"),
                       {broker});
    }
    if (closingOurs) {
        return LogText(QT_TRANSLATE_NOOP("Journal", "Disconnected from %1: closed by the terminal with code %2"),
                       {broker, code});
    }
    if (closeReason.isEmpty()) {
        return LogText(
            QT_TRANSLATE_NOOP("Journal", "Disconnected from %1: the server closed the connection with code %2"),
            {broker, code});
    }
    return LogText(QT_TRANSLATE_NOOP("Journal", "Disconnected from %1: the server closed the connection with code %2 "
                                                "(%3)"),
                   {broker, code, closeReason});
}

// The reason is the server's text: one capped line, nothing in it that
// could end or reorder the journal line around it.
void TradeClientWorker::noteClosing()
{
    closeHandshake = true;
    closeCode = int(socket->closeCode());
    closeReason = ShownText::plain(socket->closeReason(), MaxCloseReasonChars);
}

void TradeClientWorker::handleDisconnected()
{
    if (socketOpened)
        Logger::instance()->log(QStringLiteral("Network"), disconnectText());
    partialReplyBytes = 0;
    pongMissed = false;
    closeCode = QWebSocketProtocol::CloseCodeNormal;
    closeReason.clear();
    closeHandshake = false;
    closingOurs = false;
    loginAsked = false;
    socketOpened = false;
    if (priceBuffer)
        priceBuffer->connectionClosed();
    emit stateChanged(false, loginSucceeded);
    pingTimer->stop();
    stopPongWait();
    emit websocketDisconnected();
    if (login != 0 && loginSucceeded)
        QTimer::singleShot(Protocol::ReconnectDelayMs, this, &TradeClientWorker::reconnect);
}

void TradeClientWorker::handleError(QAbstractSocket::SocketError error)
{
    if (socketOpened) {
        const bool closedForcibly = error <= QAbstractSocket::RemoteHostClosedError;
        Logger::instance()->log(QStringLiteral("Network"),
                                LogText(closedForcibly ? QT_TRANSLATE_NOOP("Journal", "Network closed forcibly")
                                                       : QT_TRANSLATE_NOOP("Journal", "Network not found")));
    }
    QTimer::singleShot(Protocol::ReconnectDelayMs, this, &TradeClientWorker::reconnect);
    emit errorOccurred(socket->errorString());
}

// A live connection, or one being opened, is never torn down for a retry
// armed by an older failure: a lost connection arms two (its error and its
// close), and the second would abort the socket the first is opening,
// which on a slow machine the server may already have accepted.
void TradeClientWorker::reconnect()
{
    if (login == 0 || !loginSucceeded || url.isEmpty())
        return;
    if (socket->state() != QAbstractSocket::UnconnectedState)
        return;
    Logger::instance()->log(QStringLiteral("Network"),
                            LogText(QT_TRANSLATE_NOOP("Journal", "Retry to connect to %1"), {broker}));
    socket->open(url);
}

void TradeClientWorker::pingServer()
{
    if (!socketOpened)
        return;
    const qint64 idleMs = lastTraffic.elapsed();
    if (idleMs < Protocol::KeepAliveIdleMs) {
        pingTimer->start(int(Protocol::KeepAliveIdleMs - idleMs));
        return;
    }
    pingTimer->start(Protocol::KeepAliveIdleMs);
    // A ping still unanswered keeps its wait running: a new ping would
    // restart it, and a peer that never answers would never be dropped.
    if (awaitingPong)
        return;
    socket->ping();
    awaitingPong = true;
    pongTimer->start(pongTimeoutMs);
}

void TradeClientWorker::handlePong()
{
    stopPongWait();
}

void TradeClientWorker::stopPongWait()
{
    awaitingPong = false;
    pongTimer->stop();
}

// Qt reads a long frame piece by piece but reports it only once whole: on a
// slow link the bytes of a frame still arriving must count as life too, or
// the pong wait would cut the frame off and the reply would never arrive.
void TradeClientWorker::watchTransport()
{
    auto* transport = socket->findChild<QAbstractSocket*>(QString(), Qt::FindDirectChildrenOnly);
    if (transport)
        connect(transport, &QIODevice::readyRead, this, &TradeClientWorker::noteBytes, Qt::UniqueConnection);
}

void TradeClientWorker::noteBytes()
{
    awaitingPong = false;
}

// Any frame from the server, even a part of a long message, shows that the
// link is alive: the pong wait ends and the idle wait starts over.
void TradeClientWorker::noteFrame(qint64 bytes, bool isLastFrame)
{
    partialReplyBytes = isLastFrame ? 0 : partialReplyBytes + bytes;
    noteTraffic();
}

void TradeClientWorker::noteTraffic()
{
    awaitingPong = false;
    lastTraffic.start();
}

// Close code 1006 may never be sent on the wire: a silent peer is dropped
// at once, and the ordinary disconnect path decides on a reconnect. Any
// traffic since the ping has cleared `awaitingPong`: the link lives.
void TradeClientWorker::onPongTimeout()
{
    if (awaitingPong && socketOpened) {
        pongMissed = true;
        socket->abort();
    }
}

void TradeClientWorker::handleTextMessage(const QString& msg)
{
    noteTraffic();
    if (!handleFlatPrice(msg))
        dispatchMessage(parseJson(msg));
}

// Quotes are nearly all the traffic, and while no one listens to the raw
// replies a plain one is read straight from its text; false for any other
// message, or when the raw reply is wanted.
bool TradeClientWorker::handleFlatPrice(const QString& msg)
{
    if (isRawPriceWanted())
        return false;
    FastJsonObject flat;
    if (!flat.read(msg) || JsonRead::toInt(flat.value(K::ResCode)) != Protocol::ReplyCode::Price)
        return false;
    takePrice(TickData::fromJson(flat));
    return true;
}

QJsonObject TradeClientWorker::parseJson(const QString& msg)
{
    const QJsonDocument document = QJsonDocument::fromJson(msg.toUtf8());
    if (!document.isObject()) {
        qWarning().noquote() << "Invalid JSON" << msg;
        return QJsonObject();
    }
    return document.object();
}

void TradeClientWorker::dispatchMessage(const QJsonObject& obj)
{
    switch (JsonRead::toInt(obj.value(K::ResCode))) {
    case Protocol::ReplyCode::Login:
        handleLoginReply(obj);
        break;
    case Protocol::ReplyCode::Price:
        handlePrice(obj);
        break;
    case Protocol::ReplyCode::ChartHistory:
        emit chartHistoryReceived(obj);
        break;
    case Protocol::ReplyCode::OpenPositions:
        emit openPositionsReceived(obj);
        break;
    case Protocol::ReplyCode::TradeHistory:
        emit tradeHistoryReceived(obj);
        break;
    case Protocol::ReplyCode::PendingOrders:
        emit pendingOrdersReceived(obj);
        break;
    case Protocol::ReplyCode::TradeResponse:
        emit tradeResponseReceived(obj);
        break;
    case Protocol::ReplyCode::SymbolList:
        rememberSymbols(obj);
        emit symbolListReceived(obj);
        break;
    default:
        break;
    }
}

// A reply naming another account (or 0, or a negative number) would have
// the terminal file folders and list entries under that number: only the
// account asked for is accepted. A reply without "login" speaks for it.
bool TradeClientWorker::isReplyForAccount(QJsonObject& obj) const
{
    if (!obj.contains(K::Login)) {
        obj.insert(K::Login, login);
        return true;
    }
    bool ok = false;
    const qint64 named = replyLogin(obj.value(K::Login), &ok);
    if (ok && named == login && named > 0)
        return true;
    const QString namedText =
        ok ? QString::number(named) : QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "(not a number)"));
    LogText line(QT_TRANSLATE_NOOP("Journal", "%1 login to %2 refused: the reply names the account %3"),
                 {account(), broker, namedText});
    Logger::instance()->log(QStringLiteral("Terminal"), ok ? line : line.withWordAt(2));
    return false;
}

// Only the reply to this connection's login request counts: one that
// answers nothing of ours (a server repeating itself, or speaking out of
// turn in the middle of a session) is logged and changes nothing, so it
// can neither end a live login nor start a second one over it.
void TradeClientWorker::handleLoginReply(const QJsonObject& reply)
{
    if (!std::exchange(loginAsked, false)) {
        unaskedLoginLog.report(
            LogText(QT_TRANSLATE_NOOP("Journal", "%1 ignored a login reply from %2 that answers no login request"),
                    {account(), broker}));
        return;
    }
    QJsonObject obj = reply;
    if (JsonRead::toInt(obj.value(K::State)) != 0 && isReplyForAccount(obj)) {
        loginSucceeded = true;
        // Set here, before anyone hears of the login: a trade asked for
        // right after it is refused without waiting on the GUI thread.
        if (session)
            session->setReadOnly(obj.value(K::IsInvestorPassword).toBool());
        Logger::instance()->log(
            QStringLiteral("Terminal"),
            LogText(QT_TRANSLATE_NOOP("Journal", "%1 login to %2 successfully "), {account(), broker}));
        serverZone = timeZoneFromOffset(JsonRead::toString(obj.value(K::Timezone)));
        emit timeZoneChanged(serverZone);
        emit stateChanged(socketOpened, true);
        emit loginSuccess(obj);
        return;
    }
    refuseLogin();
}

void TradeClientWorker::refuseLogin()
{
    Logger::instance()->log(QStringLiteral("Terminal"),
                            LogText(QT_TRANSLATE_NOOP("Journal", "%1 login failed to %2"), {account(), broker}));
    // Refused on a reconnect: the login is no longer live, and retrying the
    // same password every few seconds would never end.
    if (loginSucceeded) {
        loginSucceeded = false;
        emit stateChanged(socketOpened, false);
    }
    emit loginFail();
}

void TradeClientWorker::setRawPriceListenerCheck(const std::function<bool()>& check)
{
    rawPriceWanted = check;
}

// A broken quote goes nowhere: it must not replace a symbol's good one.
// Ticks of symbols outside the session's list are never buffered.
void TradeClientWorker::handlePrice(const QJsonObject& obj)
{
    if (takePrice(TickData::fromJson(obj)) && isRawPriceWanted())
        emit symbolPriceReceived(obj);
}

bool TradeClientWorker::takePrice(const TickData& tick)
{
    const QString flaw = tick.flaw();
    if (!flaw.isEmpty()) {
        priceFlawLog.report(
            LogText(QT_TRANSLATE_NOOP("Journal", "Ignored a malformed price reply (%1)"), {flaw}).withWordAt(0));
        return false;
    }
    if (priceBuffer && knownSymbols.contains(tick.symbol))
        priceBuffer->addTick(tick);
    return true;
}

// The names the symbol store will list for this reply.
void TradeClientWorker::rememberSymbols(const QJsonObject& obj)
{
    knownSymbols.clear();
    const QJsonArray array = obj.value(K::Array).toArray();
    for (const QJsonValue& element : array) {
        const QString name = SymbolInfo::fromJson(element.toObject()).name;
        if (!name.isEmpty())
            knownSymbols.insert(name);
    }
    if (priceBuffer)
        priceBuffer->retainSymbols(knownSymbols);
}
