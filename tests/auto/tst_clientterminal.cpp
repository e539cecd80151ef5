/*
 * Drives the main terminal window through its menus, tables, status bar, latency probe, journal
 * and docks; the window is a TestWindow built on one TradeClient that lives for the whole run.
 * Each test gets a fresh window from init and loses it in cleanup, which also deletes the saved
 * account list, so an account written by one test is not there when the next window starts. The
 * latency tests point the window at shell scripts written in place of ping; these record their
 * arguments or process ids in files beside themselves, which the tests read back. A QSignalSpy on
 * the LatencyProbe tells periodic starts from extra ones, and tests that connect to a local
 * TradeServerPeer end by logging the shared client out.
 */
#include "MessageBox.h"
#include "PasswordVault.h"
#include "VaultCalls.h"
#include "AccountList.h"
#include "AppConstants.h"
#include "ConnectionStatusBar.h"
#include "SessionState.h"
#include "TerminalContext.h"
#include "TestWindow.h"
#include "LatencyProbe.h"
#include "Logger.h"
#include "MetaTypes.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeServerPeer.h"

#include <QAction>
#include <QDockWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <csignal>
#include <memory>

using TestHelpers::waitUntil;

namespace {

// Searches every QAction under the window by its visible text, including actions placed in no
// menu, and returns the first match in findChildren order, or nullptr when none matches.
QAction* menuAction(QMainWindow* window, const QString& text)
{
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Writes an executable stand-in for ping that prints `output` and exits with `status`.
QString fakePing(const QString& folder, const QByteArray& output, int status)
{
    // mkpath creates any missing parent folders and also succeeds when the folder already exists,
    // so a rerun reuses it.
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/fake-ping");
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    // The script first writes all its arguments to "<path>.args" ($0 is the script's own path),
    // then prints `output` inside single quotes so the shell expands nothing in it, then exits
    // with `status`. `output` must therefore hold no single quote. latency reads the .args file
    // back to check the argument order.
    script.write("#!/bin/sh\necho \"$@\" > \"$0.args\"\nprintf '%s\\n' '" + output + "'\nexit "
                 + QByteArray::number(status) + "\n");
    script.close();
    // Owner-execute permission lets the file be started directly as a program, and its #! line
    // makes /bin/sh run it.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A stand-in for ping that never answers: it notes its process id in
// "<path>.pids", one line per start, and sleeps.
QString silentPing(const QString& folder)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/silent-ping");
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    // exec replaces the shell with sleep, so the recorded $$ is the pid of the process that keeps
    // running, which tests later probe with kill(pid, 0).
    script.write("#!/bin/sh\necho $$ >> \"$0.pids\"\nexec sleep 60\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// SkipEmptyParts drops the empty part after the final newline, so the list holds one pid per
// start, in start order.
QStringList startedPings(const QString& ping)
{
    return TestHelpers::readTextFile(ping + QStringLiteral(".pids")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestClientTerminal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void initialState();
    void tablesHaveTheirColumns();
    void statusBarAppearsAfterStart();
    void connectionStatus_data();
    void connectionStatus();
    void connectionFollowsTheSocket();
    void latency_data();
    void latency();
    void runningPingUpdatesTheReading();
    void latencyRefusesOptionHosts();
    void pingOnlyWhileItsReadingIsShown();
    void periodicPingRunsOneAtATime();
    void closingEndsRunningPings();
    void extraPingEndsByItself();
    void journalShowsLogLines();
    void viewEntriesShowAndHideTheDocks();
    void readOnlyLoginRefusesNewOrder();
    void unplacedShortcutsDoNothing();

private:
    // Finds a label anywhere under the window by object name; returns nullptr if there is none, so
    // a renamed label crashes the calling test.
    QLabel* label(const char* name) const { return window->findChild<QLabel*>(QLatin1String(name)); }
    // The status bar's timer that asks for the periodic ping every 3000 ms.
    QTimer* latencyTimer() const;
    // Waits for the next tick of the latency timer, then until the probe has
    // handled every start asked of it up to then: an extra ping asked for
    // after the tick is started after them, in order. `started` spies on
    // the probe's processStarted.
    bool tickHandled(QSignalSpy& started);
    static int periodicStarts(const QSignalSpy& started);

    // Created once in initTestCase and passed to every window the tests build, so its connection
    // state carries from one test to the next unless a test logs out.
    TradeClient* client = nullptr;
    // Held as the base Client_Terminal but always built as a TestWindow, which the static_casts to
    // TestWindow rely on.
    std::unique_ptr<Client_Terminal> window;
};

QTimer* TestClientTerminal::latencyTimer() const
{
    auto* bar = window->findChild<ConnectionStatusBar*>();
    // Only direct children of the status bar are searched, and the timer is recognised by its 3000
    // ms interval alone.
    for (QTimer* timer : bar->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (timer->interval() == 3000)
            return timer;
    }
    return nullptr;
}

bool TestClientTerminal::tickHandled(QSignalSpy& started)
{
    QTimer* timer = latencyTimer();
    if (!timer)
        return false;
    // The spy is made now, so it counts only ticks from this point on, not earlier ones.
    QSignalSpy ticked(timer, &QTimer::timeout);
    // The status bar's own slot runs first: it was connected before the spy.
    if (!waitUntil([&] { return ticked.count() >= 1; }, 15000))
        return false;
    // Entries recorded before this index belong to earlier starts, so an older Extra start cannot
    // satisfy the wait below.
    const int before = started.count();
    // The extra ping is asked for after the tick; because the probe starts what it was asked for
    // in order, seeing this Extra start means the tick's request was handled first.
    window->findChild<ConnectionStatusBar*>()->startExtraLatencyPing();
    return waitUntil(
        [&] {
            // Scans only the entries added since `before`; the first argument of each
            // processStarted record is the start's kind.
            for (int i = before; i < started.count(); ++i) {
                if (started.at(i).at(0).toInt() == LatencyProbe::Extra)
                    return true;
            }
            return false;
        },
        15000);
}

int TestClientTerminal::periodicStarts(const QSignalSpy& started)
{
    int count = 0;
    // Each spy record is one processStarted emission; only those whose kind equals
    // LatencyProbe::Periodic are counted.
    for (const QList<QVariant>& start : started)
        count += start.at(0).toInt() == LatencyProbe::Periodic ? 1 : 0;
    return count;
}

void TestClientTerminal::initTestCase()
{
    registerMetaTypes();
    client = new TradeClient();
}

void TestClientTerminal::init()
{
    // A new window for every test, built on the same shared client.
    window = std::make_unique<TestWindow>(client);
}

void TestClientTerminal::cleanup()
{
    // The window is destroyed before the account file is removed, so the next init finds no saved
    // accounts to log in with.
    window.reset();
    QFile::remove(AccountList().path());
}

void TestClientTerminal::initialState()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("Velmarix Client Terminal"));
    auto action = [&](const char* name) { return window->findChild<QAction*>(QLatin1String(name)); };
    QVERIFY(action("actionCursor")->isChecked());
    // None of the nine timeframe actions is checked in a new window.
    for (const char* tf :
         {"actionM1", "actionM5", "actionM15", "actionM30", "actionH1", "actionH4", "actionD1", "actionW1", "actionMN"})
        QVERIFY2(!action(tf)->isChecked(), tf);
    QVERIFY(action("actionConnect")->isEnabled());
    QVERIFY(!action("actionDisconnect")->isEnabled()); // nothing to end yet
    QVERIFY(action("actionOpenDemo")->isEnabled());
    QVERIFY(!action("actionChangePassword")->isEnabled());
    QVERIFY(!action("actionChartView")->isVisible());
    QVERIFY(!action("actionCopyTrading")->isVisible());

    // menuAction matches by text, so a renamed entry makes the lookup return null and the QVERIFY
    // fail.
    QAction* suspension = menuAction(window.get(), QStringLiteral("Toggle Suspension Detection"));
    QVERIFY(suspension && suspension->isCheckable() && suspension->isChecked());
    QAction* refresh = menuAction(window.get(), QStringLiteral("Refresh Broker List"));
    QVERIFY(refresh);
    QCOMPARE(refresh->shortcut(), QKeySequence(Qt::Key_F5));
    QAction* pause = menuAction(window.get(), QStringLiteral("Pause"));
    QVERIFY(pause && !pause->isEnabled());
    QVERIFY(menuAction(window.get(), QStringLiteral("Python Script Editor")));

    // tabWidget_3 is the toolbox; its tab at index 3 is the Journal, which journalShowsLogLines
    // also relies on.
    auto* toolbox = window->findChild<QTabWidget*>(QStringLiteral("tabWidget_3"));
    QCOMPARE(toolbox->currentIndex(), 0);
    QCOMPARE(toolbox->tabText(3), QStringLiteral("Journal"));
    QVERIFY(window->findChild<QTableView*>(QStringLiteral("orderTableWidget"))->isHidden());
    QVERIFY(window->findChild<QTableView*>(QStringLiteral("dealTableWidget"))->isHidden());
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("txt_symbol"))->placeholderText(),
             QStringLiteral("Search market"));

    QStringList buttons;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        buttons << button->text();
    QVERIFY(buttons.contains(QStringLiteral("Default Colors")));
    QVERIFY(buttons.contains(QStringLiteral("Copy Trading")));
    QVERIFY(buttons.contains(QStringLiteral("Calendar")));

    // Collects the View menu's texts in menu order; only the first four are compared, so entries
    // added after them do not affect the test.
    const QStringList viewEntries = [&] {
        QStringList texts;
        for (QAction* a : window->findChild<QMenu*>(QStringLiteral("menuView"))->actions())
            texts << a->text();
        return texts;
    }();
    QCOMPARE(viewEntries.mid(0, 4),
             (QStringList{QStringLiteral("Markets"), QStringLiteral("Toolbox"), QStringLiteral("Refresh Broker List"),
                          QStringLiteral("Toggle Suspension Detection")}));
}

void TestClientTerminal::tablesHaveTheirColumns()
{
    const QList<QPair<QString, int>> tables = {
        {QStringLiteral("symbolTableWidget"), 9},    {QStringLiteral("tradeTableWidget"), 11},
        {QStringLiteral("positionTableWidget"), 13}, {QStringLiteral("orderTableWidget"), 10},
        {QStringLiteral("dealTableWidget"), 11},     {QStringLiteral("netTableWidget"), 8}};
    // Counts come from each model, so hidden columns still count: symbolTableWidget reports 9
    // although its columns 7 and 8 are hidden.
    for (const auto& [name, columns] : tables) {
        auto* table = window->findChild<QTableView*>(name);
        QCOMPARE(table->model()->columnCount(), columns);
        QCOMPARE(table->model()->rowCount(), 0);
    }
    auto* trades = window->findChild<QTableView*>(QStringLiteral("tradeTableWidget"));
    // Header sections are zero-based: section 5 is the sixth column, section 10 the eleventh.
    QCOMPARE(trades->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("open Price"));
    QCOMPARE(trades->model()->headerData(10, Qt::Horizontal).toString(), QStringLiteral("profit"));
    auto* symbols = window->findChild<QTableView*>(QStringLiteral("symbolTableWidget"));
    QVERIFY(symbols->isColumnHidden(7) && symbols->isColumnHidden(8) && !symbols->isColumnHidden(6));
}

void TestClientTerminal::statusBarAppearsAfterStart()
{
    window->show();
    QWidget* container = window->findChild<QWidget*>(QStringLiteral("statusContainer"));
    // Right after show the status container is still hidden; it must become visible on its own
    // within 3000 ms.
    QVERIFY(!container->isVisible());
    QVERIFY(waitUntil([&] { return container->isVisible(); }, 3000));
    QCOMPARE(label("connectionLabel")->text(), QStringLiteral("disconnected"));
    QVERIFY(label("connectionLabel")->styleSheet().contains(QLatin1String("#D32F2F")));
    QVERIFY(label("latencyLabel")->text().isEmpty());
    QCOMPARE(label("connectionIndicator")->size(), QSize(12, 12));
}

void TestClientTerminal::connectionStatus_data()
{
    QTest::addColumn<ConnectionState>("state");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("indicator");
    // Only the settled states show the indicator icon; the transitional states and ServerSuspended
    // hide it.
    QTest::newRow("connected") << ConnectionState::Connected << QColor(Qt::darkGreen) << "connected" << true;
    QTest::newRow("connecting") << ConnectionState::Connecting << QColor(Qt::blue) << "Connecting..." << false;
    QTest::newRow("reconnecting") << ConnectionState::Reconnecting << QColor(255, 140, 0) << "reconnecting..." << false;
    QTest::newRow("disconnecting") << ConnectionState::Disconnecting << QColor(Qt::darkYellow) << "Disconnecting..."
                                   << false;
    QTest::newRow("disconnected") << ConnectionState::Disconnected << QColor(Qt::red) << "disconnected" << true;
    QTest::newRow("login failed") << ConnectionState::LoginFailed << QColor(Qt::red) << "Login Failed" << true;
    QTest::newRow("no password") << ConnectionState::NoPassword << QColor(Qt::red) << "Login Failed - No Password"
                                 << true;
    QTest::newRow("login timeout") << ConnectionState::LoginTimeout << QColor(Qt::red) << "Login Timeout" << true;
    QTest::newRow("connection failed") << ConnectionState::ConnectionFailed << QColor(Qt::red) << "Connection Failed"
                                       << true;
    QTest::newRow("server suspended") << ConnectionState::ServerSuspended << QColor(Qt::red) << "Server Suspended"
                                      << false;
}

void TestClientTerminal::connectionStatus()
{
    QFETCH(ConnectionState, state);
    QFETCH(QColor, colour);
    QFETCH(QString, shown);
    QFETCH(bool, indicator);
    window->show();
    window->setConnectionState(state);
    QCOMPARE(label("connectionLabel")->text(), shown);
    // QColor::name() gives lowercase #rrggbb, so for Qt::red the style sheet must contain "color:
    // #ff0000;" in exactly that form.
    QVERIFY(label("connectionLabel")->styleSheet().contains(QStringLiteral("color: %1;").arg(colour.name())));
    QLabel* icon = label("connectionIndicator");
    // Both checks must agree with the row: the icon is shown only when it also carries a pixmap.
    QCOMPARE(!icon->isHidden(), indicator);
    QCOMPARE(!icon->pixmap(Qt::ReturnByValue).isNull(), indicator);
}

void TestClientTerminal::connectionFollowsTheSocket()
{
    TradeServerPeer peer;
    QVERIFY(peer.listen());
    peer.setLoginAnswer(TradeServerPeer::LoginAnswer::Silent);
    // Starting from Connecting puts the label away from "connected", so the wait below only passes
    // on the state the client reports.
    window->setConnectionState(ConnectionState::Connecting);
    QVERIFY(client->connectToServer(peer.url(), 1001, QStringLiteral("pw"), QStringLiteral("Test-Server")));
    QVERIFY(waitUntil([&] { return label("connectionLabel")->text() == QLatin1String("connected"); }));
    QVERIFY(label("connectionLabel")->styleSheet().contains(QLatin1String("#008000")));

    // Without a remembered account a lost socket reads "disconnected".
    peer.dropConnection();
    QVERIFY(waitUntil([&] { return label("connectionLabel")->text() == QLatin1String("disconnected"); }));
    // The shared client is logged out and waited on, so later tests start disconnected.
    client->logout();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
}

void TestClientTerminal::latency_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    // Readings are whole milliseconds: time=0.140 ms shows as "0 ms". A non-zero exit, or output
    // without "time=", clears the text and uses the grey style.
    QTest::newRow("fast") << QByteArray("64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.140 ms") << 0
                          << QStringLiteral("0 ms") << QStringLiteral("#1dbf4e");
    QTest::newRow("medium") << QByteArray("Reply from 10.0.0.1: bytes=32 time=150ms TTL=57") << 0
                            << QStringLiteral("150 ms") << QStringLiteral("#e6b800");
    QTest::newRow("slow") << QByteArray("64 bytes: time=250 ms") << 0 << QStringLiteral("250 ms")
                          << QStringLiteral("#d32f2f");
    QTest::newRow("no reply") << QByteArray("1 packets transmitted, 0 received") << 1 << QString()
                              << QStringLiteral("#888888");
    QTest::newRow("no time printed") << QByteArray("Antwort: Zeit=5ms") << 0 << QString() << QStringLiteral("#888888");
}

void TestClientTerminal::latency()
{
    QFETCH(QByteArray, output);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    // Each data row writes its script in a folder named after its tag, so one row's .args file is
    // never read by another.
    const QString ping =
        fakePing(QDir::currentPath() + QStringLiteral("/bin-") + QTest::currentDataTag(), output, status);
    window->setLatencyCommand(ping,
                              {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("1")});
    window->setLatencyHost(QStringLiteral("127.0.0.1"));
    QLabel* latency = label("latencyLabel");
    // "..." is set first so the wait sees any change, including the empty text of the failing
    // rows.
    latency->setText(QStringLiteral("..."));
    QVERIFY(waitUntil([&] { return latency->text() != QLatin1String("..."); }, 8000));
    QCOMPARE(latency->text(), text);
    QVERIFY2(latency->styleSheet().contains(colour), qPrintable(latency->styleSheet()));
    // The host is passed as one argument after the options.
    QCOMPARE(TestHelpers::readTextFile(ping + QStringLiteral(".args")).trimmed(),
             QStringLiteral("-c 1 -W 1 127.0.0.1"));
}

// One ping runs on for the session: each reply updates the reading, a
// missed one clears it, and no second process is started meanwhile.
void TestClientTerminal::runningPingUpdatesTheReading()
{
    const QString folder = QDir::currentPath() + QStringLiteral("/bin-running");
    QDir().mkpath(folder);
    const QString ping = folder + QStringLiteral("/running-ping");
    QFile script(ping);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script prints two replies one second apart, then a line with no time, then sleeps, so
    // the readings expected in turn are "12 ms" (12.3 shown whole), "250 ms" and empty.
    script.write("#!/bin/sh\necho $$ >> \"$0.pids\"\necho 'PING 127.0.0.1 56(84) bytes of data.'\n"
                 "echo '64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=12.3 ms'\nsleep 1\n"
                 "echo '64 bytes from 127.0.0.1: icmp_seq=2 ttl=64 time=250 ms'\nsleep 1\n"
                 "echo 'no answer yet for icmp_seq=3'\nexec sleep 60\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    window->setLatencyCommand(ping, {});
    QLabel* latency = label("latencyLabel");
    QStringList seen;
    QTimer watcher;
    // Polls the label every 5 ms and records each new text in order, so the short-lived "12 ms"
    // reading is kept even though the wait below looks for later ones.
    connect(&watcher, &QTimer::timeout, this, [&] {
        if (seen.isEmpty() || seen.last() != latency->text())
            seen << latency->text();
    });
    watcher.start(5);
    // The spy exists before setLatencyHost, so the first periodic start is recorded.
    QSignalSpy started(window->findChild<LatencyProbe*>(), &LatencyProbe::processStarted);
    window->setLatencyHost(QStringLiteral("127.0.0.1"));
    QVERIFY(waitUntil([&] { return seen.contains(QStringLiteral("250 ms")) && seen.last().isEmpty(); }, 8000));
    QVERIFY2(seen.contains(QStringLiteral("12 ms")), qPrintable(seen.join(QLatin1Char('|'))));
    QVERIFY(tickHandled(started)); // a tick of the 3000 ms timer passed, and what it asked for
    // After a whole tick the count is still one: the running script was neither restarted nor
    // joined by a second periodic process.
    QCOMPARE(periodicStarts(started), 1);
}

void TestClientTerminal::latencyRefusesOptionHosts()
{
    const QString ping = fakePing(QDir::currentPath() + QStringLiteral("/bin-option"), "time=5ms", 0);
    window->setLatencyCommand(ping, {});
    // The host begins with a dash; the script must never run, shown by the absent .args file, and
    // the reading ends up empty.
    window->setLatencyHost(QStringLiteral("-f"));
    label("latencyLabel")->setText(QStringLiteral("..."));
    QVERIFY(waitUntil([&] { return label("latencyLabel")->text().isEmpty(); }, 8000));
    QVERIFY(!QFile::exists(ping + QStringLiteral(".args")));
}

// A minimized window shows no reading: no ping process is started until
// it is restored.
void TestClientTerminal::pingOnlyWhileItsReadingIsShown()
{
    const QString ping = silentPing(QDir::currentPath() + QStringLiteral("/bin-minimized"));
    window->showMinimized();
    QVERIFY(waitUntil([&] { return window->isMinimized(); }));
    // The command and host are set while the window is already minimized, so no reading is shown
    // from the start.
    window->setLatencyCommand(ping, {});
    QSignalSpy started(window->findChild<LatencyProbe*>(), &LatencyProbe::processStarted);
    window->setLatencyHost(QStringLiteral("127.0.0.1"));
    QVERIFY(tickHandled(started)); // a tick of the 3000 ms timer passed, and what it asked for
    QCOMPARE(periodicStarts(started), 0);
    window->showNormal();
    QVERIFY(waitUntil([&] { return periodicStarts(started) == 1; }, 8000));
    // The ping left running ends once its reading is no longer seen.
    pid_t running = 0;
    // Keeps the pid carried in the second argument of the last Periodic start.
    for (const QList<QVariant>& start : started)
        running = start.at(0).toInt() == LatencyProbe::Periodic ? pid_t(start.at(1).toLongLong()) : running;
    // kill with signal 0 sends nothing and only reports whether the process still exists.
    QVERIFY(::kill(running, 0) == 0);
    window->showMinimized();
    QVERIFY(waitUntil([&] { return ::kill(running, 0) != 0; }, 8000));
}

void TestClientTerminal::periodicPingRunsOneAtATime()
{
    const QString ping = silentPing(QDir::currentPath() + QStringLiteral("/bin-periodic"));
    window->setLatencyCommand(ping, {});
    QSignalSpy started(window->findChild<LatencyProbe*>(), &LatencyProbe::processStarted);
    window->setLatencyHost(QStringLiteral("127.0.0.1"));
    // The first periodic start is awaited before the tick, so a second one during the tick would
    // raise the count to 2.
    QVERIFY(waitUntil([&] { return periodicStarts(started) == 1; }, 8000));
    QVERIFY(tickHandled(started)); // one more tick of the 3000 ms timer, and what it asked for
    QCOMPARE(periodicStarts(started), 1);
}

void TestClientTerminal::closingEndsRunningPings()
{
    // The saved account marked online logs in by itself and pings its server
    // at once, besides the periodic ping.
    TradeServerPeer peer;
    QVERIFY(peer.listen());
    peer.setLoginAnswer(TradeServerPeer::LoginAnswer::Silent);
    // One account with status "online" is saved; a window built afterwards reads it at start and
    // logs in to the local peer.
    QVERIFY(AccountList().write(QJsonArray{
        QJsonObject{{"account", "4004"}, {"server", peer.url()}, {"server_name", "Local"}, {"status", "online"}}}));
    PasswordVault vault; // the start-up login needs a saved password
    QVERIFY(VaultCalls::write(vault, 4004, "Local", "saved-pw").ok());
    // The window is rebuilt so that its start-up sees the saved account and password.
    window.reset();
    window = std::make_unique<TestWindow>(client);
    const QString ping = silentPing(QDir::currentPath() + QStringLiteral("/bin-closing"));
    window->setLatencyCommand(ping, {});
    // At least two starts are awaited: the periodic ping and the login's extra ping.
    QVERIFY(waitUntil([&] { return startedPings(ping).size() >= 2; }, 8000));

    // The pings run on the probe's thread; the window hears of them through it.
    QPointer<QLabel> latency = label("latencyLabel");
    auto* probe = window->findChild<LatencyProbe*>();
    QVERIFY(probe);
    int reportedAfterTheLabel = 0;
    // No context object is given, so the lambda runs directly wherever finished is emitted, even
    // after the window is gone.
    connect(probe, &LatencyProbe::finished, [&] {
        if (!latency)
            ++reportedAfterTheLabel;
    });
    QElapsedTimer clock;
    clock.start();
    window.reset();
    // The silent pings sleep 60 s: only a close that waits for them fails.
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QCoreApplication::processEvents(); // anything still posted arrives now
    // No ping reported after the window's labels were gone, and both ended.
    QCOMPARE(reportedAfterTheLabel, 0);
    // Still exactly two starts: closing the window started no further pings.
    QCOMPARE(startedPings(ping).size(), 2);
    // kill(pid, 0) failing means that process has ended.
    for (const QString& pid : startedPings(ping))
        QVERIFY2(::kill(pid_t(pid.toInt()), 0) != 0, qPrintable(pid));

    client->logout();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
}

// The start-up login's extra ping, with the system's ping, takes one
// reading and ends: only the periodic ping is left running.
void TestClientTerminal::extraPingEndsByItself()
{
    // This test uses the system's ping and is skipped where none is installed.
    if (QStandardPaths::findExecutable(QStringLiteral("ping")).isEmpty())
        QSKIP("no ping command");
    TradeServerPeer peer;
    QVERIFY(peer.listen());
    peer.setLoginAnswer(TradeServerPeer::LoginAnswer::Silent);
    QVERIFY(AccountList().write(QJsonArray{
        QJsonObject{{"account", "4005"}, {"server", peer.url()}, {"server_name", "Local"}, {"status", "online"}}}));
    PasswordVault vault;
    QVERIFY(VaultCalls::write(vault, 4005, "Local", "saved-pw").ok());
    window.reset();
    window = std::make_unique<TestWindow>(client);
    auto* probe = window->findChild<LatencyProbe*>();
    QVERIFY(probe);
    bool extraStarted = false;
    bool extraEnded = false;
    // Both flags only ever turn true, and only for signals whose kind is LatencyProbe::Extra.
    connect(probe, &LatencyProbe::processStarted, this, [&](int kind) { extraStarted |= kind == LatencyProbe::Extra; });
    connect(probe, &LatencyProbe::finished, this, [&](int kind) { extraEnded |= kind == LatencyProbe::Extra; });
    QVERIFY(waitUntil([&] { return extraStarted; }, 10000));
    // The extra ping must end within 20000 ms while the window stays open, so it ends by itself
    // rather than by closing.
    QVERIFY(waitUntil([&] { return extraEnded; }, 20000));

    window.reset();
    client->logout();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
}

void TestClientTerminal::journalShowsLogLines()
{
    auto* toolbox = window->findChild<QTabWidget*>(QStringLiteral("tabWidget_3"));
    // The journal table may sit inside the tab page or be the page itself; both are tried.
    auto* journalTable = toolbox->widget(3)->findChild<QTableView*>();
    if (!journalTable)
        journalTable = qobject_cast<QTableView*>(toolbox->widget(3));
    QVERIFY(journalTable);
    const QAbstractItemModel* rows = journalTable->model();
    // Column 1 holds the log category and column 2 the message text.
    const auto text = [rows](int row, int col) { return rows->index(row, col).data().toString(); };
    Logger::instance()->log(QStringLiteral("Network"), QStringLiteral("journal check"));
    QVERIFY(waitUntil([&] {
        const int last = rows->rowCount() - 1;
        return last >= 0 && text(last, 2) == QLatin1String("journal check");
    }));
    QCOMPARE(text(rows->rowCount() - 1, 1), QStringLiteral("Network"));
    // Each message appears once.
    QTest::qWait(100);
    int copies = 0;
    for (int row = 0; row < rows->rowCount(); ++row)
        copies += text(row, 2) == QLatin1String("journal check");
    QCOMPARE(copies, 1);
}

void TestClientTerminal::readOnlyLoginRefusesNewOrder()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The session behind the terminal is put in read-only mode; pressing F9 must then raise only
    // the warning box.
    static_cast<TestWindow*>(window.get())->terminal()->session()->setReadOnly(true);
    // Clears earlier records and answers the next box with Ok, so the warning does not block;
    // answeredBoxes records each box as "icon|text".
    MessageBox::clearAnsweredBoxes();
    MessageBox::setNextAnswer(QMessageBox::Ok);
    QTest::keyClick(window.get(), Qt::Key_F9);
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{"Warning|Trade operations restricted in Read Only Mode."});
}

void TestClientTerminal::unplacedShortcutsDoNothing()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    int triggered = 0;
    // Every action gets a counter, so a key that fires any action, by shortcut or otherwise, is
    // caught.
    for (QAction* action : window->findChildren<QAction*>())
        connect(action, &QAction::triggered, this, [&] { ++triggered; });
    // None of these four keys may trigger anything.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_F11);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(triggered, 0);
}

// "Markets" and "Toolbox" in the View menu work although the docks cannot
// be closed from their title bars.
void TestClientTerminal::viewEntriesShowAndHideTheDocks()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    for (const QString& title : {QStringLiteral("Markets"), QStringLiteral("Toolbox")}) {
        QAction* entry = nullptr;
        // If several entries share the title, the last one is kept; the same holds for the dock
        // lookup below.
        for (QAction* action : window->findChild<QMenu*>(QStringLiteral("menuView"))->actions()) {
            if (action->text() == title)
                entry = action;
        }
        QVERIFY2(entry, qPrintable(title));
        QDockWidget* dock = nullptr;
        for (QDockWidget* candidate : window->findChildren<QDockWidget*>()) {
            if (candidate->windowTitle() == title)
                dock = candidate;
        }
        QVERIFY(dock);
        QVERIFY(entry->isEnabled());
        QVERIFY(entry->isChecked());
        // Each trigger toggles both the dock's visibility and the entry's check mark, and a second
        // trigger restores them.
        entry->trigger();
        QVERIFY(dock->isHidden());
        QVERIFY(!entry->isChecked());
        entry->trigger();
        QVERIFY(!dock->isHidden());
        QVERIFY(entry->isChecked());
    }
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot as a
// test.
QTEST_MAIN(TestClientTerminal)
#include "tst_clientterminal.moc"
