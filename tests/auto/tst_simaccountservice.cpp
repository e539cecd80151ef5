/*
 * Tests the simulated broker's account service through real HTTP requests to a running sim
 * process. initTestCase starts the program on system-chosen ports and reads the account port from
 * its output; that one process then serves every test, so accounts created earlier stay in it.
 * send goes through QNetworkAccessManager and returns the status and JSON body. rawExchange writes
 * bytes in timed pieces over a bare TCP socket, to test how requests split across reads are
 * handled. keepsBoundedAccounts instead runs a SimAccountService in-process with a bound of three
 * logins, so it can inspect which logins remain.
 */
#include "SimAccountService.h"
#include "TestHelpers.h"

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

// The simulated broker's account service, over real HTTP against the sim process.
class TestSimAccountService : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test, and all tests share the process it starts.
    void initTestCase();
    void cleanupTestCase();
    void update_data();
    void update();
    void create_data();
    void create();
    void createGivesNewLogins();
    void otherRequests_data();
    void otherRequests();
    void rawRequests_data();
    void rawRequests();
    void refusesLongPasswords_data();
    void refusesLongPasswords();
    void keepsBoundedAccounts();

private:
    // Status 0 and an empty body when no reply finished within send's wait.
    struct Reply
    {
        int status = 0;
        QJsonObject body;
    };
    // To the service's program, or to the service on that port.
    Reply send(const QByteArray& verb, const QString& path, const QByteArray& body = QByteArray(), quint16 port = 0);
    // Returns all bytes the service sent until it closed the connection, or nothing if the
    // connection failed.
    QByteArray rawExchange(const QList<QByteArray>& pieces);

    // accountPort stays 0 until the sim prints its account service line.
    QProcess sim;
    quint16 accountPort = 0;
    QNetworkAccessManager network;
};

void TestSimAccountService::initTestCase()
{
    // The program path comes from the VELMARIX_SIM macro. Port 0 lets the system choose free
    // ports, so the real port has to be read from the output.
    sim.setProgram(QStringLiteral(VELMARIX_SIM));
    sim.setArguments({"--port", "0", "--no-directory", "--account-port", "0"});
    sim.start();
    QVERIFY2(sim.waitForStarted(10000), qPrintable(sim.errorString()));
    // Matched against a trimmed line, and anchored at the end so the port is the last thing on it.
    const QRegularExpression account("account service on 127\\.0\\.0\\.1:(\\d+)$");
    // Exactly two lines are read, each with a 10 s wait. If the account line is not among them,
    // accountPort stays 0 and the check below fails.
    for (int line = 0; line < 2; ++line) {
        QVERIFY(waitUntil([&] { return sim.canReadLine(); }, 10000));
        const QRegularExpressionMatch match = account.match(QString::fromUtf8(sim.readLine()).trimmed());
        if (match.hasMatch())
            accountPort = quint16(match.captured(1).toUInt());
    }
    QVERIFY(accountPort != 0);
}

void TestSimAccountService::cleanupTestCase()
{
    sim.kill();
    sim.waitForFinished(5000);
}

TestSimAccountService::Reply TestSimAccountService::send(const QByteArray& verb, const QString& path,
                                                         const QByteArray& body, quint16 port)
{
    // A port argument of 0 means the sim's account port. The path is appended directly, so it must
    // start with a slash.
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port ? port : accountPort).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // sendCustomRequest takes any verb, which lets otherRequests send GET and PUT with a body.
    QNetworkReply* reply = network.sendCustomRequest(request, verb, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Reply result;
    // isFinished covers a reply that completed before the spy was connected; otherwise the wait is
    // up to 10 s. A body that is not a JSON object parses to an empty object.
    if (reply->isFinished() || waitForSignals(finished, 1, 10000)) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = QJsonDocument::fromJson(reply->readAll()).object();
    }
    // deleteLater frees the reply on a later pass of the event loop, after its data has been read.
    reply->deleteLater();
    return result;
}

QByteArray TestSimAccountService::rawExchange(const QList<QByteArray>& pieces)
{
    QTcpSocket socket;
    // A bare socket bypasses the network manager, so the test decides exactly how the request
    // bytes are split.
    socket.connectToHost(QHostAddress::LocalHost, accountPort);
    if (!socket.waitForConnected(5000))
        return {};
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        socket.flush();
        // The 20 ms pause gives the service time to read each piece before the next one arrives.
        QTest::qWait(20);
    }
    QByteArray answer;
    // Reads until the service closes the connection or 10 s pass. The final readAll picks up bytes
    // that arrived after the last poll.
    waitUntil(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000);
    return answer + socket.readAll();
}

void TestSimAccountService::update_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // Indented JSON spreads the object over several lines, so the parser must accept whitespace
    // between tokens.
    const QByteArray indented =
        QJsonDocument(QJsonObject{{"master_password", "N3w"}, {"dealer", 5001}, {"manager_login", 1000}})
            .toJson(QJsonDocument::Indented);
    QTest::newRow("main, indented") << indented << 200;
    // An investor password alone is accepted, and so is a master password of three spaces. A blank
    // password is not treated as empty; only "" is refused.
    QTest::newRow("read-only") << QByteArray(R"({"investor_password":"R1","dealer":5001,"manager_login":1000})") << 200;
    QTest::newRow("blanks") << QByteArray(R"({"master_password":"   ","dealer":7,"manager_login":1000})") << 200;
    QTest::newRow("both passwords") << QByteArray(
        R"({"master_password":"a","investor_password":"b","dealer":5001,"manager_login":1000})")
                                    << 400;
    QTest::newRow("no password") << QByteArray(R"({"dealer":5001,"manager_login":1000})") << 400;
    QTest::newRow("empty password") << QByteArray(R"({"master_password":"","dealer":5001,"manager_login":1000})")
                                    << 400;
    QTest::newRow("password not text") << QByteArray(R"({"master_password":5,"dealer":5001,"manager_login":1000})")
                                       << 400;
    QTest::newRow("no dealer") << QByteArray(R"({"master_password":"a","manager_login":1000})") << 400;
    QTest::newRow("dealer as text") << QByteArray(R"({"master_password":"a","dealer":"5001","manager_login":1000})")
                                    << 400;
    QTest::newRow("no manager") << QByteArray(R"({"master_password":"a","dealer":5001})") << 400;
    QTest::newRow("array") << QByteArray("[1,2]") << 400;
    QTest::newRow("not json") << QByteArray("master_password=a") << 400;
    QTest::newRow("empty body") << QByteArray() << 400;
}

void TestSimAccountService::update()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const Reply reply = send("POST", "/account/update", body);
    QCOMPARE(reply.status, status);
    // The body's result is "updated" on 200 and "error" on any refusal.
    QCOMPARE(reply.body.value("result").toString(), status == 200 ? QString("updated") : QString("error"));
    // A bad body must not stop the shared process that later tests rely on.
    QCOMPARE(sim.state(), QProcess::Running);
}

void TestSimAccountService::create_data()
{
    const QJsonObject valid{
        {"name", "Ann Lee"},          {"email", "a@example.com"},     {"phone", "1"},   {"leverage", 100},
        {"master_password", "Ab3de"}, {"investor_password", "Xy9zq"}, {"amount", 5000}, {"group", "demo"},
        {"manager_login", 1000}};
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("valid") << valid << 200;
    // Each of these seven keys, removed in turn, gives a row named "no <key>" that expects 400.
    for (const char* key : {"name", "email", "phone", "master_password", "investor_password", "leverage", "amount"}) {
        QJsonObject missing = valid;
        missing.remove(key);
        QTest::newRow(qPrintable(QStringLiteral("no %1").arg(key))) << missing << 400;
    }
    QJsonObject blankName = valid;
    // A name of one space counts as missing.
    blankName["name"] = " ";
    QTest::newRow("blank name") << blankName << 400;
}

void TestSimAccountService::create()
{
    QFETCH(QJsonObject, request);
    QFETCH(int, status);
    const Reply reply = send("POST", "/account/create", QJsonDocument(request).toJson(QJsonDocument::Compact));
    QCOMPARE(reply.status, status);
    if (status != 200)
        return;
    // The login arrives as a JSON number, read as a double, and must be positive. Both passwords
    // are echoed back unchanged.
    QVERIFY(reply.body.value("login").toDouble() > 0);
    QCOMPARE(reply.body.value("master_password"), request.value("master_password"));
    QCOMPARE(reply.body.value("investor_password"), request.value("investor_password"));
}

void TestSimAccountService::createGivesNewLogins()
{
    const QByteArray body = R"({"name":"A B","email":"e","phone":"1","leverage":100,"amount":5000,)"
                            R"("master_password":"m","investor_password":"i","group":"demo","manager_login":1000})";
    // A failed send gives login 0, which the first check catches before the two logins are
    // compared.
    const double first = send("POST", "/account/create", body).body.value("login").toDouble();
    const double second = send("POST", "/account/create", body).body.value("login").toDouble();
    QVERIFY(first > 0);
    QVERIFY(second > first);
}

void TestSimAccountService::otherRequests_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    // GET and PUT on a known path give 405. An unknown path gives 404 even for GET, so an unknown
    // path is answered before the verb is checked.
    QTest::newRow("get") << QByteArray("GET") << "/account/update" << 405;
    QTest::newRow("put") << QByteArray("PUT") << "/account/update" << 405;
    QTest::newRow("unknown path") << QByteArray("POST") << "/account/delete" << 404;
    QTest::newRow("directory path") << QByteArray("GET") << "/brokers" << 404;
}

void TestSimAccountService::otherRequests()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(int, status);
    // Every row sends the same body, so the status depends only on the verb and the path.
    QCOMPARE(send(verb, path, R"({"master_password":"a","dealer":1,"manager_login":1000})").status, status);
}

void TestSimAccountService::rawRequests_data()
{
    const QByteArray body = R"({"master_password":"a","dealer":1,"manager_login":1000})";
    // A complete head whose Content-Length is the body's exact size; the blank line ends the head.
    const QByteArray head =
        "POST /account/update HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QByteArray>("answerStart");
    QTest::newRow("body in pieces") << QList<QByteArray>{head, body.left(10), body.mid(10)}
                                    << QByteArray("HTTP/1.1 200 ");
    // head.left(20) is exactly "POST /account/update". The second piece carries the rest of the
    // head plus 3 body bytes, so the head's end arrives in the middle of a read.
    QTest::newRow("head and body split in head")
        << QList<QByteArray>{head.left(20), head.mid(20) + body.left(3), body.mid(3)} << QByteArray("HTTP/1.1 200 ");
    // A non-numeric length gives 400. A length of 99999999 gives 413 from the head alone, with no
    // body sent. A garbage request line gives 400.
    QTest::newRow("bad length") << QList<QByteArray>{"POST /account/update HTTP/1.1\r\nContent-Length: x\r\n\r\n"}
                                << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("huge length")
        << QList<QByteArray>{"POST /account/update HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n"}
        << QByteArray("HTTP/1.1 413 ");
    QTest::newRow("garbage line") << QList<QByteArray>{"garbage\r\n\r\n"} << QByteArray("HTTP/1.1 400 ");
}

// One answer and a closed connection for each; the service keeps running.
void TestSimAccountService::rawRequests()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QByteArray, answerStart);
    const QByteArray answer = rawExchange(pieces);
    // On failure, the message shows the first 80 bytes of what came back.
    QVERIFY2(answer.startsWith(answerStart), answer.left(80).constData());
    // Exactly one status line means one response per connection.
    QCOMPARE(answer.count("HTTP/1.1"), 1);
    QCOMPARE(sim.state(), QProcess::Running);
}

void TestSimAccountService::refusesLongPasswords_data()
{
    // The bound itself and one character over it, both made of 'p'.
    const QString longest(SimAccountService::MaxPasswordChars, QLatin1Char('p'));
    const QString over = longest + QLatin1Char('p');
    const QJsonObject created{{"name", "Ann Lee"}, {"email", "a@example.com"},   {"phone", "1"},
                              {"leverage", 100},   {"master_password", longest}, {"investor_password", longest},
                              {"amount", 5000}};
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QString>("refusedKey"); // empty: accepted
    for (const char* key : {"master_password", "investor_password"}) {
        const QString name = QLatin1String(key);
        // For each password key there are three rows: an update at the bound is accepted, an
        // update one over is refused, and a create one over is refused.
        QTest::newRow(qPrintable("update, longest " + name))
            << "/account/update" << QJsonObject{{key, longest}, {"dealer", 5002}, {"manager_login", 1000}} << QString();
        QTest::newRow(qPrintable("update, one more in " + name))
            << "/account/update" << QJsonObject{{key, over}, {"dealer", 5002}, {"manager_login", 1000}} << name;
        QJsonObject tooLong = created;
        tooLong[name] = over;
        QTest::newRow(qPrintable("create, one more in " + name)) << "/account/create" << tooLong << name;
    }
    QJsonObject huge = created;
    // Far over the bound, to check the refusal does not depend on the size.
    huge["master_password"] = QString(31000, QLatin1Char('p'));
    QTest::newRow("create, 31,000 characters") << "/account/create" << huge << "master_password";
    // Both passwords at the bound in a create are accepted.
    QTest::newRow("create, longest") << "/account/create" << created << QString();
}

// A password over the bound is refused with a reason naming its key and
// the bound; one at the bound is taken.
void TestSimAccountService::refusesLongPasswords()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, request);
    QFETCH(QString, refusedKey);
    const Reply reply = send("POST", path, QJsonDocument(request).toJson(QJsonDocument::Compact));
    if (refusedKey.isEmpty()) {
        QCOMPARE(reply.status, 200);
        return;
    }
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.body.value("result").toString(), QString("error"));
    // The reason names the refused key and the bound, in the form "<key> longer than <bound>
    // characters".
    QCOMPARE(reply.body.value("reason").toString(),
             QStringLiteral("%1 longer than %2 characters").arg(refusedKey).arg(SimAccountService::MaxPasswordChars));
}

// Beyond its bound of logins the service drops the one changed longest ago,
// for an update of a new login as for a new account.
void TestSimAccountService::keepsBoundedAccounts()
{
    // A service of its own, separate from the sim process, listening on a system-chosen port.
    SimAccountService service;
    service.setMaxAccounts(3);
    QVERIFY(service.listen(QHostAddress::LocalHost, 0));
    // The login goes in the dealer field, and each update counts as a change to that login.
    const auto update = [&](qint64 login, const char* key, const QString& password) {
        const QJsonObject body{{key, password}, {"dealer", login}, {"manager_login", 1000}};
        return send("POST", "/account/update", QJsonDocument(body).toJson(QJsonDocument::Compact), service.port())
            .status;
    };
    QCOMPARE(update(11, "master_password", "m11"), 200);
    QCOMPARE(update(12, "master_password", "m12"), 200);
    QCOMPARE(update(13, "master_password", "m13"), 200);
    // Worked example: after 11, 12 and 13, updating 11 again leaves the order 12, 13, 11, so
    // adding 14 drops 12.
    QCOMPARE(update(11, "investor_password", "i11"), 200); // 12 is now the oldest
    QCOMPARE(update(14, "master_password", "m14"), 200);
    QCOMPARE(service.accountCount(), 3);
    // A dropped login has empty passwords. Login 11 keeps its master password after the investor
    // update.
    QCOMPARE(service.passwords(12).master, QString());
    QCOMPARE(service.passwords(11).master, QString("m11"));
    QCOMPARE(service.passwords(11).investor, QString("i11"));
    QCOMPARE(service.passwords(13).master, QString("m13"));
    QCOMPARE(service.passwords(14).master, QString("m14"));

    // This create body has no group or manager_login, and the service still accepts it.
    const QByteArray body = R"({"name":"A B","email":"e","phone":"1","leverage":100,"amount":5000,)"
                            R"("master_password":"m","investor_password":"i"})";
    const Reply created = send("POST", "/account/create", body, service.port());
    QCOMPARE(created.status, 200);
    // Read through toLongLong, so the login can be compared with the qint64 keys passwords()
    // takes.
    const qint64 login = created.body.value("login").toVariant().toLongLong();
    QCOMPARE(service.accountCount(), 3);
    QCOMPARE(service.passwords(login).master, QString("m"));
    // Before the create the order was 13, 11, 14, so the new account drops 13.
    QCOMPARE(service.passwords(13).master, QString());
    QCOMPARE(service.passwords(11).master, QString("m11"));
}

// No widgets are used, so a core application is enough for the network and socket event loop.
QTEST_GUILESS_MAIN(TestSimAccountService)
#include "tst_simaccountservice.moc"
