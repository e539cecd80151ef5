// Logging in through the main window against a local trade server and a
// local broker directory.
#include "AccountList.h"
#include "AppConstants.h"
#include "BrokerDirectoryClient.h"
#include "TestWindow.h"
#include "ChangePasswordDlg.h"
#include "ChartObjectListDialog.h"
#include "ChartWindowManager.h"
#include "SessionController.h"
#include "SessionState.h"
#include "ShownText.h"
#include "SymbolDataStorage.h"
#include "TerminalContext.h"
#include "SymbolChartWidget.h"
#include "WorkspaceFiles.h"
#include "DirectoryPeer.h"
#include "HttpPeer.h"
#include "LoginDialog.h"
#include "MetaTypes.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "TradeServerPeer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QPointer>
#include <csignal>
#include <memory>

using TestHelpers::waitUntil;

namespace {

// Answers every modal message box with its default button and records it.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_seen << box->windowTitle() + QLatin1Char('|') + box->text();
                box->defaultButton() ? box->defaultButton()->click() : box->done(QMessageBox::Ok);
            }
        });
        m_timer.start(20);
    }
    QStringList seen() const { return m_seen; }

private:
    QTimer m_timer;
    QStringList m_seen;
};

QString configDir()
{
    return appDataPath + QLatin1Char('/') + productName + QStringLiteral("/config");
}

} // namespace

class TestLoginFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void directoryFillsTheServerList();
    void unchangedDirectoryLeavesTheServerList();
    void malformedDirectoryChangesNothing_data();
    void malformedDirectoryChangesNothing();
    void directoryRequestsDoNotPileUp();
    void invalidParameters();
    void loginSucceedsAndWritesTheAccount();
    void refusedLoginIsReported();
    void repeatedRefusalsShowOneBox();
    void demoReloginChoosesTheServerByAddress();
    void savedAccountKeepsItsServerAmongOnesAtItsAddress_data();
    void savedAccountKeepsItsServerAmongOnesAtItsAddress();
    void sameSettingsWhileLoggedIn();
    void silentServerTimesOut();
    void unreachableServerDoesNotLeaveReconnecting();
    void logoutEndsTheConnection();
    void logoutEndsTheLatencyReading();
    void refusedLoginClosesChartDialogs();
    void lostConnectionShowsReconnecting();
    void unaskedLoginReplyThenDropReconnects_data();
    void unaskedLoginReplyThenDropReconnects();
    void reconnectKeepsTheOpenCharts();
    void reconnectAfterPasswordChangeSendsTheNewOne();
    void connectAfterPasswordChangeOffersTheNewOne();
    void accountFiguresGoWithTheAccount_data();
    void accountFiguresGoWithTheAccount();
    void withdrawnServerSuspendsTheAccount();
    void firstDirectoryReplyNeverDisconnects();
    void hostileServerNameStaysInside();
    void hostileLoginReplyShowsAsPlainCappedText_data();
    void hostileLoginReplyShowsAsPlainCappedText();
    void hostileServerNameShowsPlainInTheTitle();
    void unreachableDirectorySuspendsNothing();

private:
    QLabel* status() const { return window->findChild<QLabel*>(QStringLiteral("connectionLabel")); }
    LoginDialog* dialog() const { return window->findChild<LoginDialog*>(); }
    void makeWindow();
    void selectDemoServer();
    void loginThroughDialog(const QString& password = QStringLiteral("secret-pw"));
    // Changes "secret-pw" to "fresh-pw" through the window's dialog, answered by `service`.
    bool changePassword(HttpPeer& service, BoxAnswerer& boxes);
    // EURUSD listed and quoted at `bid`; true once the terminal holds that quote.
    bool quoteFlows(double bid);
    // The account's saved workspace: EURUSD shown, one EURUSD H1 chart.
    static bool saveEurusdH1Chart(const WorkspaceFiles& files);

    TradeClient* client = nullptr;
    std::unique_ptr<DirectoryPeer> directory;
    std::unique_ptr<TradeServerPeer> server;
    std::unique_ptr<Client_Terminal> window;
    QString serverAddress;
};

void TestLoginFlow::initTestCase()
{
    registerMetaTypes();
    client = new TradeClient();
}

void TestLoginFlow::init()
{
    QDir(configDir()).removeRecursively();
    server = std::make_unique<TradeServerPeer>();
    QVERIFY(server->listen());
    server->setLoginReplyExtra({{"name", "Ada Lovelace"}, {"group", "demo"}, {"currency", "USD"}});
    serverAddress = QStringLiteral("127.0.0.1:%1").arg(server->port());
    directory = std::make_unique<DirectoryPeer>();
    QVERIFY(directory->listen());
    directory->setServers(
        {{QStringLiteral("Demo"), serverAddress}, {QStringLiteral("Other"), QStringLiteral("127.0.0.1:1")}});
}

void TestLoginFlow::cleanup()
{
    if (window)
        window->disconnectToBroker();
    window.reset();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
    server.reset();
    directory.reset();
}

void TestLoginFlow::makeWindow()
{
    window = std::make_unique<TestWindow>(client, directory->url());
    window->show();
}

void TestLoginFlow::selectDemoServer()
{
    QVERIFY(waitUntil([&] { return dialog()->findChild<QComboBox*>(QStringLiteral("serverBox"))->count() == 2; }));
    dialog()->setServerName(QStringLiteral("Demo"));
    QCOMPARE(dialog()->serverAddress(), serverAddress);
}

bool TestLoginFlow::saveEurusdH1Chart(const WorkspaceFiles& files)
{
    WorkspaceChart saved;
    saved.symbol = QStringLiteral("EURUSD");
    saved.period = 60;
    return files.writeSymbols({QStringLiteral("EURUSD")}) && files.writeCharts({saved});
}

bool TestLoginFlow::changePassword(HttpPeer& service, BoxAnswerer& boxes)
{
    auto* change = window->findChild<ChangePasswordDlg*>();
    change->setServicePort(service.port());
    window->findChild<QAction*>(QStringLiteral("actionChangePassword"))->trigger();
    change->findChild<QLineEdit*>(QStringLiteral("txtMain"))->setText(QStringLiteral("secret-pw"));
    change->findChild<QLineEdit*>(QStringLiteral("txtNew1"))->setText(QStringLiteral("fresh-pw"));
    change->findChild<QLineEdit*>(QStringLiteral("txtNew2"))->setText(QStringLiteral("fresh-pw"));
    QTest::mouseClick(change->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    return waitUntil(
        [&] { return boxes.seen().contains(QStringLiteral("Change Password|Password changed successfully!")); });
}

bool TestLoginFlow::quoteFlows(double bid)
{
    SymbolDataStorage* store = static_cast<TestWindow*>(window.get())->terminal()->symbolStore();
    if (store->symbols().isEmpty())
        server->push(TradeReplies::symbolList({{QStringLiteral("EURUSD"), 5}}));
    server->push(TradeReplies::price({QStringLiteral("EURUSD"), bid, bid + 0.0002}));
    return waitUntil([&] { return store->tick(QStringLiteral("EURUSD")).bid == bid; });
}

void TestLoginFlow::loginThroughDialog(const QString& password)
{
    selectDemoServer();
    dialog()->setLogin(1001);
    dialog()->setPassword(password);
    emit dialog()->accepted();
}

void TestLoginFlow::directoryFillsTheServerList()
{
    makeWindow();
    auto* box = dialog()->findChild<QComboBox*>(QStringLiteral("serverBox"));
    QVERIFY(box);
    QVERIFY(waitUntil([&] { return box->count() == 2; }));
    QCOMPARE(box->itemText(0), QStringLiteral("Demo"));
    QCOMPARE(window->servers().size(), 2);
    QVERIFY(!window->isServerSuspended(QStringLiteral("Demo"), serverAddress));
    QVERIFY(window->isServerSuspended(QStringLiteral("Nowhere"), serverAddress));
    // The next refresh keeps the user's choice.
    box->setCurrentIndex(1);
    const int seen = directory->requestCount();
    QVERIFY(waitUntil([&] { return directory->requestCount() > seen + 1; }, 10000));
    QCOMPARE(box->currentText(), QStringLiteral("Other"));
}

void TestLoginFlow::unchangedDirectoryLeavesTheServerList()
{
    makeWindow();
    auto* box = dialog()->findChild<QComboBox*>(QStringLiteral("serverBox"));
    QVERIFY(waitUntil([&] { return box->count() == 2; }));
    QSignalSpy removed(box->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(box->model(), &QAbstractItemModel::rowsInserted);
    // Two more answers handled: one request at a time, so the second
    // request went out after the first answer was read.
    int seen = directory->requestCount();
    QVERIFY(waitUntil([&] { return directory->requestCount() > seen + 1; }, 10000));
    QCOMPARE(removed.count(), 0);
    QCOMPARE(inserted.count(), 0);
    // A changed list still reaches the dialog.
    directory->setServers(
        {{QStringLiteral("Demo"), serverAddress}, {QStringLiteral("Third"), QStringLiteral("127.0.0.1:2")}});
    QVERIFY(waitUntil([&] { return box->findText(QStringLiteral("Third")) >= 0; }, 10000));
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->findText(QStringLiteral("Other")), -1);
}

void TestLoginFlow::malformedDirectoryChangesNothing_data()
{
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("server error") << 500 << QByteArray("[]");
    QTest::newRow("not json") << 200 << QByteArray("<html>maintenance</html>");
    QTest::newRow("an object") << 200 << QByteArray("{\"servers\":[]}");
    QTest::newRow("empty body") << 200 << QByteArray();
    QTest::newRow("no brokers at all") << 200 << QByteArray("[]");
    QTest::newRow("broker that is no object") << 200 << QByteArray("[1]");
}

void TestLoginFlow::malformedDirectoryChangesNothing()
{
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    makeWindow();
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
    directory->setReply(httpStatus, body);
    for (int i = 0; i < 2; ++i) {
        QTest::qWait(50); // the previous request has ended
        const int seen = directory->requestCount();
        window->refreshBrokerList();
        QVERIFY(waitUntil([&] { return directory->requestCount() > seen; }, 5000));
    }
    QTest::qWait(200);
    QVERIFY(client->isLoggedIn());
    QCOMPARE(status()->text(), QStringLiteral("connected"));
    QCOMPARE(window->servers().size(), 2);
    QCOMPARE(dialog()->findChild<QComboBox*>(QStringLiteral("serverBox"))->count(), 2);
}

void TestLoginFlow::directoryRequestsDoNotPileUp()
{
    directory->setSilent(true);
    makeWindow();
    // Refreshes every 3000 ms, F5 and the login action: still one request
    // until the first one times out.
    QVERIFY(waitUntil([&] { return directory->requestCount() >= 1; }));
    BrokerDirectoryClient* directoryClient = static_cast<TestWindow*>(window.get())->terminal()->brokerDirectory();
    QTimer* refreshTimer = nullptr;
    for (QTimer* timer : directoryClient->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        refreshTimer = timer->interval() == BrokerDirectoryClient::RefreshIntervalMs ? timer : refreshTimer;
    QVERIFY(refreshTimer);
    // A request the client sends is a reply object it holds until the
    // request ends: one held after the refresh's tick and F5 is the first.
    const auto requestsInFlight = [&] { return directoryClient->findChildren<QNetworkReply*>().size(); };
    QCOMPARE(requestsInFlight(), 1);
    QSignalSpy ticked(refreshTimer, &QTimer::timeout);
    QVERIFY(waitUntil([&] { return ticked.count() >= 1; }, 15000));
    window->refreshBrokerList();
    QCOMPARE(requestsInFlight(), 1);
    QVERIFY(directoryClient->isRequestPending());
    QCOMPARE(directory->requestCount(), 1);
}

void TestLoginFlow::invalidParameters()
{
    makeWindow();
    selectDemoServer();
    dialog()->setLogin(0);
    dialog()->setPassword(QStringLiteral("pw"));
    window->connectToBroker();
    QCOMPARE(status()->text(), QStringLiteral("Login Failed - Invalid Parameters"));
    QTest::qWait(200);
    QCOMPARE(server->connectionCount(), 0);
}

void TestLoginFlow::loginSucceedsAndWritesTheAccount()
{
    makeWindow();
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return window->windowTitle() == QLatin1String("Ada Lovelace (1001, Demo)"); }));
    QCOMPARE(status()->text(), QStringLiteral("connected"));
    QVERIFY(window->findChild<QAction*>(QStringLiteral("actionDisconnect"))->isEnabled());
    QVERIFY(!window->findChild<QAction*>(QStringLiteral("actionConnect"))->isEnabled());
    QVERIFY(window->findChild<QAction*>(QStringLiteral("actionChangePassword"))->isEnabled());

    // After the login request: the history request and the account data.
    QVERIFY(waitUntil([&] {
        for (const QJsonObject& r : server->requests())
            if (r.value("req_code").toInt() == 4 && r.value("type").toInt() == 5)
                return r.value("login").toInt() == 1001 && r.value("is_last").toInt() == 1;
        return false;
    }));

    const QJsonArray accounts = AccountList().entries();
    QCOMPARE(accounts.size(), 1);
    const QJsonObject entry = accounts.first().toObject();
    QCOMPARE(entry.value("account").toString(), QStringLiteral("1001"));
    QCOMPARE(entry.value("server_name").toString(), QStringLiteral("Demo"));
    QCOMPARE(entry.value("server").toString(), QStringLiteral("ws://") + serverAddress);
    QCOMPARE(entry.value("name").toString(), QStringLiteral("Ada Lovelace"));
    QCOMPARE(entry.value("status").toString(), QStringLiteral("online"));

    const QString folder = configDir() + QStringLiteral("/Demo/1001");
    for (const char* name : {"login", "charts", "layout", "windowState"})
        QVERIFY2(QFile::exists(folder + QLatin1Char('/') + QLatin1String(name)), name);
    // No symbol list came, so none is known: "symbols" is never written empty.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/symbols")));
    // The password is in no file at all.
    QDirIterator files(configDir(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QVERIFY2(!TestHelpers::readTextFile(path).contains(QLatin1String("secret-pw")), qPrintable(path));
    }
    QCOMPARE(TestHelpers::readTextFile(folder + QStringLiteral("/login")),
             QStringLiteral("1001;;ws://") + serverAddress);

    // The accounts tree shows the account under its server, marked current.
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("accountTreeWidget"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Demo"));
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("1001 - Ada Lovelace"));
    QVERIFY(!tree->topLevelItem(0)->child(0)->icon(0).isNull());
}

void TestLoginFlow::refusedLoginIsReported()
{
    server->setLoginAnswer(TradeServerPeer::LoginAnswer::Refuse);
    makeWindow();
    BoxAnswerer boxes;
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return !boxes.seen().isEmpty(); }));
    QCOMPARE(
        boxes.seen().first(),
        QStringLiteral("Login Failed|Connecting to trade server failed. Please check your credentials and try again."));
    QCOMPARE(status()->text(), QStringLiteral("Login Failed"));
    QVERIFY(waitUntil([&] { return dialog()->isVisible(); })); // Ok offers the login dialog again
    QVERIFY(!QFile::exists(configDir() + QStringLiteral("/ACCOUNTS")));
}

// A server that keeps refusing must not stack boxes (each one's event loop
// nesting the next): one box, and refusals nobody asked for change nothing
// (a reply pushed after them shows they were all read).
void TestLoginFlow::repeatedRefusalsShowOneBox()
{
    server->setLoginAnswer(TradeServerPeer::LoginAnswer::Refuse);
    makeWindow();
    loginThroughDialog();
    const auto boxes = [] {
        int shown = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown += qobject_cast<QMessageBox*>(widget) && widget->isVisible();
        return shown;
    };
    QVERIFY(waitUntil([&] { return boxes() == 1; }));
    QSignalSpy failed(client, &TradeClient::loginFail);
    QSignalSpy read(client, &TradeClient::tradeResponseReceived);
    for (int i = 0; i < 300; ++i)
        server->push(TradeServerPeer::loginReply(false, 1001));
    server->push(QJsonObject{{"res_code", 7}, {"status", 1}});
    // Every refusal was read, or the connection went with the first.
    QVERIFY(waitUntil([&] { return !read.isEmpty() || !server->hasClient(); }, 30000));
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 0);
    QCOMPARE(boxes(), 1);
    QCOMPARE(status()->text(), QStringLiteral("Login Failed"));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            box->button(QMessageBox::Ok)->click();
    }
    QVERIFY(waitUntil([&] { return dialog()->isVisible(); })); // Ok offers the login dialog again
    dialog()->hide();
    read.clear();
    server->push(TradeServerPeer::loginReply(false, 1001));
    server->push(QJsonObject{{"res_code", 7}, {"status", 1}});
    QVERIFY(waitUntil([&] { return !read.isEmpty() || !server->hasClient(); }, 30000));
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 0);
    QCOMPARE(boxes(), 0);
}

// Two servers of the same name: the new demo account logs in on the one it
// was made on, found by its address.
void TestLoginFlow::demoReloginChoosesTheServerByAddress()
{
    directory->setServers(
        {{QStringLiteral("Demo"), QStringLiteral("127.0.0.1:1")}, {QStringLiteral("Demo"), serverAddress}});
    makeWindow();
    QVERIFY(waitUntil([&] { return dialog()->findChild<QComboBox*>(QStringLiteral("serverBox"))->count() == 2; }));
    window->relogin(1001, QStringLiteral("demo-pw"), QStringLiteral("Demo"), serverAddress);
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
    QCOMPARE(dialog()->serverAddress(), serverAddress);
    QCOMPARE(server->firstLoginRequest().value("password").toString(), QStringLiteral("demo-pw"));
}

void TestLoginFlow::savedAccountKeepsItsServerAmongOnesAtItsAddress_data()
{
    QTest::addColumn<QString>("savedUnder");
    QTest::addColumn<bool>("startUp");
    QTest::addColumn<QJsonValue>("account"); // the login as the list holds it
    const QJsonValue text("1001");
    for (const char* server : {"Demo Server 2", "Demo Server 1"}) {
        QTest::addRow("%s, login dialog", server) << QString::fromLatin1(server) << false << text;
        QTest::addRow("%s, start-up prompt", server) << QString::fromLatin1(server) << true << text;
    }
    QTest::newRow("start-up prompt, login written as a number")
        << QStringLiteral("Demo Server 2") << true << QJsonValue(1001);
}

// Two listed servers at one address: an account saved under either is
// offered on its own (the login dialog opened from the File menu, or the
// start-up prompt for the account marked online with no saved password),
// and logging in again updates its one entry in the account list and the
// accounts tree.
void TestLoginFlow::savedAccountKeepsItsServerAmongOnesAtItsAddress()
{
    QFETCH(QString, savedUnder);
    QFETCH(bool, startUp);
    QFETCH(QJsonValue, account);
    directory->setServers(
        {{QStringLiteral("Demo Server 1"), serverAddress}, {QStringLiteral("Demo Server 2"), serverAddress}});
    const QString url = QStringLiteral("ws://") + serverAddress;
    QVERIFY(AccountList().write({QJsonObject{{"account", account},
                                             {"server", url},
                                             {"server_name", savedUnder},
                                             {"name", "Ada Lovelace"},
                                             {"status", startUp ? "online" : "offline"}}}));
    QVERIFY(WorkspaceFiles::forAccount(savedUnder, 1001).writeLogin(1001, url));
    makeWindow();
    auto* servers = dialog()->findChild<QComboBox*>(QStringLiteral("serverBox"));
    QVERIFY(waitUntil([&] { return servers->count() == 2; }));
    if (startUp) {
        QVERIFY(waitUntil([&] { return status()->text() == QLatin1String("Login Failed - No Password"); }));
    } else {
        window->findChild<QAction*>(QStringLiteral("actionLogin_to_Trade_Account"))->trigger();
    }
    QVERIFY(waitUntil([&] { return dialog()->isVisible(); }));
    QCOMPARE(dialog()->login(), qint64(1001));
    // A directory reply read while the dialog is open changes nothing.
    QSignalSpy listed(static_cast<TestWindow*>(window.get())->terminal()->brokerDirectory(),
                      &BrokerDirectoryClient::directoryReceived);
    window->refreshBrokerList();
    QVERIFY(waitUntil([&] { return !listed.isEmpty(); }));
    QCOMPARE(dialog()->serverName(), savedUnder);

    dialog()->setPassword(QStringLiteral("secret-pw"));
    dialog()->onOk();
    const QString title = QStringLiteral("Ada Lovelace (1001, %1)").arg(savedUnder);
    QVERIFY2(waitUntil([&] { return window->windowTitle() == title; }), qPrintable(window->windowTitle()));
    const QJsonArray accounts = AccountList().entries();
    QCOMPARE(accounts.size(), 1);
    QCOMPARE(accounts.first().toObject().value("server_name").toString(), savedUnder);
    QCOMPARE(accounts.first().toObject().value("status").toString(), QStringLiteral("online"));
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("accountTreeWidget"));
    QVERIFY(waitUntil([&] { return tree->topLevelItemCount() >= 1; }));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), savedUnder);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
}

void TestLoginFlow::sameSettingsWhileLoggedIn()
{
    makeWindow();
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return client->isLoggedIn() && status()->text() == QLatin1String("connected"); }));
    window->connectToBroker();
    QCOMPARE(status()->text(), QStringLiteral("Connection Failed"));
    QTest::qWait(200);
    QVERIFY(client->isLoggedIn());
    QCOMPARE(server->connectionCount(), 1);
}

void TestLoginFlow::silentServerTimesOut()
{
    server->setLoginAnswer(TradeServerPeer::LoginAnswer::Silent);
    makeWindow();
    window->setLoginTimeout(1500);
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return status()->text() == QLatin1String("connected"); }));
    // The socket opened but no login reply came: the attempt still ends visibly.
    QVERIFY2(waitUntil([&] { return status()->text() == QLatin1String("Login Timeout"); }, 5000),
             qPrintable(status()->text()));
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
}

void TestLoginFlow::unreachableServerDoesNotLeaveReconnecting()
{
    makeWindow();
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
    // Another server that is not listening at all.
    directory->setServers(
        {{QStringLiteral("Demo"), serverAddress}, {QStringLiteral("Gone"), QStringLiteral("127.0.0.1:1")}});
    QVERIFY(waitUntil(
        [&] { return dialog()->findChild<QComboBox*>(QStringLiteral("serverBox"))->findText("Gone") >= 0; }, 8000));
    dialog()->setServerName(QStringLiteral("Gone"));
    dialog()->setLogin(1002);
    dialog()->setPassword(QStringLiteral("pw2"));
    emit dialog()->accepted();
    QVERIFY(waitUntil([&] { return status()->text() == QLatin1String("Connection Failed"); }, 8000));
    QTest::qWait(500);
    QCOMPARE(status()->text(), QStringLiteral("Connection Failed"));
}

void TestLoginFlow::logoutEndsTheConnection()
{
    makeWindow();
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
    window->findChild<QAction*>(QStringLiteral("actionDisconnect"))->trigger();
    QCOMPARE(status()->text(), QStringLiteral("disconnected"));
    QVERIFY(waitUntil([&] { return !server->hasClient(); }));
    QTest::qWait(300);
    QCOMPARE(status()->text(), QStringLiteral("disconnected")); // not "reconnecting..."
    QVERIFY(window->findChild<QAction*>(QStringLiteral("actionConnect"))->isEnabled());
    QVERIFY(!window->findChild<QAction*>(QStringLiteral("actionDisconnect"))->isEnabled());
}

// After a logout no ping goes on and the latency stays "--" in grey: no
// reading of a session that ended looks live.
void TestLoginFlow::logoutEndsTheLatencyReading()
{
    makeWindow();
    const QString ping = QDir::currentPath() + QStringLiteral("/replying-ping");
    QFile script(ping);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho $$ >> \"$0.pids\"\nwhile :; do\n"
                 "echo '64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.04 ms'\nsleep 0.2\ndone\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::remove(ping + QStringLiteral(".pids"));
    window->setLatencyCommand(ping, {});
    auto* latency = window->findChild<QLabel*>(QStringLiteral("latencyLabel"));
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return client->isLoggedIn() && latency->text() == QLatin1String("0 ms"); }, 10000));
    const QStringList pids = TestHelpers::readTextFile(ping + QStringLiteral(".pids")).split('\n', Qt::SkipEmptyParts);
    QVERIFY(!pids.isEmpty());

    window->findChild<QAction*>(QStringLiteral("actionDisconnect"))->trigger();
    for (const QString& pid : pids)
        QVERIFY2(waitUntil([&] { return ::kill(pid_t(pid.toInt()), 0) != 0; }, 10000), qPrintable(pid));
    QCoreApplication::processEvents(); // a reading still on its way arrives now
    QCOMPARE(latency->text(), QStringLiteral("--"));
    QVERIFY2(latency->styleSheet().contains(QLatin1String("#888888")), qPrintable(latency->styleSheet()));
}

// A modal dialog of a chart window left open when a login is refused is
// closed with the session: the login dialog that follows takes input.
void TestLoginFlow::refusedLoginClosesChartDialogs()
{
    const WorkspaceFiles files = WorkspaceFiles::forAccount(QStringLiteral("Demo"), 1001);
    QVERIFY(saveEurusdH1Chart(files));
    makeWindow();
    BoxAnswerer boxes;
    auto* charts = window->findChild<ChartWindowManager*>();
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return client->isLoggedIn() && charts->charts().size() == 1; }));

    // The connection drops and its own re-login is refused: the chart
    // windows stay (hidden) for the next login.
    QTimer::singleShot(0, this, [this] {
        server->setLoginAnswer(TradeServerPeer::LoginAnswer::Refuse);
        server->dropConnection();
    });
    QPointer<ChartObjectListDialog> objects = new ChartObjectListDialog(charts->charts().first());
    bool endedByTheTest = false;
    QTimer::singleShot(20000, objects, [&] {
        endedByTheTest = true;
        objects->reject();
    });
    objects->exec(); // the object list, open while the login is refused
    QVERIFY(!endedByTheTest);
    QVERIFY(waitUntil([&] {
        return boxes.seen().contains(QStringLiteral(
            "Login Failed|Connecting to trade server failed. Please check your credentials and try again."));
    }));
    QVERIFY(waitUntil([&] { return dialog()->isVisible(); }));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    delete objects;
}

void TestLoginFlow::lostConnectionShowsReconnecting()
{
    makeWindow();
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
    server->dropConnection();
    QVERIFY(waitUntil([&] { return status()->text() == QLatin1String("reconnecting..."); }));
    // The worker logs in again by itself.
    QVERIFY(waitUntil([&] { return server->connectionCount() == 2 && client->isLoggedIn(); }, 10000));
    QVERIFY(waitUntil([&] { return status()->text() == QLatin1String("connected"); }));
}

void TestLoginFlow::unaskedLoginReplyThenDropReconnects_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("refusal") << false;
    QTest::newRow("acceptance") << true;
}

// A login reply in the middle of a session answers nothing the terminal
// asked: the session goes on as it was (quotes keep coming, no box), and
// after a drop it reconnects, logs in and its quotes flow again.
void TestLoginFlow::unaskedLoginReplyThenDropReconnects()
{
    QFETCH(bool, accepted);
    makeWindow();
    BoxAnswerer boxes;
    // Each accepted login empties the stores: quotes are sent after it.
    QSignalSpy loggedIn(static_cast<TestWindow*>(window.get())->terminal()->session(), &SessionState::loggedIn);
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return loggedIn.count() == 1; }));
    QVERIFY(quoteFlows(1.1));

    server->push(TradeServerPeer::loginReply(accepted, 1001));
    QVERIFY(quoteFlows(1.2));
    QCOMPARE(status()->text(), QStringLiteral("connected"));
    QVERIFY(client->isLoggedIn());
    QCOMPARE(loggedIn.count(), 1);

    server->dropConnection();
    QVERIFY(waitUntil([&] { return status()->text() == QLatin1String("reconnecting..."); }));
    QVERIFY(waitUntil([&] { return server->connectionCount() == 2 && loggedIn.count() == 2; }, 15000));
    QCOMPARE(status()->text(), QStringLiteral("connected"));
    QVERIFY(quoteFlows(1.3));
    QVERIFY2(boxes.seen().isEmpty(), qPrintable(boxes.seen().join(QLatin1String(" / "))));
}

// The connection's own re-login keeps the account's chart windows as they
// are; the saved charts follow a period change at once.
void TestLoginFlow::reconnectKeepsTheOpenCharts()
{
    const WorkspaceFiles files = WorkspaceFiles::forAccount(QStringLiteral("Demo"), 1001);
    QVERIFY(saveEurusdH1Chart(files));
    makeWindow();
    auto* charts = window->findChild<ChartWindowManager*>();
    QVERIFY(charts);
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return client->isLoggedIn() && charts->charts().size() == 1; }));
    QCOMPARE(charts->charts().first()->period(), 60);

    // H1 to M5 from the toolbar.
    QVERIFY(charts->activateChart(QStringLiteral("EURUSD")));
    window->findChild<QAction*>(QStringLiteral("actionM5"))->trigger();
    QCOMPARE(charts->charts().first()->period(), 5);
    const auto savedPeriods = [&] {
        QList<int> periods;
        for (const WorkspaceChart& line : files.readCharts().value_or(QList<WorkspaceChart>()))
            periods << line.period;
        return periods;
    };
    QCOMPARE(savedPeriods(), QList<int>{5});
    // The file now says otherwise: charts reopened from it would differ
    // from the windows kept.
    const QPointer<SymbolChartWidget> kept = charts->charts().first();
    WorkspaceChart fourHours;
    fourHours.symbol = QStringLiteral("EURUSD");
    fourHours.period = 240;
    WorkspaceChart daily = fourHours;
    daily.period = 1440;
    QVERIFY(files.writeCharts({fourHours, daily}));

    QSignalSpy loggedIn(static_cast<TestWindow*>(window.get())->terminal()->session(), &SessionState::loggedIn);
    server->dropConnection();
    QVERIFY(waitUntil([&] { return loggedIn.count() == 1; }, 10000));
    QCOMPARE(charts->charts().size(), 1);
    QCOMPARE(charts->charts().first(), kept.data());
    QCOMPARE(charts->charts().first()->period(), 5);
    QCOMPARE(savedPeriods(), QList<int>{5});
}

void TestLoginFlow::reconnectAfterPasswordChangeSendsTheNewOne()
{
    makeWindow();
    BoxAnswerer boxes;
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
    HttpPeer service;
    QVERIFY(service.listen());
    QVERIFY(changePassword(service, boxes));

    server->clearFrames();
    server->dropConnection();
    QVERIFY(waitUntil([&] { return !server->firstLoginRequest().isEmpty(); }, 10000));
    QCOMPARE(server->connectionCount(), 2);
    QCOMPARE(server->firstLoginRequest().value("password").toString(), QStringLiteral("fresh-pw"));
    QVERIFY(waitUntil([&] { return status()->text() == QLatin1String("connected"); }));
}

// Disconnect, then Connect: the login dialog offers the password that the
// account has now, not the one it was logged in with.
void TestLoginFlow::connectAfterPasswordChangeOffersTheNewOne()
{
    makeWindow();
    BoxAnswerer boxes;
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
    HttpPeer service;
    QVERIFY(service.listen());
    QVERIFY(changePassword(service, boxes));

    window->findChild<QAction*>(QStringLiteral("actionDisconnect"))->trigger();
    QVERIFY(waitUntil([&] { return !server->hasClient(); }));
    server->clearFrames();
    window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
    QVERIFY(dialog()->isVisible());
    QCOMPARE(dialog()->login(), qint64(1001));
    dialog()->onOk(); // as the user's OK
    QVERIFY(waitUntil([&] { return !server->firstLoginRequest().isEmpty(); }, 10000));
    QCOMPARE(server->firstLoginRequest().value("password").toString(), QStringLiteral("fresh-pw"));
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
}

void TestLoginFlow::accountFiguresGoWithTheAccount_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("disconnect") << "disconnect";
    QTest::newRow("refused login") << "refused login";
    QTest::newRow("lost, no reconnect") << "lost";
}

// The summary line and the title show a live account only: once the
// account is gone its balance and name go too.
void TestLoginFlow::accountFiguresGoWithTheAccount()
{
    QFETCH(QString, ending);
    makeWindow();
    BoxAnswerer boxes;
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
    server->push(TradeReplies::openPositions(QJsonArray(), 12345.67, 0, 0));
    auto* summary =
        qobject_cast<QLabel*>(window->findChild<QDockWidget*>(QStringLiteral("toolboxDockWidget"))->titleBarWidget());
    QVERIFY(waitUntil([&] { return summary->text().contains(QStringLiteral("12")); }));
    QVERIFY(window->windowTitle().startsWith(QStringLiteral("Ada Lovelace (1001, ")));

    if (ending == QLatin1String("disconnect")) {
        window->disconnectToBroker();
    } else if (ending == QLatin1String("refused login")) {
        server->setLoginAnswer(TradeServerPeer::LoginAnswer::Refuse);
        loginThroughDialog(QStringLiteral("other-pw"));
        QVERIFY(waitUntil([&] { return status()->text() == QLatin1String("Login Failed"); }));
    } else {
        // Refused on its reconnect, the connection is over for good.
        server->setLoginAnswer(TradeServerPeer::LoginAnswer::Refuse);
        server->dropConnection();
        QVERIFY(waitUntil([&] { return status()->text() == QLatin1String("Login Failed"); }, 10000));
    }
    QVERIFY(waitUntil([&] { return summary->text().isEmpty(); }));
    QCOMPARE(window->windowTitle(), QStringLiteral("Velmarix Client Terminal"));
}

void TestLoginFlow::withdrawnServerSuspendsTheAccount()
{
    makeWindow();
    BoxAnswerer boxes;
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
    directory->setServers({{QStringLiteral("Other"), QStringLiteral("127.0.0.1:1")}});
    QVERIFY(waitUntil([&] { return !boxes.seen().isEmpty(); }, 10000));
    QCOMPARE(boxes.seen().first(), QStringLiteral("Server Suspended|Server Unavailable. Please contact your broker."));
    QCOMPARE(status()->text(), QStringLiteral("Server Suspended"));
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
    // Two more answers of the directory handled while not connected (the
    // window's handler runs before the spy hears of them): no further boxes.
    QSignalSpy answered(static_cast<TestWindow*>(window.get())->terminal()->brokerDirectory(),
                        &BrokerDirectoryClient::directoryReceived);
    QVERIFY(waitUntil([&] { return answered.count() >= 2; }, 15000));
    QCOMPARE(boxes.seen().size(), 1);
}

void TestLoginFlow::firstDirectoryReplyNeverDisconnects()
{
    // A login reaches a server that the first directory reply lacks (as
    // the start-up login of a saved account would; a saved password needs
    // the secret store, so the trade client is told directly).
    directory->setServers({{QStringLiteral("Other"), QStringLiteral("127.0.0.1:1")}});
    directory->setSilent(true);
    makeWindow();
    BoxAnswerer boxes;
    QVERIFY(client->connectToServer("ws://" + serverAddress, 1001, QStringLiteral("pw"), QStringLiteral("Demo")));
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
    // The unanswered start-up request times out; the next one is the first
    // reply read, and it arrives while the account is connected.
    QSignalSpy answered(directory.get(), &DirectoryPeer::requestAnswered);
    directory->setSilent(false);
    QVERIFY(TestHelpers::waitForSignals(answered, 1, 15000));
    QTest::qWait(500);
    QVERIFY(client->isConnected());
    QVERIFY(boxes.seen().isEmpty());
    // The check itself is live: the next reply that lacks the server ends it.
    QVERIFY(waitUntil([&] { return !boxes.seen().isEmpty(); }, 10000));
    QCOMPARE(status()->text(), QStringLiteral("Server Suspended"));
}

void TestLoginFlow::hostileServerNameStaysInside()
{
    directory->setServers({{QStringLiteral("../../escape"), serverAddress}});
    makeWindow();
    QVERIFY(waitUntil([&] { return dialog()->findChild<QComboBox*>(QStringLiteral("serverBox"))->count() == 1; }));
    dialog()->setLogin(1001);
    dialog()->setPassword(QStringLiteral("pw"));
    emit dialog()->accepted();
    QVERIFY(
        waitUntil([&] { return client->isLoggedIn() && QFile::exists(configDir() + QStringLiteral("/ACCOUNTS")); }));
    QTest::qWait(200);
    // Every file the login wrote is inside the configuration folder.
    QDirIterator files(appDataPath, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = QFileInfo(files.next()).canonicalFilePath();
        QVERIFY2(path.startsWith(QFileInfo(configDir()).canonicalFilePath() + QLatin1Char('/')), qPrintable(path));
    }
    QVERIFY(!QFile::exists(appDataPath + QStringLiteral("/escape")));
}

void TestLoginFlow::hostileLoginReplyShowsAsPlainCappedText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("titleName"); // the name as the title shows it
    const QString twoMegabytes(2 * 1000 * 1000, QLatin1Char('N'));
    const QString replaced(QChar::ReplacementCharacter);
    QTest::newRow("markup") << QStringLiteral("<b>Ada</b> <i>Lovelace</i>")
                            << QStringLiteral("<span style='font-size:40pt; color:red'>Equity: 1,000,000.00 USD</span>")
                            << QStringLiteral("<b>Ada</b> <i>Lovelace</i>");
    QTest::newRow("2 MB name and currency")
        << twoMegabytes << QString(2 * 1000 * 1000, QLatin1Char('C'))
        << QString(ShownText::MaxChars, QLatin1Char('N')) + QStringLiteral(" ... (1999000 more characters)");
    QTest::newRow("direction override and NUL in the name")
        << QStringLiteral("Ada") + QChar(0x202E) + QChar(0) + QStringLiteral("Lovelace") + QChar(0x2066)
        << QStringLiteral("USD") << QStringLiteral("Ada") + replaced + replaced + QStringLiteral("Lovelace") + replaced;
    QTest::newRow("C1 controls and DEL in the name")
        << QStringLiteral("Ada") + QChar(0x85) + QChar(0x9B) + QChar(0x7F) + QChar(0x80) + QStringLiteral("Lovelace")
        << QStringLiteral("USD") << QStringLiteral("Ada") + replaced.repeated(4) + QStringLiteral("Lovelace");
}

// Every text of the login reply shows as the text it is, capped as every
// server text is: no markup is drawn, no line is laid out from megabytes,
// and the window title always shows the account number and the server.
void TestLoginFlow::hostileLoginReplyShowsAsPlainCappedText()
{
    QFETCH(QString, name);
    QFETCH(QString, currency);
    QFETCH(QString, titleName);
    server->setLoginReplyExtra({{"name", name}, {"group", "demo"}, {"currency", currency}});
    makeWindow();
    loginThroughDialog();
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }, 20000));
    server->push(TradeReplies::openPositions(QJsonArray(), 12345.67, 0, 0));
    auto* summary =
        qobject_cast<QLabel*>(window->findChild<QDockWidget*>(QStringLiteral("toolboxDockWidget"))->titleBarWidget());
    QVERIFY(waitUntil([&] { return summary->text().contains(QStringLiteral("12345.67")); }, 20000));

    const QString shownName = ShownText::capped(name);
    const QString shownCurrency = ShownText::capped(currency);
    QVERIFY2(summary->text().startsWith(QStringLiteral(" Balance: 12345.67 ") + shownCurrency + QStringLiteral(", ")),
             qPrintable(summary->text().left(300)));
    // Its markup draws nothing taller than the line's own font.
    QVERIFY2(summary->sizeHint().height() < 2 * summary->fontMetrics().height(),
             qPrintable(QString::number(summary->sizeHint().height())));
    // Every label that shows the name or the currency shows it as text.
    for (QWidget* widget : QApplication::allWidgets()) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (label && (label->text().contains(shownName) || label->text().contains(shownCurrency)))
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }
    // The accounts tree holds the capped name.
    const auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("accountTreeWidget"));
    QVERIFY(waitUntil([&] { return tree->topLevelItemCount() > 0 && tree->topLevelItem(0)->childCount() > 0; }));
    for (int server = 0; server < tree->topLevelItemCount(); ++server) {
        for (int account = 0; account < tree->topLevelItem(server)->childCount(); ++account)
            QVERIFY(tree->topLevelItem(server)->child(account)->text(0).size() <= ShownText::MaxChars + 100);
    }

    // The title: bounded, ending in the account number and the server, with
    // nothing in the name that could end it early or reorder it.
    const QString title = window->windowTitle();
    QCOMPARE(title, titleName + QStringLiteral(" (1001, Demo)"));
    QVERIFY2(title.size() <= ShownText::MaxChars + 100, qPrintable(QString::number(title.size())));
    for (const QChar c : title) {
        const bool bidiControl =
            (c.unicode() >= 0x202A && c.unicode() <= 0x202E) || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
        QVERIFY2(c.category() != QChar::Other_Control && !bidiControl, qPrintable(QString::number(c.unicode(), 16)));
    }
}

// The server's name comes from the broker directory: in the title it is as
// plain as the account holder's name.
void TestLoginFlow::hostileServerNameShowsPlainInTheTitle()
{
    const QString name = QStringLiteral("Demo") + QChar(0x85) + QChar(0x9B) + QChar(0x7F) + QChar(0x202E) + QChar(0x0A)
                         + QStringLiteral("1001 Live");
    directory->setServers({{name, serverAddress}});
    makeWindow();
    QVERIFY(waitUntil([&] { return dialog()->findChild<QComboBox*>(QStringLiteral("serverBox"))->count() == 1; }));
    QCOMPARE(dialog()->serverName(), name);
    dialog()->setLogin(1001);
    dialog()->setPassword(QStringLiteral("pw"));
    emit dialog()->accepted();
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
    const QString replaced(QChar::ReplacementCharacter);
    QVERIFY(waitUntil([&] {
        return window->windowTitle()
               == QStringLiteral("Ada Lovelace (1001, Demo") + replaced.repeated(5) + QStringLiteral("1001 Live)");
    }));
}

void TestLoginFlow::unreachableDirectorySuspendsNothing()
{
    directory->setSilent(true);
    makeWindow();
    window->setSuspensionCheckInterval(100);
    QVERIFY(client->connectToServer("ws://" + serverAddress, 1001, QStringLiteral("pw"), QStringLiteral("Demo")));
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
    QTest::qWait(1000);
    QVERIFY(client->isLoggedIn());
    QCOMPARE(status()->text(), QStringLiteral("connected"));
}

QTEST_MAIN(TestLoginFlow)
#include "tst_loginflow.moc"
