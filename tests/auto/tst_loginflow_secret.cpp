// The whole round trip of a saved account, with a real secret store: log in
// with "Save Password", close, start again and be logged in automatically.
#include "MessageBox.h"
#include "AccountList.h"
#include "AccountPaths.h"
#include "ChangePasswordDlg.h"
#include "HttpPeer.h"
#include "PopupAnswerer.h"
#include "VaultCalls.h"
#include "AppConstants.h"
#include "TestWindow.h"
#include "DirectoryPeer.h"
#include "LoginDialog.h"
#include "MetaTypes.h"
#include "PasswordVault.h"
#include "SessionState.h"
#include "TerminalContext.h"
#include "TestHelpers.h"
#include "VaultCalls.h"
#include "TradeClient.h"
#include "TradeServerPeer.h"
#include "WorkspaceFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QDirIterator>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QTest>
#include <memory>

using TestHelpers::waitUntil;

// Each private slot is a Qt Test case, and the cases run in the order declared. They share one
// client, one trade server peer, one directory peer and the config directory on disk. Later cases
// therefore start from what earlier ones saved: uncheckingForgetsThePassword expects the account
// and password saved by savedAccountLogsInAtStart.
class TestLoginFlowSecret : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every case and builds the peers and the address that all cases reuse.
    void initTestCase();
    void savedAccountLogsInAtStart();
    void uncheckingForgetsThePassword();
    void startUpLoginOfAnotherAccountKeepsItsPassword();
    void startUpLoginMarksItsAccount();
    void savedAccountGoesOnlyToItsOwnServer();
    void savedPasswordSurvivesOtherLogins();
    void changedPasswordReplacesTheSavedOne();
    void connectAfterChangeOffersTheNewSavedPassword();
    void holderNameWithDashes();
    void treeLoginKeepsItsServerAmongOnesAtItsAddress();

private:
    // Builds a window on the shared client and the directory's URL and shows it. The caller owns
    // it, and resetting the pointer destroys the window before the next start.
    std::unique_ptr<Client_Terminal> newWindow();
    // Fills the login dialog as a user would and then waits until the server's reply has logged
    // the client in and renamed the window.
    void loginWithDialog(Client_Terminal* window, bool savePassword,
                         const QString& password = QStringLiteral("kept-secret"));

    // One client for every window the cases create. Login and connection checks read it directly,
    // not through a window.
    TradeClient* client = nullptr;
    std::unique_ptr<DirectoryPeer> directory;
    // Fake trade server. Cases inspect its connection count, its recorded requests and its first
    // login request, and clearFrames empties those records before a step.
    std::unique_ptr<TradeServerPeer> server;
    QString address;
};

void TestLoginFlowSecret::initTestCase()
{
    registerMetaTypes();
    client = new TradeClient();
    server = std::make_unique<TradeServerPeer>();
    // The port is read only after listen succeeds, so address carries the port actually bound.
    QVERIFY(server->listen());
    // Every later title check depends on the holder name "Grace Hopper". Cases that change the
    // reply restore exactly this value before they end.
    server->setLoginReplyExtra({{"name", "Grace Hopper"}, {"currency", "USD"}});
    address = QStringLiteral("127.0.0.1:%1").arg(server->port());
    directory = std::make_unique<DirectoryPeer>();
    QVERIFY(directory->listen());
    // The directory lists exactly one server, "Demo", which is why loginWithDialog waits for
    // serverBox to hold one entry.
    directory->setServers({{QStringLiteral("Demo"), address}});
}

std::unique_ptr<Client_Terminal> TestLoginFlowSecret::newWindow()
{
    // A TestWindow is created but returned as Client_Terminal. startUpLoginMarksItsAccount relies
    // on this when it casts back to reach the terminal's session.
    auto window = std::make_unique<TestWindow>(client, directory->url());
    window->show();
    return window;
}

void TestLoginFlowSecret::loginWithDialog(Client_Terminal* window, bool savePassword, const QString& password)
{
    auto* dialog = window->findChild<LoginDialog*>();
    // The server list arrives from the directory asynchronously, so the dialog waits for the
    // single "Demo" entry before selecting it by name.
    QVERIFY(waitUntil([&] { return dialog->findChild<QComboBox*>(QStringLiteral("serverBox"))->count() == 1; }));
    dialog->setServerName(QStringLiteral("Demo"));
    dialog->setLogin(2002);
    dialog->setPassword(password);
    // Takes the dialog's first QCheckBox as the "Save Password" box.
    dialog->findChild<QCheckBox*>()->setChecked(savePassword);
    dialog->onOk(); // as the user's OK
    // The login flag alone can turn true before the title shows the holder name from the reply, so
    // the wait requires both.
    QVERIFY(waitUntil([&] { return client->isLoggedIn() && window->windowTitle().startsWith("Grace Hopper"); }));
}

void TestLoginFlowSecret::savedAccountLogsInAtStart()
{
    {
        auto window = newWindow();
        loginWithDialog(window.get(), true);
        window->close(); // saves the workspace
        // Closing does not end the session, so the connection is dropped explicitly.
        window->disconnectToBroker();
    }
    // Waits until both the client and the server see the disconnect, so the next window starts
    // with no live connection.
    QVERIFY(waitUntil([&] { return !client->isConnected() && !server->hasClient(); }));

    // No file holds the password...
    const QString config = appDataPath + QLatin1Char('/') + productName + QStringLiteral("/config");
    // Walks every file under config, subfolders included, and fails on the first one whose text
    // contains the password. The failing path becomes the message.
    QDirIterator files(config, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QVERIFY2(!TestHelpers::readTextFile(path).contains(QLatin1String("kept-secret")), qPrintable(path));
    }

    // ...yet the next start logs in by itself, with exactly one attempt.
    server->clearFrames();
    const int before = server->connectionCount();
    auto window = newWindow();
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }, 10000));
    // The extra 1.5 s gives a second, unwanted connection time to appear before the count is
    // compared. With before = 3, exactly 4 must be seen.
    QTest::qWait(1500);
    QCOMPARE(server->connectionCount(), before + 1);
    // The first request after clearFrames is the automatic login, carrying the saved login 2002
    // and the vault's password.
    const QJsonObject loginRequest = server->requests().first();
    QCOMPARE(loginRequest.value("id").toInt(), 2002);
    QCOMPARE(loginRequest.value("password").toString(), QStringLiteral("kept-secret"));
    // The title has the form "holder (login, server)".
    QVERIFY(waitUntil([&] { return window->windowTitle() == QLatin1String("Grace Hopper (2002, Demo)"); }));
    window->disconnectToBroker();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
}

// Depends on the account that savedAccountLogsInAtStart saved with its password.
void TestLoginFlowSecret::uncheckingForgetsThePassword()
{
    // This start logs in with the saved password; the user then logs in
    // again through the dialog, with "Save Password" unticked.
    auto window = newWindow();
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }, 10000));
    // Counted after the start-up login, so the dialog login must add exactly one connection.
    const int before = server->connectionCount();
    loginWithDialog(window.get(), false, QStringLiteral("typed-now"));
    QVERIFY(waitUntil([&] { return server->connectionCount() == before + 1 && client->isLoggedIn(); }));
    window->disconnectToBroker();
    QVERIFY(waitUntil([&] { return !client->isConnected() && !server->hasClient(); }));
    // Destroys the first window before the next start reads the saved state.
    window.reset();

    // The account is still saved and marked online, but the password saved
    // by the previous test is gone: rather than send an empty password the
    // start opens the login dialog with the account filled in.
    server->clearFrames();
    const int connections = server->connectionCount();
    auto next = newWindow();
    auto* dialog = next->findChild<LoginDialog*>();
    // The dialog, not an automatic login, is what appears. It gets up to 10 s because the start
    // first looks for the password.
    QVERIFY(waitUntil([&] { return dialog->isVisible(); }, 10000));
    QVERIFY(waitUntil([&] { return dialog->serverName() == QLatin1String("Demo"); }));
    QCOMPARE(dialog->login(), qint64(2002));
    // The account is prefilled, but the password field stays empty.
    QCOMPARE(dialog->password(), QString());
    QCOMPARE(next->findChild<QLabel*>(QStringLiteral("connectionLabel"))->text(),
             QStringLiteral("Login Failed - No Password"));
    QTest::qWait(500);
    // After half a second, still no new connection and no request: nothing went to the server with
    // an empty password.
    QCOMPARE(server->connectionCount(), connections);
    QVERIFY(server->requests().isEmpty());
    // Hidden so the dialog does not stay open while the window lives on.
    dialog->hide();
}

// Writes the vault, the account list and each workspace directly instead of logging in, so the
// start sees two saved accounts and a password for each.
void TestLoginFlowSecret::startUpLoginOfAnotherAccountKeepsItsPassword()
{
    // Two saved accounts; the one marked online is not the one the login
    // dialog shows (the list's last entry), so its "Save Password" box says
    // nothing about it.
    PasswordVault vault;
    QVERIFY(VaultCalls::write(vault, 3003, QStringLiteral("Demo"), QStringLiteral("third-secret")).ok());
    QVERIFY(VaultCalls::write(vault, 4004, QStringLiteral("Demo"), QStringLiteral("fourth-secret")).ok());
    const QString url = QStringLiteral("ws://") + address;
    // 3003 is marked online and 4004 offline, and 4004 is the list's last entry, the one the
    // dialog will show.
    QVERIFY(AccountList().write(
        QJsonArray{QJsonObject{{"account", "3003"}, {"server", url}, {"server_name", "Demo"}, {"status", "online"}},
                   QJsonObject{{"account", "4004"}, {"server", url}, {"server_name", "Demo"}, {"status", "offline"}}}));
    // Each account's workspace records its login and server URL.
    for (const qint64 login : {3003, 4004})
        QVERIFY(WorkspaceFiles::forAccount(QStringLiteral("Demo"), login).writeLogin(login, url));

    server->clearFrames();
    auto window = newWindow();
    // First confirms that the dialog settled on 4004, so the login that follows is the start-up
    // one for 3003.
    QVERIFY(waitUntil([&] { return window->findChild<LoginDialog*>()->login() == 4004; }));
    QVERIFY(waitUntil([&] { return client->isLoggedIn() && window->windowTitle().contains(QLatin1String("3003")); },
                      10000));
    // The start-up login sent 3003's own vault password, not 4004's.
    QCOMPARE(server->firstLoginRequest().value("password").toString(), QStringLiteral("third-secret"));
    QCOMPARE(VaultCalls::read(vault, 3003, QStringLiteral("Demo")).password, QStringLiteral("third-secret"));
    // Both vault entries are unchanged, so the dialog's checkbox for 4004 neither cleared nor
    // rewrote either password.
    QCOMPARE(VaultCalls::read(vault, 4004, QStringLiteral("Demo")).password, QStringLiteral("fourth-secret"));
    window->disconnectToBroker();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
}

// The start-up login of the account marked online, while the login dialog
// shows another: the accounts tree marks the account in use.
void TestLoginFlowSecret::startUpLoginMarksItsAccount()
{
    // The same state as the previous case is written again, so this case does not depend on what
    // that one left behind.
    PasswordVault vault;
    QVERIFY(VaultCalls::write(vault, 3003, QStringLiteral("Demo"), QStringLiteral("third-secret")).ok());
    QVERIFY(VaultCalls::write(vault, 4004, QStringLiteral("Demo"), QStringLiteral("fourth-secret")).ok());
    const QString url = QStringLiteral("ws://") + address;
    QVERIFY(AccountList().write(
        QJsonArray{QJsonObject{{"account", "3003"}, {"server", url}, {"server_name", "Demo"}, {"status", "online"}},
                   QJsonObject{{"account", "4004"}, {"server", url}, {"server_name", "Demo"}, {"status", "offline"}}}));
    for (const qint64 login : {3003, 4004})
        QVERIFY(WorkspaceFiles::forAccount(QStringLiteral("Demo"), login).writeLogin(login, url));

    auto window = newWindow();
    QVERIFY(waitUntil([&] { return window->findChild<LoginDialog*>()->login() == 4004; }));
    QVERIFY(waitUntil([&] { return client->isLoggedIn() && window->windowTitle().contains(QLatin1String("3003")); },
                      10000));
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("accountTreeWidget"));
    // Collects the text of every account row (second tree level) whose first column has an icon,
    // for example {"3003 - Grace Hopper"}. Server rows are skipped.
    const auto marked = [tree] {
        QStringList accounts;
        for (int server = 0; server < tree->topLevelItemCount(); ++server) {
            for (int row = 0; row < tree->topLevelItem(server)->childCount(); ++row) {
                const QTreeWidgetItem* item = tree->topLevelItem(server)->child(row);
                if (!item->icon(0).isNull())
                    accounts << item->text(0);
            }
        }
        return accounts;
    };
    // On failure the message lists the marked rows joined by " / ".
    QVERIFY2(waitUntil([&] { return marked() == QStringList{QStringLiteral("3003 - Grace Hopper")}; }),
             qPrintable(marked().join(QLatin1String(" / "))));
    // The dialog offers its own account again once its saved password is
    // read; the tree, rebuilt at the connection's own re-login, still marks
    // the account in use.
    auto* dialog = window->findChild<LoginDialog*>();
    QVERIFY(waitUntil([&] { return dialog->login() == 4004; }));
    // The spy is attached before the drop so that it counts only the re-login that follows.
    QSignalSpy loggedIn(static_cast<TestWindow*>(window.get())->terminal()->session(), &SessionState::loggedIn);
    // Forces the connection's own re-login, which rebuilds the tree while the dialog still shows
    // 4004.
    server->dropConnection();
    QVERIFY(waitUntil([&] { return loggedIn.count() == 1; }, 15000));
    QCOMPARE(dialog->login(), qint64(4004));
    // Checked at once after the re-login, with no wait.
    QVERIFY2(marked() == QStringList{QStringLiteral("3003 - Grace Hopper")}, qPrintable(marked().join(" / ")));
    window->disconnectToBroker();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
}

// Both accounts are saved at the same URL, but only "Demo" is offered by the directory.
void TestLoginFlowSecret::savedAccountGoesOnlyToItsOwnServer()
{
    // "Gone" is not in the directory, but its saved address is that of the
    // offered server "Demo": its password must not go there.
    PasswordVault vault;
    QVERIFY(VaultCalls::write(vault, 5005, QStringLiteral("Demo"), QStringLiteral("demo-secret")).ok());
    QVERIFY(VaultCalls::write(vault, 6006, QStringLiteral("Gone"), QStringLiteral("gone-secret")).ok());
    const QString url = QStringLiteral("ws://") + address;
    QVERIFY(AccountList().write(
        QJsonArray{QJsonObject{{"account", "5005"}, {"server", url}, {"server_name", "Demo"}, {"status", "offline"}},
                   QJsonObject{{"account", "6006"}, {"server", url}, {"server_name", "Gone"}, {"status", "offline"}}}));
    // Each workspace is written under its own server name, so the tree shows both a "Gone" and a
    // "Demo" server row.
    QVERIFY(WorkspaceFiles::forAccount(QStringLiteral("Demo"), 5005).writeLogin(5005, url));
    QVERIFY(WorkspaceFiles::forAccount(QStringLiteral("Gone"), 6006).writeLogin(6006, url));

    server->clearFrames();
    const int before = server->connectionCount();
    auto window = newWindow();
    auto* dialog = window->findChild<LoginDialog*>();
    QVERIFY(waitUntil([&] { return dialog->findChild<QComboBox*>(QStringLiteral("serverBox"))->count() == 1; }));
    window->disconnectToBroker(); // refreshes the accounts tree
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("accountTreeWidget"));
    // Finds the server row by exact text, then the child whose text starts with the login plus a
    // space. Login 500 therefore does not match "5005 - …".
    const auto accountItem = [&](const QString& server, qint64 login) -> QTreeWidgetItem* {
        for (QTreeWidgetItem* serverItem : tree->findItems(server, Qt::MatchExactly)) {
            for (int i = 0; i < serverItem->childCount(); ++i) {
                if (serverItem->child(i)->text(0).startsWith(QString::number(login) + QLatin1Char(' ')))
                    return serverItem->child(i);
            }
        }
        return nullptr;
    };
    QVERIFY(accountItem(QStringLiteral("Gone"), 6006));
    QVERIFY(accountItem(QStringLiteral("Demo"), 5005));

    MessageBox::clearAnsweredBoxes();
    // The next message box is answered with OK, and its title and text are recorded as
    // "title|text".
    MessageBox::setNextAnswer(QMessageBox::Ok);
    // A double click on the account of the unlisted server must stop at the "Server Suspended"
    // box.
    emit tree->itemDoubleClicked(accountItem(QStringLiteral("Gone"), 6006), 0);
    QVERIFY(waitUntil([&] { return !MessageBox::answeredBoxes().isEmpty(); }));
    QCOMPARE(MessageBox::answeredBoxes(),
             QStringList{QStringLiteral("Server Suspended|Server Unavailable. Please contact your broker.")});
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("connectionLabel"))->text(), QStringLiteral("Server Suspended"));
    QTest::qWait(300);
    // After the box, still no new connection: the "Gone" password never reached the shared
    // address.
    QCOMPARE(server->connectionCount(), before);

    // The listed account at the same address logs in normally. On failure the connection label is
    // the message.
    emit tree->itemDoubleClicked(accountItem(QStringLiteral("Demo"), 5005), 0);
    QVERIFY2(waitUntil([&] { return client->isLoggedIn(); }),
             qPrintable(window->findChild<QLabel*>(QStringLiteral("connectionLabel"))->text()));
    QCOMPARE(server->requests().first().value("id").toInt(), 5005);
    // The password sent is 5005's own vault entry.
    QCOMPARE(server->firstLoginRequest().value("password").toString(), QStringLiteral("demo-secret"));
    window->disconnectToBroker();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
}

namespace {

// Searches every server row, not just one, for the account whose text starts with the login and a
// space. Returns nullptr when none matches.
QTreeWidgetItem* accountItemOf(QTreeWidget* tree, qint64 login)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
            QTreeWidgetItem* item = tree->topLevelItem(i)->child(j);
            if (item->text(0).startsWith(QString::number(login) + QLatin1Char(' ')))
                return item;
        }
    }
    return nullptr;
}

// Reads the window's connection status label, such as "connected".
QString statusOf(Client_Terminal* window)
{
    return window->findChild<QLabel*>(QStringLiteral("connectionLabel"))->text();
}

} // namespace

// "Save Password" speaks only for the login confirmed in the dialog and only
// for the password typed there.
void TestLoginFlowSecret::savedPasswordSurvivesOtherLogins()
{
    // Starts from an empty config directory. The vault's password entries are kept in the vault
    // itself, not under this directory.
    QDir(AccountPaths::configDir()).removeRecursively();
    PasswordVault vault;
    auto window = newWindow();
    auto* dialog = window->findChild<LoginDialog*>();
    loginWithDialog(window.get(), true, QStringLiteral("main-pw"));
    // The ticked dialog login saved "main-pw" as the main password for (2002, Demo).
    QCOMPARE(VaultCalls::read(vault, 2002, "Demo").password, QStringLiteral("main-pw"));

    // The connection's own reconnect, with the box now unticked.
    dialog->findChild<QCheckBox*>()->setChecked(false);
    const int connections = server->connectionCount();
    server->dropConnection();
    // The reconnect gets up to 20 s, and it must both open a new connection and log in again.
    QVERIFY(waitUntil([&] { return server->connectionCount() > connections && client->isLoggedIn(); }, 20000));
    // The short wait gives any late vault write a chance to happen before the vault is read.
    QTest::qWait(300);
    QCOMPARE(VaultCalls::read(vault, 2002, "Demo").password, QStringLiteral("main-pw"));

    // A login from the accounts tree.
    window->disconnectToBroker();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
    server->clearFrames();
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("accountTreeWidget"));
    // A tree login uses the vault's password and leaves the saved one as it is.
    emit tree->itemDoubleClicked(accountItemOf(tree, 2002), 0);
    QVERIFY(waitUntil([&] { return client->isLoggedIn() && statusOf(window.get()) == QLatin1String("connected"); }));
    QCOMPARE(server->firstLoginRequest().value("password").toString(), QStringLiteral("main-pw"));
    QTest::qWait(300);
    QCOMPARE(VaultCalls::read(vault, 2002, "Demo").password, QStringLiteral("main-pw"));

    // A read-only login through the dialog, unticked, then ticked: the
    // read-only password is kept apart from the main one.
    server->setLoginReplyExtra({{"name", "Grace Hopper"}, {"is_investor_password", true}});
    // Unticked first with "ro-unsaved", then ticked with "ro-saved". Only the second is expected
    // in the read-only entry.
    for (const bool save : {false, true}) {
        const QString password = save ? QStringLiteral("ro-saved") : QStringLiteral("ro-unsaved");
        dialog->setServerName(QStringLiteral("Demo"));
        dialog->setLogin(2002);
        dialog->setPassword(password);
        dialog->findChild<QCheckBox*>()->setChecked(save);
        dialog->onOk();
        QVERIFY(waitUntil([&] {
            // Matching the client's password ties each pass to the login it started, not to the
            // previous one.
            return client->isLoggedIn() && client->password() == password
                   && window->windowTitle().endsWith(QLatin1String("[READ-ONLY MODE]"));
        }));
        QTest::qWait(300);
    }
    // Restores the normal reply so later cases log in with full access.
    server->setLoginReplyExtra({{"name", "Grace Hopper"}, {"currency", "USD"}});
    QCOMPARE(VaultCalls::read(vault, 2002, "Demo").password, QStringLiteral("main-pw"));
    // The main entry still holds "main-pw", and the read-only kind holds "ro-saved".
    QCOMPARE(VaultCalls::read(vault, 2002, "Demo", PasswordVault::Kind::ReadOnly).password, QStringLiteral("ro-saved"));
    window->disconnectToBroker();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
}

void TestLoginFlowSecret::changedPasswordReplacesTheSavedOne()
{
    // A local HTTP service that answers every password change with 200 and an empty JSON object.
    HttpPeer service;
    QVERIFY(service.listen());
    service.setReply(200, "{}");
    PasswordVault vault;
    auto window = newWindow();
    // The start-up login uses the password saved by the previous case.
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }, 10000)); // the start-up login
    loginWithDialog(window.get(), true, QStringLiteral("before-change"));
    QVERIFY(waitUntil([&] { return client->password() == QLatin1String("before-change"); }));
    QCOMPARE(VaultCalls::read(vault, 2002, "Demo").password, QStringLiteral("before-change"));

    // No read-only password saved: a change of it saves none.
    QVERIFY(VaultCalls::remove(vault, 2002, "Demo", PasswordVault::Kind::ReadOnly).ok());
    window->findChild<QAction*>(QStringLiteral("actionChangePassword"))->trigger();
    auto* change = window->findChild<ChangePasswordDlg*>();
    // Points the change dialog at the local service.
    change->setServicePort(service.port());
    QStringList boxes;
    // Every popup widget is passed to this callback. Message boxes have their text recorded and
    // are closed with OK.
    Answerer answerer([&](QWidget* widget) {
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            boxes << box->text();
            box->done(QMessageBox::Ok);
        }
    });
    // The read-only change first: the main one moves the session to the new password.
    for (const int type : {1, 0}) {
        // Index 1 is the read-only password and index 0 the main one. Both passes give
        // "before-change" as the current password.
        change->findChild<QComboBox*>(QStringLiteral("cmbPasswordType"))->setCurrentIndex(type);
        change->findChild<QLineEdit*>(QStringLiteral("txtMain"))->setText(QStringLiteral("before-change"));
        change->findChild<QLineEdit*>(QStringLiteral("txtNew1"))->setText(QStringLiteral("after-change"));
        change->findChild<QLineEdit*>(QStringLiteral("txtNew2"))->setText(QStringLiteral("after-change"));
        const int before = boxes.size();
        change->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        // Each pass waits for one more box than before the click, so its answer is checked
        // separately.
        QVERIFY(waitUntil([&] { return boxes.size() > before; }));
        QCOMPARE(boxes.last(), QStringLiteral("Password changed successfully!"));
    }
    // Only the main change moved the vault entry to "after-change".
    QVERIFY(waitUntil([&] { return VaultCalls::read(vault, 2002, "Demo").password == QLatin1String("after-change"); }));
    // The read-only change saved nothing, because no read-only password was saved before it.
    QCOMPARE(VaultCalls::read(vault, 2002, "Demo", PasswordVault::Kind::ReadOnly).status,
             PasswordVault::Status::NotFound);
    window->disconnectToBroker();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
}

// The start-up login filled the dialog with the saved password; after a
// change, Disconnect and Connect, OK sends the new one.
void TestLoginFlowSecret::connectAfterChangeOffersTheNewSavedPassword()
{
    HttpPeer service;
    QVERIFY(service.listen());
    service.setReply(200, "{}");
    PasswordVault vault;
    // Sets the password that the start-up login will read and send.
    QVERIFY(VaultCalls::write(vault, 2002, "Demo", "startup-pw").ok());
    auto window = newWindow();
    QVERIFY(
        waitUntil([&] { return client->isLoggedIn() && client->password() == QLatin1String("startup-pw"); }, 10000));
    auto* dialog = window->findChild<LoginDialog*>();
    // The start-up login also put that password into the dialog.
    QVERIFY(waitUntil([&] { return dialog->password() == QLatin1String("startup-pw"); }));

    window->findChild<QAction*>(QStringLiteral("actionChangePassword"))->trigger();
    auto* change = window->findChild<ChangePasswordDlg*>();
    change->setServicePort(service.port());
    QStringList boxes;
    Answerer answerer([&](QWidget* widget) {
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            boxes << box->text();
            box->done(QMessageBox::Ok);
        }
    });
    change->findChild<QComboBox*>(QStringLiteral("cmbPasswordType"))->setCurrentIndex(0);
    change->findChild<QLineEdit*>(QStringLiteral("txtMain"))->setText(QStringLiteral("startup-pw"));
    change->findChild<QLineEdit*>(QStringLiteral("txtNew1"))->setText(QStringLiteral("changed-pw"));
    change->findChild<QLineEdit*>(QStringLiteral("txtNew2"))->setText(QStringLiteral("changed-pw"));
    change->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    QVERIFY(waitUntil([&] { return boxes.contains(QStringLiteral("Password changed successfully!")); }));
    // After the change, the vault holds the new main password.
    QVERIFY(waitUntil([&] { return VaultCalls::read(vault, 2002, "Demo").password == QLatin1String("changed-pw"); }));

    // Disconnects through the menu action, as a user would.
    window->findChild<QAction*>(QStringLiteral("actionDisconnect"))->trigger();
    QVERIFY(waitUntil([&] { return !client->isConnected() && !server->hasClient(); }));
    server->clearFrames();
    window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
    // Connect shows the dialog immediately, with no wait.
    QVERIFY(dialog->isVisible());
    dialog->onOk(); // as the user's OK
    QVERIFY(waitUntil([&] { return !server->requests().isEmpty(); }, 10000));
    // The first login request carries the changed password, not the one the dialog received at
    // start-up.
    QCOMPARE(server->requests().first().value("password").toString(), QStringLiteral("changed-pw"));
    QVERIFY(waitUntil([&] { return client->isLoggedIn(); }));
    window->disconnectToBroker();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
}

// The tree keeps the account's identity in the item: a holder's name with
// " - " in it neither breaks a double click nor Delete.
void TestLoginFlowSecret::holderNameWithDashes()
{
    // Fresh config, so the tree holds only the account saved by this case.
    QDir(AccountPaths::configDir()).removeRecursively();
    // A holder name containing " - ", the separator between login and name in the tree text.
    server->setLoginReplyExtra({{"name", "Smith - Jones"}});
    auto window = newWindow();
    auto* dialog = window->findChild<LoginDialog*>();
    QVERIFY(waitUntil([&] { return dialog->findChild<QComboBox*>(QStringLiteral("serverBox"))->count() == 1; }));
    dialog->setServerName(QStringLiteral("Demo"));
    dialog->setLogin(2002);
    dialog->setPassword(QStringLiteral("dash-pw"));
    dialog->findChild<QCheckBox*>()->setChecked(true);
    dialog->onOk();
    QVERIFY(waitUntil([&] { return client->isLoggedIn() && window->windowTitle().startsWith("Smith - Jones"); }));
    window->disconnectToBroker();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));

    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("accountTreeWidget"));
    QTreeWidgetItem* item = accountItemOf(tree, 2002);
    QVERIFY(item);
    // Row text is "2002 - Smith - Jones". Splitting it on " - " would give three parts.
    QCOMPARE(item->text(0), QStringLiteral("2002 - Smith - Jones"));
    server->clearFrames();
    emit tree->itemDoubleClicked(item, 0);
    // Waits for both the login and the "connected" status before reading the request.
    QVERIFY(waitUntil([&] { return client->isLoggedIn() && statusOf(window.get()) == QLatin1String("connected"); }));
    QCOMPARE(server->firstLoginRequest().value("password").toString(), QStringLiteral("dash-pw"));
    window->disconnectToBroker();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));

    // Picks Delete in the context menu and confirms the message box with Yes.
    Answerer answerer([](QWidget* widget) {
        if (auto* menu = qobject_cast<QMenu*>(widget))
            pick(menu, QStringLiteral("Delete"));
        else if (auto* box = qobject_cast<QMessageBox*>(widget))
            box->button(QMessageBox::Yes)->click();
    });
    item = accountItemOf(tree, 2002);
    // Requests the menu at the centre of the account row so that it applies to that row.
    emit tree->customContextMenuRequested(tree->visualItemRect(item).center());
    QVERIFY(waitUntil([&] { return !accountItemOf(tree, 2002); }));
    // Delete removes both the account's folder and, checked below, its vault entry.
    QVERIFY(!QFile::exists(AccountPaths::accountFolder(QStringLiteral("Demo"), 2002)));
    // A separate vault instance reads the entry, so the check does not rely on the test's own
    // vault object.
    PasswordVault probe;
    QVERIFY(waitUntil([&] { return VaultCalls::read(probe, 2002, "Demo").status == PasswordVault::Status::NotFound; }));
    // Restores the reply that later cases and their titles expect.
    server->setLoginReplyExtra({{"name", "Grace Hopper"}, {"currency", "USD"}});
}

// Two listed servers at one address: a double click on an account saved
// under the second logs in there, and the account keeps its one entry.
void TestLoginFlowSecret::treeLoginKeepsItsServerAmongOnesAtItsAddress()
{
    QDir(AccountPaths::configDir()).removeRecursively();
    const QString first = QStringLiteral("Demo Server 1");
    const QString second = QStringLiteral("Demo Server 2");
    // Both listed servers point at the one trade server address.
    directory->setServers({{first, address}, {second, address}});
    PasswordVault vault;
    // The password is saved only under the second server's name.
    QVERIFY(VaultCalls::write(vault, 7007, second, QStringLiteral("second-secret")).ok());
    const QString url = QStringLiteral("ws://") + address;
    QVERIFY(AccountList().write(
        QJsonArray{QJsonObject{{"account", "7007"}, {"server", url}, {"server_name", second}, {"status", "offline"}}}));
    QVERIFY(WorkspaceFiles::forAccount(second, 7007).writeLogin(7007, url));

    auto window = newWindow();
    auto* dialog = window->findChild<LoginDialog*>();
    // Waits until both servers from the directory are listed.
    QVERIFY(waitUntil([&] { return dialog->findChild<QComboBox*>(QStringLiteral("serverBox"))->count() == 2; }));
    window->disconnectToBroker(); // refreshes the accounts tree
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("accountTreeWidget"));
    QVERIFY(accountItemOf(tree, 7007));
    server->clearFrames();
    emit tree->itemDoubleClicked(accountItemOf(tree, 7007), 0);
    // The title names "Demo Server 2", so the login kept the account's own server even though the
    // first server has the same address.
    QVERIFY2(waitUntil([&] { return window->windowTitle() == QLatin1String("Grace Hopper (7007, Demo Server 2)"); }),
             qPrintable(window->windowTitle()));
    QCOMPARE(server->firstLoginRequest().value("password").toString(), QStringLiteral("second-secret"));
    const QJsonArray accounts = AccountList().entries();
    // Still one entry, under the second server, and no account folder appeared under the first.
    QCOMPARE(accounts.size(), 1);
    QCOMPARE(accounts.first().toObject().value("server_name").toString(), second);
    QVERIFY(!QFile::exists(AccountPaths::accountFolder(first, 7007)));
    // The tree shows a single server row, the second.
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), second);
    window->disconnectToBroker();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
    // Restores the single "Demo" directory listing that the other cases expect.
    directory->setServers({{QStringLiteral("Demo"), address}});
}

// Generates main, which runs the slots above in their declared order.
QTEST_MAIN(TestLoginFlowSecret)
#include "tst_loginflow_secret.moc"
