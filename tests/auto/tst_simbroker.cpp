/*
 * Starts the simulated broker's program with both ports left to the system and reads its two
 * banner lines to learn the trade and directory ports. It then tests the broker directory two
 * ways: well-formed HTTP through request() and QNetworkAccessManager, and hand-made bytes through
 * rawExchange() on a bare socket. initTestCase must have set both ports before any test runs. The
 * one sim process serves every test in turn and is killed in cleanupTestCase.
 */
#include "TestHelpers.h"
#include "TradeClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using TestHelpers::waitForSignals;
using TestHelpers::waitUntil;

// The simulated broker's directory, over real HTTP against the sim process.
class TestSimBroker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsBrokersAndServers();
    void listedDemoServerAcceptsLogin();
    void answersOtherRequests_data();
    void answersOtherRequests();
    void survivesBadClients_data();
    void survivesBadClients();
    void readsRequestArrivingInPieces();

private:
    // If no answer finishes within 10 s, status stays 0 and the body stays empty, so a timeout
    // fails as a status mismatch.
    struct Reply
    {
        int status = 0;
        QByteArray contentType;
        QByteArray body;
    };
    Reply request(const QByteArray& verb, const QString& path);
    // Raw bytes of a whole answer on one socket; the server must close it.
    QByteArray rawExchange(const QList<QByteArray>& pieces, int pauseMs = 0);

    QProcess sim;
    quint16 tradePort = 0;
    quint16 directoryPort = 0;
    QNetworkAccessManager network;
};

void TestSimBroker::initTestCase()
{
    sim.setProgram(QStringLiteral(VELMARIX_SIM));
    // Port 0 lets the system pick free ports; the real ones come only from the banner lines.
    sim.setArguments({"--port", "0", "--directory-port", "0", "--no-account-service"});
    sim.start();
    QVERIFY2(sim.waitForStarted(10000), qPrintable(sim.errorString()));
    // The two banner lines may come in either order, so each line is tried against both patterns.
    // A line that matches neither leaves its port 0, and the checks after the loop then fail.
    const QRegularExpression trade("trade server on 127\\.0\\.0\\.1:(\\d+)$");
    const QRegularExpression directory("broker directory on 127\\.0\\.0\\.1:(\\d+)$");
    for (int line = 0; line < 2; ++line) {
        // A line is read only once it is whole, so half a banner is never matched.
        QVERIFY(waitUntil([&] { return sim.canReadLine(); }, 10000));
        const QString banner = QString::fromUtf8(sim.readLine()).trimmed();
        if (const auto match = trade.match(banner); match.hasMatch())
            tradePort = quint16(match.captured(1).toUInt());
        else if (const auto match = directory.match(banner); match.hasMatch())
            directoryPort = quint16(match.captured(1).toUInt());
    }
    QVERIFY(tradePort != 0);
    QVERIFY(directoryPort != 0);
}

void TestSimBroker::cleanupTestCase()
{
    // Waiting after the kill lets the process be reaped before the test program exits.
    sim.kill();
    sim.waitForFinished(5000);
}

TestSimBroker::Reply TestSimBroker::request(const QByteArray& verb, const QString& path)
{
    // The path goes right after the port, so it must start with '/'. It may carry a query, as in
    // "/brokers?all=1".
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(directoryPort).arg(path)));
    QNetworkReply* reply = network.sendCustomRequest(request, verb);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Reply result;
    // isFinished() covers a reply that finished before the spy could see its signal; without it,
    // the wait would time out.
    if (reply->isFinished() || waitForSignals(finished, 1, 10000)) {
        // For 404 or 405 the reply still carries its status and body, so error answers are read
        // the same way.
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        result.body = reply->readAll();
    }
    // deleteLater rather than delete, because the reply's signals may still be in the event queue.
    reply->deleteLater();
    return result;
}

QByteArray TestSimBroker::rawExchange(const QList<QByteArray>& pieces, int pauseMs)
{
    // A bare socket can send malformed or split requests that QNetworkAccessManager would never
    // produce.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, directoryPort);
    if (!socket.waitForConnected(5000))
        return {};
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        // Each piece is flushed on its own so that, with a pause between them, the server receives
        // them separately.
        socket.flush();
        if (pauseMs > 0)
            QTest::qWait(pauseMs);
    }
    QByteArray answer;
    waitUntil(
        [&] {
            // Reading on each poll gathers the answer as it arrives. The result of waitUntil is
            // ignored here; the socket's state checked at the end decides the outcome.
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000);
    // Picks up any bytes that came between the last poll and the close.
    answer += socket.readAll();
    // A connection the server never closed gives "still open". That text does not start with
    // "HTTP/1.1", so the failing check prints it.
    return socket.state() == QAbstractSocket::UnconnectedState ? answer : QByteArray("still open");
}

void TestSimBroker::listsBrokersAndServers()
{
    const Reply reply = request("GET", "/brokers");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.contentType, QByteArray("application/json"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isArray());

    // What a single-broker terminal keeps: open brokers' open servers of broker 59.
    QStringList kept;
    bool suspendedBrokerWithServer = false;
    for (const QJsonValue& brokerValue : document.array()) {
        const QJsonObject broker = brokerValue.toObject();
        const QJsonArray servers = broker.value("servers").toArray();
        // Suspended brokers are skipped, but the test records whether any of them had servers.
        // That proves the filter really dropped something.
        if (broker.value("isSuspend").toBool()) {
            suspendedBrokerWithServer = suspendedBrokerWithServer || !servers.isEmpty();
            continue;
        }
        for (const QJsonValue& serverValue : servers) {
            const QJsonObject server = serverValue.toObject();
            // The types are checked first because a missing key would otherwise read quietly as
            // false or 0.
            QVERIFY(server.value("isSuspend").isBool());
            QVERIFY(server.value("brokerId").isDouble());
            if (!server.value("isSuspend").toBool() && server.value("brokerId").toInt() == 59)
                kept.append(server.value("name").toString() + "=" + server.value("ipaddr").toString());
        }
    }
    // The lists are compared in order. The demo server's address must carry the trade port learned
    // at start; the live one is fixed.
    QCOMPARE(kept, QStringList({QStringLiteral("Velmarix-Demo=127.0.0.1:%1").arg(tradePort),
                                QStringLiteral("Velmarix-Live=127.0.0.1:9011")}));
    QVERIFY(suspendedBrokerWithServer);
}

// The address the directory gives is one the terminal can log in to.
void TestSimBroker::listedDemoServerAcceptsLogin()
{
    const QJsonArray brokers = QJsonDocument::fromJson(request("GET", "/brokers").body).array();
    // Assumes the first broker's first server is the demo one; the check on its name below
    // confirms this.
    const QJsonObject demo = brokers.at(0).toObject().value("servers").toArray().at(0).toObject();
    QCOMPARE(demo.value("name").toString(), QStringLiteral("Velmarix-Demo"));

    TradeClient client;
    QSignalSpy success(&client, &TradeClient::loginSuccess);
    QVERIFY(client.connectToServer("ws://" + demo.value("ipaddr").toString(), 2001, "any", "Velmarix-Demo"));
    QVERIFY(waitForSignals(success, 1, 10000));
}

void TestSimBroker::answersOtherRequests_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    // Of these rows, only a GET of exactly "/brokers" gets 200, and a query after it changes
    // nothing. Any other path gets 404, and any other verb gets 405.
    QTest::newRow("root") << QByteArray("GET") << "/" << 404;
    QTest::newRow("prefix") << QByteArray("GET") << "/broker" << 404;
    QTest::newRow("below") << QByteArray("GET") << "/brokers/59" << 404;
    QTest::newRow("other case") << QByteArray("GET") << "/BROKERS" << 404;
    QTest::newRow("query") << QByteArray("GET") << "/brokers?all=1" << 200;
    QTest::newRow("post") << QByteArray("POST") << "/brokers" << 405;
    QTest::newRow("delete") << QByteArray("DELETE") << "/brokers" << 405;
}

void TestSimBroker::answersOtherRequests()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(int, status);
    const Reply reply = request(verb, path);
    QCOMPARE(reply.status, status);
    // A body must come exactly when the status is 200.
    QCOMPARE(reply.body.isEmpty(), status != 200);
}

void TestSimBroker::survivesBadClients_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QByteArray>("answerStart");
    // "endless head" sends 20000 bytes with no blank line, which must get a 400 and a close rather
    // than an endless wait. "bare newlines" takes LF-only lines, and an HTTP/1.0 request is still
    // answered as HTTP/1.1. In "more after request", only the first request (404) is answered.
    QTest::newRow("garbage line") << QList<QByteArray>{"garbage\r\n\r\n"} << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("no version") << QList<QByteArray>{"GET /brokers\r\n\r\n"} << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("binary") << QList<QByteArray>{QByteArray("\x00\xff\x16\x03\x01\n\n", 7)}
                            << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("endless head") << QList<QByteArray>{"GET /brokers HTTP/1.1\r\n", QByteArray(20000, 'x')}
                                  << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("bare newlines") << QList<QByteArray>{"GET /brokers HTTP/1.0\n\n"} << QByteArray("HTTP/1.1 200 ");
    QTest::newRow("more after request")
        << QList<QByteArray>{"GET /nothing HTTP/1.1\r\n\r\nGET /brokers HTTP/1.1\r\n\r\n"}
        << QByteArray("HTTP/1.1 404 ");
}

// Each bad client gets one answer and a closed connection; the directory
// goes on answering the next one.
void TestSimBroker::survivesBadClients()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QByteArray, answerStart);
    const QByteArray answer = rawExchange(pieces);
    QVERIFY2(answer.startsWith(answerStart), answer.left(80).constData());
    // Exactly one status line, so a second pipelined request must go unanswered.
    QCOMPARE(answer.count("HTTP/1.1"), 1);
    QVERIFY(answer.contains("Connection: close\r\n"));

    // A client that leaves in the middle of its request.
    {
        QTcpSocket leaver;
        leaver.connectToHost(QHostAddress::LocalHost, directoryPort);
        QVERIFY(leaver.waitForConnected(5000));
        leaver.write("GET /bro");
        leaver.flush();
        // abort() drops the connection at once, in the middle of the request line.
        leaver.abort();
    }
    QCOMPARE(request("GET", "/brokers").status, 200);
    QCOMPARE(sim.state(), QProcess::Running);
}

void TestSimBroker::readsRequestArrivingInPieces()
{
    const QByteArray whole = "GET /brokers HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    QList<QByteArray> pieces;
    // The request is 42 bytes, sent as 42 one-byte writes 5 ms apart, so at least 210 ms.
    for (char byte : whole)
        pieces.append(QByteArray(1, byte));
    const QByteArray answer = rawExchange(pieces, 5);
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.left(80).constData());
    const int headEnd = answer.indexOf("\r\n\r\n");
    QVERIFY(headEnd > 0);
    const QByteArray body = answer.mid(headEnd + 4);
    const QRegularExpressionMatch length =
        QRegularExpression("\r\nContent-Length: (\\d+)\r\n").match(QString::fromLatin1(answer.left(headEnd + 2)));
    QVERIFY(length.hasMatch());
    // The server closes after the body, so the whole body has been read and its size must equal
    // the declared length.
    QCOMPARE(length.captured(1).toInt(), body.size());
    QVERIFY(QJsonDocument::fromJson(body).isArray());
}

QTEST_GUILESS_MAIN(TestSimBroker)
#include "tst_simbroker.moc"
