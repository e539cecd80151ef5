/*
 * Tests LoginDialog against an in-memory PasswordVault wrapped by AccountPasswords, account
 * folders written under AccountPaths::configDir(), and an AccountList file. Before each test, init
 * deletes the config folder and the "outside" folder and builds a new vault. Each test writes its
 * login files, vault entries and account list first, then calls makeDialog, because the dialog
 * reads them when it is built and preselects an account then. The tests then fill the server list,
 * set the login and password, call onOk, and check the accepted signal, the reason label, the
 * chosen server and the password shown. Data-driven tests pair a _data slot with the columns that
 * QFETCH and QTEST read.
 */
#include "AccountList.h"
#include "AccountPasswords.h"
#include "AccountPaths.h"
#include "LoginDialog.h"
#include "PasswordVault.h"
#include "WorkspaceFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include "TestHelpers.h"
#include "VaultCalls.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// "name=address" items, in order.
void fillServers(LoginDialog& dialog, const QStringList& servers)
{
    dialog.clearServers();
    for (const QString& server : servers)
        dialog.addServer(server.section('=', 0, 0), server.section('=', 1));
}

// What the main window does on every directory reply.
void refill(LoginDialog& dialog, const QStringList& servers)
{
    // Passes the whole list in one setServers call rather than clearing and adding.
    // refillKeepsTheChoice shows that this path keeps the chosen server when it can.
    QList<QPair<QString, QString>> listed;
    for (const QString& server : servers)
        listed.append({server.section('=', 0, 0), server.section('=', 1)});
    dialog.setServers(listed);
}

QComboBox* serverBox(LoginDialog& dialog)
{
    // Found by object name. The tests dereference the result directly, so renaming the widget
    // turns these tests into crashes rather than failures.
    return dialog.findChild<QComboBox*>("serverBox");
}

QComboBox* loginBox(LoginDialog& dialog)
{
    return dialog.findChild<QComboBox*>("loginBox");
}

void writeLoginFile(const QString& serverFolder, const QString& loginFolder, const QByteArray& content)
{
    // QVERIFY in a void helper returns only from this helper on failure. The test is still marked
    // failed, but its remaining lines run.
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::configDir() + "/" + serverFolder + "/" + loginFolder + "/login",
                                        content));
}

QJsonObject accountEntry(const QString& account, const QString& serverName, const QString& server)
{
    // Holder name and status are fixed, because no test reads them back.
    return QJsonObject{{"account", account},
                       {"server_name", serverName},
                       {"server", server},
                       {"name", "Holder"},
                       {"status", "offline"}};
}

QStringList loginItems(LoginDialog& dialog)
{
    // Reads every item text, empty ones included, so a non-object entry in the account list shows
    // up as "".
    QStringList items;
    for (int i = 0; i < loginBox(dialog)->count(); ++i)
        items << loginBox(dialog)->itemText(i);
    return items;
}

} // namespace

// QTest runs each private slot as a test in declaration order and calls init before each one. A
// slot ending in _data supplies the rows for the slot of the same name.
class TestLoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void formAndTitle();
    void addServerSkipsTheSameServer();
    void refillKeepsTheChoice_data();
    void refillKeepsTheChoice();
    void setServerName_data();
    void setServerName();
    void setServerAddress_data();
    void setServerAddress();
    void selectServer_data();
    void selectServer();
    void loginText_data();
    void loginText();
    void okNeedsLoginPasswordAndServer_data();
    void okNeedsLoginPasswordAndServer();
    void noServerReasonGoesOnceTheListFills();
    void missingPasswordReasonGoesOnceFilled_data();
    void missingPasswordReasonGoesOnceFilled();
    void scanFindsAccountFolders();
    void choosingASavedLoginFillsItsOwnServerOnly();
    void savedPasswordNeverGoesToAnotherServer();
    void savedAccountTakesItsOwnServerAtASharedAddress_data();
    void savedAccountTakesItsOwnServerAtASharedAddress();
    void passwordAndServerFollowTheLoginShown();
    void changedPasswordIsOfferedNext_data();
    void changedPasswordIsOfferedNext();
    void loginListFromAccountList();
    void lastAccountWithoutSavedPasswordChangesNothing();
    void accountListThatIsNoArrayGivesNoLogins();
    void removeAccount();
    void removeUnknownAccountChangesNothing();
    void removeStaysInsideConfigWithHostileServerName();
    void removeNeverFollowsALinkOutOfConfig();
    void shownSymbolsFollowTheShownAccount();
    void fixedSize_data();
    void fixedSize();

private:
    // Builds a dialog on the current AccountPasswords and returns it only after the store is idle.
    std::unique_ptr<LoginDialog> makeDialog();

    // Owned here and replaced in init, so vault entries from one test never reach the next.
    std::unique_ptr<PasswordVault> m_vault;
    // Holds a raw pointer to m_vault. It is declared after m_vault, so it is destroyed before the
    // vault.
    std::unique_ptr<AccountPasswords> m_passwords;
};

void TestLoginDialog::init()
{
    // Without this, login folders left by an earlier test would appear as saved accounts. The
    // "outside" folder is where removeNeverFollowsALinkOutOfConfig points its link.
    QDir(AccountPaths::configDir()).removeRecursively();
    QDir(QDir::currentPath() + "/outside").removeRecursively();
    // The memory backend starts empty for each test, so VaultCalls::read returns NotFound until a
    // test writes an entry.
    m_vault = std::make_unique<PasswordVault>(PasswordVault::Backend::Memory);
    m_passwords = std::make_unique<AccountPasswords>(m_vault.get());
}

// A dialog whose store reads have all been answered.
std::unique_ptr<LoginDialog> TestLoginDialog::makeDialog()
{
    // No parent widget, so the unique_ptr alone decides the dialog's lifetime.
    auto dialog = std::make_unique<LoginDialog>(nullptr, m_passwords.get());
    // A timeout only warns. The test goes on, and a later comparison on a password that never
    // arrived fails instead.
    if (!TestHelpers::waitUntil([&] { return m_passwords->isIdle(); }))
        qWarning("the password store did not answer");
    return dialog;
}

void TestLoginDialog::formAndTitle()
{
    auto dialog = makeDialog();
    QCOMPARE(dialog->objectName(), QString("LoginDialog"));
    QVERIFY(dialog->windowTitle().endsWith(" Trade Account Login"));
    // Saving the password is on by default, both in the widget and in isSavePasswordChecked.
    QVERIFY(dialog->findChild<QCheckBox*>("saveCheckBox")->isChecked());
    QVERIFY(dialog->isSavePasswordChecked());
    QCOMPARE(dialog->findChild<QLineEdit*>("passwordLineEdit")->echoMode(), QLineEdit::Password);
    QVERIFY(loginBox(*dialog)->isEditable());
    // The server box is not editable, so a server can come only from the list that addServer or
    // setServers builds.
    QVERIFY(!serverBox(*dialog)->isEditable());
}

void TestLoginDialog::addServerSkipsTheSameServer()
{
    auto dialog = makeDialog();
    dialog->addServer("Live1", "10.0.0.5");
    // A name that differs only in case or surrounding blanks, with an address that differs only in
    // trailing blanks, counts as the same server and is skipped.
    dialog->addServer(" live1 ", "10.0.0.5 ");
    QCOMPARE(serverBox(*dialog)->count(), 1);
    // Same name at another address is a new item, and so is another name at the same address,
    // which makes three items.
    dialog->addServer("Live1", "10.0.0.6");
    dialog->addServer("Live2", "10.0.0.6");
    QCOMPARE(serverBox(*dialog)->count(), 3);
    // The first item keeps the address exactly as first added; the blank-padded duplicate did not
    // replace it.
    QCOMPARE(serverBox(*dialog)->itemData(0).toString(), QString("10.0.0.5"));
}

void TestLoginDialog::refillKeepsTheChoice_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    // B is chosen, then the same two servers arrive in reverse order: the choice follows the name
    // to its new position.
    QTest::newRow("same servers, other order")
        << QStringList{"A=1.1.1.1", "B=2.2.2.2"} << "B" << QStringList{"B=2.2.2.2", "A=1.1.1.1"} << "B"
        << "2.2.2.2";
    // B is gone, so the choice falls back to the first listed server, A.
    QTest::newRow("chosen server gone") << QStringList{"A=1.1.1.1", "B=2.2.2.2"} << "B"
                                        << QStringList{"A=1.1.1.1", "C=3.3.3.3"} << "A"
                                        << "1.1.1.1";
    QTest::newRow("address now with port")
        << QStringList{"A=1.1.1.1", "B=2.2.2.2"} << "B" << QStringList{"A=1.1.1.1", "B=2.2.2.2:9001"} << "B"
        << "2.2.2.2:9001";
    QTest::newRow("renamed server keeps address")
        << QStringList{"A=1.1.1.1", "B=2.2.2.2"} << "B" << QStringList{"A=1.1.1.1", "B2=2.2.2.2"} << "B2"
        << "2.2.2.2";
}

void TestLoginDialog::refillKeepsTheChoice()
{
    QFETCH(QStringList, first);
    QFETCH(QString, choose);
    QFETCH(QStringList, second);
    auto dialog = makeDialog();
    fillServers(*dialog, first);
    dialog->setServerName(choose);
    // Refill in one setServers call after the choice was made, as the main window does on each
    // directory reply.
    refill(*dialog, second);
    QTEST(dialog->serverName(), "name");
    QTEST(dialog->serverAddress(), "address");
}

void TestLoginDialog::setServerName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("current");
    QTest::newRow("exact") << "Live2" << 1;
    // Comparison ignores case and blanks. The first match wins, so "  LIVE2 " picks index 1, not
    // "live2" at index 3.
    QTest::newRow("case and blanks ignored") << "  LIVE2 " << 1;
    // The stored name " Demo " is trimmed too, so "demo" finds index 2.
    QTest::newRow("stored with blanks") << "demo" << 2;
    // With no match, the current item stays where it is, which is index 0 after filling.
    QTest::newRow("unknown keeps current") << "Nope" << 0;
    QTest::newRow("empty keeps current") << "" << 0;
}

void TestLoginDialog::setServerName()
{
    QFETCH(QString, name);
    auto dialog = makeDialog();
    // Two names differ only in case, so addServer keeps both because their addresses differ.
    fillServers(*dialog, {"Live1=1.1.1.1", "Live2=2.2.2.2", " Demo =3.3.3.3", "live2=4.4.4.4"});
    dialog->setServerName(name);
    QTEST(serverBox(*dialog)->currentIndex(), "current");
}

void TestLoginDialog::setServerAddress_data()
{
    QTest::addColumn<QStringList>("servers");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("effective");
    // "10.0.0" is contained in both addresses; the first containing one wins.
    QTest::newRow("part of two addresses") << QStringList{"A=10.0.0.5", "B=10.0.0.6"} << "10.0.0" << 0 << "10.0.0.5";
    // Only B contains "10.0.0", so index 1 is chosen even though A comes first.
    QTest::newRow("part of one address") << QStringList{"A=11.0.0.7", "B=10.0.0.5"} << "10.0.0" << 1 << "10.0.0.5";
    QTest::newRow("whole address") << QStringList{"A=11.0.0.7", "B=10.0.0.5"} << " 10.0.0.5 " << 1 << "10.0.0.5";
    // With no servers, currentIndex is -1 and serverAddress returns the address that was asked
    // for, kept for later.
    QTest::newRow("empty list remembers") << QStringList{} << "1.2.3.4" << -1 << "1.2.3.4";
    // A saved URL is reduced to host:port and matches an entry listed with that port.
    QTest::newRow("saved url finds host:port")
        << QStringList{"A=10.0.0.6", "B=10.0.0.5:9001"} << "ws://10.0.0.5:9001" << 1 << "10.0.0.5:9001";
    QTest::newRow("saved url finds bare host")
        << QStringList{"A=10.0.0.6", "B=10.0.0.5"} << "ws://10.0.0.5:9001" << 1 << "10.0.0.5";
    // Port 9002 does not match 9001, and the host alone does not match either, so the current item
    // stays A and its address is returned.
    QTest::newRow("saved url, other port")
        << QStringList{"A=10.0.0.6", "B=10.0.0.5:9002"} << "ws://10.0.0.5:9001" << 0 << "10.0.0.6";
    QTest::newRow("exact before containing")
        << QStringList{"A=10.0.0.55", "B=10.0.0.5"} << "10.0.0.5" << 1 << "10.0.0.5";
}

void TestLoginDialog::setServerAddress()
{
    QFETCH(QStringList, servers);
    QFETCH(QString, address);
    auto dialog = makeDialog();
    fillServers(*dialog, servers);
    dialog->setServerAddress(address);
    QTEST(serverBox(*dialog)->currentIndex(), "current");
    QTEST(dialog->serverAddress(), "effective");
}

void TestLoginDialog::selectServer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("remembered");
    const QString initial = "1.1.1.1";
    QTest::newRow("nothing asked") << ""
                                   << "" << false << 0 << initial;
    QTest::newRow("name and address") << " b "
                                      << "2.2.2.2" << true << 2 << "2.2.2.2";
    QTest::newRow("address wins over name") << "X"
                                            << "ws://2.2.2.2:9001" << true << 1 << "2.2.2.2";
    // Name alone: the first exact "B" is index 2.
    QTest::newRow("name alone is exact") << "B"
                                         << "" << true << 2 << "2.2.2.2";
    // Unlike setServerName, a name given alone must match case exactly: "c" does not find "C", and
    // nothing changes.
    QTest::newRow("name alone, case differs") << "c"
                                              << "" << false << 0 << initial;
    // No server found, but the trimmed address is still remembered for serverAddress once the list
    // is empty.
    QTest::newRow("unknown remembers address") << "Z"
                                               << " 9.9.9.9 " << false << 0 << "9.9.9.9";
}

void TestLoginDialog::selectServer()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    auto dialog = makeDialog();
    // addServer keeps all five items: the two A names and the two B names differ in address, and
    // "a" and "B" share an address but not a name.
    fillServers(*dialog, {"A=1.1.1.1", "a=2.2.2.2", "B=2.2.2.2", "B=3.3.3.3", "C=4.4.4.4"});
    QTEST(dialog->selectServer(name, address), "selected");
    QTEST(serverBox(*dialog)->currentIndex(), "current");
    // Emptying the list makes serverAddress return the remembered address rather than a listed
    // one.
    dialog->clearServers();
    QTEST(dialog->serverAddress(), "remembered");
}

void TestLoginDialog::loginText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("login");
    QTest::newRow("number") << "123456" << qint64(123456);
    QTest::newRow("64-bit") << "9223372036854775807" << qint64(9223372036854775807LL);
    // One past the qint64 maximum overflows, and login() returns 0 rather than a wrapped value.
    QTest::newRow("too large") << "9223372036854775808" << qint64(0);
    QTest::newRow("letters") << "abc" << qint64(0);
    // Only a whole decimal string counts; "12a" and "0x10" both give 0.
    QTest::newRow("trailing letters") << "12a" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("hex") << "0x10" << qint64(0);
}

void TestLoginDialog::loginText()
{
    QFETCH(QString, text);
    auto dialog = makeDialog();
    loginBox(*dialog)->setEditText(text);
    QTEST(dialog->login(), "login");
    // setLogin writes the number into the login box's edit text, and login() reads it back.
    dialog->setLogin(778899);
    QCOMPARE(loginBox(*dialog)->currentText(), QString("778899"));
    QCOMPARE(dialog->login(), qint64(778899));
}

void TestLoginDialog::okNeedsLoginPasswordAndServer_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("withServer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("reason"); // what the dialog says when OK does not log in
    const QString noServer = QStringLiteral("No trade server is listed: the broker directory could not be read. "
                                            "It is asked again every few seconds; F5 asks at once.");
    QTest::newRow("all there") << "5001"
                               << "pw" << true << true << "";
    // A password of one blank is accepted, so the password is not trimmed before the check.
    QTest::newRow("blank password") << "5001"
                                    << " " << true << true << "";
    // Text that login() reads as 0 still passes onOk: the check is for an empty field, not for a
    // number.
    QTest::newRow("login not a number") << "abc"
                                        << "pw" << true << true << "";
    QTest::newRow("no login") << ""
                              << "pw" << true << false << "Enter the account number.";
    QTest::newRow("no password") << "5001"
                                 << "" << true << false << "Enter the password.";
    // The broker directory failed at first start: OK must not be mute.
    QTest::newRow("no server") << "5001"
                               << "pw" << false << false << noServer;
    // With no server listed, that reason comes before the missing login and password.
    QTest::newRow("nothing at all") << ""
                                    << "" << false << false << noServer;
}

void TestLoginDialog::okNeedsLoginPasswordAndServer()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, withServer);
    QFETCH(QString, reason);
    auto dialog = makeDialog();
    if (withServer)
        dialog->addServer("Live", "10.0.0.5");
    loginBox(*dialog)->setEditText(login);
    dialog->setPassword(password);
    // Shown so that isVisible means something: an accepted dialog hides itself, and the reason
    // label is visible only inside a shown dialog.
    dialog->show();
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    // Called directly rather than through a button click, so the test depends only on onOk's
    // checks.
    dialog->onOk();
    QTEST(accepted.count() == 1, "accepted");
    // The dialog stays open exactly when it was not accepted.
    QCOMPARE(dialog->isVisible(), accepted.isEmpty());
    auto* shown = dialog->findChild<QLabel*>(QStringLiteral("reasonLabel"));
    QVERIFY(shown);
    // A hidden label counts as no reason, so accepted rows expect an empty string.
    QCOMPARE(shown->isVisible() ? shown->text() : QString(), reason);
}

// The reason that no server is listed goes once the directory lists one.
void TestLoginDialog::noServerReasonGoesOnceTheListFills()
{
    auto dialog = makeDialog();
    dialog->setLogin(5001);
    dialog->setPassword("pw");
    dialog->show();
    dialog->onOk();
    auto* shown = dialog->findChild<QLabel*>(QStringLiteral("reasonLabel"));
    QVERIFY(shown->isVisible());
    // A directory reply that lists a server hides the no-server reason at once, without another
    // OK.
    refill(*dialog, {"Live=10.0.0.5"});
    QVERIFY(!shown->isVisible());
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->onOk();
    QCOMPARE(accepted.count(), 1);
}

// "Enter the password." goes once the field holds one, however it came:
// a saved password filled in with its login, or one the user types.
void TestLoginDialog::missingPasswordReasonGoesOnceFilled_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("saved password of the login chosen") << false;
    QTest::newRow("typed") << true;
}

void TestLoginDialog::missingPasswordReasonGoesOnceFilled()
{
    QFETCH(bool, typed);
    // Saved account 5001 on server A with password pwA, which fills the first login item.
    writeLoginFile("A", "5001", "5001;;ws://10.0.0.5:9001");
    QVERIFY(VaultCalls::write(*m_vault, 5001, "A", "pwA").ok());
    AccountList().write({accountEntry("5001", "A", "ws://10.0.0.5:9001")});
    auto dialog = makeDialog();
    fillServers(*dialog, {"A=10.0.0.5:9001"});
    // Setting a login with no saved password leaves the field empty, so OK shows the
    // missing-password reason.
    dialog->setLogin(7001); // no password saved for it
    dialog->show();
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->onOk();
    auto* shown = dialog->findChild<QLabel*>(QStringLiteral("reasonLabel"));
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->text(), QStringLiteral("Enter the password."));

    if (typed) {
        auto* field = dialog->findChild<QLineEdit*>("passwordLineEdit");
        // keyClicks goes to the field under test, and focus is set first to mirror a user typing
        // there.
        field->setFocus();
        QTest::keyClicks(field, "pw");
    } else {
        QCOMPARE(loginBox(*dialog)->itemText(0), QStringLiteral("5001"));
        // Choosing item 0, login 5001, fills its saved password pwA because its server A is listed
        // at the saved address.
        loginBox(*dialog)->setCurrentIndex(0);
        QCOMPARE(dialog->password(), QStringLiteral("pwA"));
    }
    // Either way, a filled password field hides the reason before OK is pressed again.
    QVERIFY(!shown->isVisible());
    dialog->onOk();
    QCOMPARE(accepted.count(), 1);
}

void TestLoginDialog::scanFindsAccountFolders()
{
    writeLoginFile("Live", "12345", "1;;ws://10.0.0.5:9001");
    // Folder names that are not a number, or that are 0, are not read as logins.
    writeLoginFile("Live", "abc", "1;;x");
    writeLoginFile("Live", "0", "1;;x");
    writeLoginFile("Live", "20", "20;;a");
    writeLoginFile("Live", "100", "100;;b");
    // A login file with no ";;" part gives an empty server address, as the last expected entry
    // shows.
    writeLoginFile("Live", "300", "300");
    writeLoginFile("demo", "7", "7;;c");
    // A folder whose name starts with a dot is left out of the scan.
    writeLoginFile(".hidden", "8", "8;;d");
    // The server name is turned into a folder name on writing and back on reading, so "A/B" comes
    // back whole.
    writeLoginFile(AccountPaths::serverFolderName("A/B"), "9", "9;;e");
    // A login folder without a "login" file is not listed.
    QVERIFY(QDir().mkpath(AccountPaths::configDir() + "/Live/55")); // no "login"
    QVERIFY(VaultCalls::write(*m_vault, 20, "Live", "saved").ok());

    auto dialog = makeDialog();
    QStringList seen;
    for (const SavedAccount& account : dialog->savedAccounts())
        seen << QString("%1 %2 %3 %4")
                    .arg(account.serverName)
                    .arg(account.login)
                    .arg(account.password, account.serverAddress);
    // The expected order puts server names in order regardless of case, and logins as text (100,
    // 12345, 20, 300). Only login 20 has a vault entry, so only it carries a password. The
    // two-argument arg() fills %3 and %4 in one pass, so a % sequence inside a password is not
    // replaced again.
    QCOMPARE(seen, (QStringList{"A/B 9  e", "demo 7  c", "Live 100  b", "Live 12345  ws://10.0.0.5:9001",
                                "Live 20 saved a", "Live 300  "}));
}

void TestLoginDialog::choosingASavedLoginFillsItsOwnServerOnly()
{
    writeLoginFile("A", "5001", "5001;;ws://10.0.0.5:9001");
    writeLoginFile("B", "5001", "5001;;ws://10.0.0.6:9001");
    writeLoginFile("C", "6001", "6001;;ws://10.0.0.7:9001");
    QVERIFY(VaultCalls::write(*m_vault, 5001, "A", "pwA").ok());
    QVERIFY(VaultCalls::write(*m_vault, 5001, "B", "pwB").ok());
    QVERIFY(VaultCalls::write(*m_vault, 6001, "C", "pwC").ok());
    // The account list is in the order C then B, so login item 0 is 6001 and item 1 is 5001.
    AccountList().write(
        {accountEntry("6001", "C", "ws://10.0.0.7:9001"), accountEntry("5001", "B", "ws://10.0.0.6:9001")});
    auto dialog = makeDialog();
    fillServers(*dialog, {"C=10.0.0.9", "B=10.0.0.6", "A=10.0.0.5:9001"});

    // 5001 is saved on A and on B: the first in the saved list (A) counts.
    loginBox(*dialog)->setCurrentIndex(1);
    // Saved accounts come out ordered by server name, so A's 5001 is found before B's.
    QCOMPARE(dialog->serverName(), QString("A"));
    QCOMPARE(dialog->password(), QString("pwA"));

    // 6001's server is not listed at its address: no server is chosen
    // for it and its password is not offered.
    loginBox(*dialog)->setCurrentIndex(0);
    // No listed server matches 6001's saved address, so the server stays A and no password is
    // offered.
    QCOMPARE(dialog->serverName(), QString("A"));
    QCOMPARE(dialog->password(), QString());
}

void TestLoginDialog::savedPasswordNeverGoesToAnotherServer()
{
    writeLoginFile("A", "5001", "5001;;ws://10.0.0.5:9001");
    QVERIFY(VaultCalls::write(*m_vault, 5001, "A", "pwA").ok());
    AccountList().write({accountEntry("5001", "A", "ws://10.0.0.5:9001")});
    auto dialog = makeDialog();
    // The last account was preselected before any server was known.
    QCOMPARE(dialog->password(), QString("pwA"));
    // With no server listed yet, serverAddress returns the saved URL as the remembered address.
    QCOMPARE(dialog->serverAddress(), QString("ws://10.0.0.5:9001"));

    // The directory does not offer that server: the first one stays current.
    refill(*dialog, {"Other=10.0.0.8"});
    QCOMPARE(dialog->serverName(), QString("Other"));
    // isCurrentServer compares against the server now chosen, which is Other at 10.0.0.8.
    QVERIFY(!dialog->isCurrentServer("ws://10.0.0.5:9001"));
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->onOk();
    QCOMPARE(accepted.count(), 0);
    // The OK that refused to send pwA to Other also cleared it from the field.
    QCOMPARE(dialog->password(), QString());

    // A password the user types goes wherever the user says.
    dialog->findChild<QLineEdit*>("passwordLineEdit")->setFocus();
    // A typed password is not tied to a saved server, so OK accepts it with Other.
    QTest::keyClicks(dialog->findChild<QLineEdit*>("passwordLineEdit"), "typed");
    dialog->onOk();
    QCOMPARE(accepted.count(), 1);
}

void TestLoginDialog::savedAccountTakesItsOwnServerAtASharedAddress_data()
{
    QTest::addColumn<QString>("savedUnder");
    QTest::addColumn<QStringList>("servers");
    QTest::addColumn<QString>("picked"); // picked before the login is chosen; empty: the last entry as built
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("accepted");
    // "host" and "host:9001" are one address once the default port applies.
    const QStringList shared{"Demo Server 1=10.0.0.5", "Demo Server 2=10.0.0.5:9001"};
    const QStringList moved{"Demo Server 1=10.0.0.5", "Demo Server 2=10.0.0.6"};
    QTest::newRow("second of two") << "Demo Server 2" << shared << ""
                                   << "Demo Server 2" << true;
    QTest::newRow("second of two, chosen") << "Demo Server 2" << shared << "Demo Server 1"
                                           << "Demo Server 2" << true;
    QTest::newRow("first of two") << "Demo Server 1" << shared << ""
                                  << "Demo Server 1" << true;
    QTest::newRow("first of two, chosen") << "Demo Server 1" << shared << "Demo Server 2"
                                          << "Demo Server 1" << true;
    // A server renamed in the directory is still found at its address.
    QTest::newRow("renamed") << "Old Demo" << shared << ""
                             << "Demo Server 1" << true;
    QTest::newRow("renamed, chosen") << "Old Demo" << shared << "Demo Server 2"
                                     << "Demo Server 1" << true;
    // Its name now lists another address: whatever is at its old one is
    // another server, and the saved password goes to neither.
    QTest::newRow("moved") << "Demo Server 2" << moved << ""
                           << "Demo Server 1" << false;
    QTest::newRow("moved, chosen") << "Demo Server 2" << moved << "Demo Server 1"
                                   << "Demo Server 1" << false;
    QTest::newRow("moved, chosen on its name") << "Demo Server 2" << moved << "Demo Server 2"
                                               << "Demo Server 2" << false;
}

// Two listed servers at one address: an account saved under either shows
// on its own, whether it is the account list's last entry (the dialog built
// before the directory's first reply) or chosen from the login list after
// another server was picked; OK confirms it on that server only.
void TestLoginDialog::savedAccountTakesItsOwnServerAtASharedAddress()
{
    QFETCH(QString, savedUnder);
    QFETCH(QStringList, servers);
    QFETCH(QString, picked);
    QFETCH(QString, shown);
    QFETCH(bool, accepted);
    // The login file sits in the folder of the saved server name, with an address that matches
    // both shared entries.
    writeLoginFile(AccountPaths::serverFolderName(savedUnder), "5001", "5001;;ws://10.0.0.5:9001");
    QVERIFY(VaultCalls::write(*m_vault, 5001, savedUnder, "pw").ok());
    AccountList().write({accountEntry("5001", savedUnder, "ws://10.0.0.5:9001")});
    auto dialog = makeDialog();
    QCOMPARE(dialog->login(), qint64(5001));
    refill(*dialog, servers);
    // A second identical reply must not move the choice that the first reply made.
    refill(*dialog, servers); // the next reply keeps it
    if (!picked.isEmpty()) {
        serverBox(*dialog)->setCurrentIndex(serverBox(*dialog)->findText(picked));
        // Emitting activated on item 0 acts like the user choosing the current login again after
        // picking another server.
        emit loginBox(*dialog)->activated(0);
    }
    QCOMPARE(dialog->serverName(), shown);
    // On an accepted row, the saved password must be offered on the server shown.
    if (accepted)
        QCOMPARE(dialog->password(), QString("pw"));
    QSignalSpy confirmed(dialog.get(), &QDialog::accepted);
    // On moved rows, OK refuses, because the server shown is not the one the password was saved
    // for.
    dialog->onOk();
    QCOMPARE(confirmed.count(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(dialog->takeConfirmation().serverName, shown);
    else
        QCOMPARE(dialog->password(), QString());
}

// The password and server shown always belong to the login shown, however
// it came there: chosen from the list (also the item that was already
// current), typed, or set by the main window.
void TestLoginDialog::passwordAndServerFollowTheLoginShown()
{
    writeLoginFile("A", "5001", "5001;;ws://10.0.0.5:9001");
    QVERIFY(VaultCalls::write(*m_vault, 5001, "A", "pwA").ok());
    AccountList().write({accountEntry("5001", "A", "ws://10.0.0.5:9001")});
    auto dialog = makeDialog();
    fillServers(*dialog, {"A=10.0.0.5:9001", "D=10.0.0.9"});

    // A demo account just opened logs in with its own password and server
    // ("Proceed to Login"); the main account's item stays the current one.
    dialog->setLogin(7001);
    dialog->setPassword("demo-pw");
    QVERIFY(dialog->selectServer("D", "10.0.0.9"));
    // setLogin only changes the edit text; the current item stays 5001 at index 0.
    QCOMPARE(loginBox(*dialog)->currentIndex(), 0);
    QCOMPARE(loginBox(*dialog)->itemText(0), QString("5001"));

    // Choosing the main account: its own server and saved password.
    loginBox(*dialog)->setCurrentIndex(0);
    QCOMPARE(dialog->login(), qint64(5001));
    QCOMPARE(dialog->serverName(), QString("A"));
    // QTRY_COMPARE waits, since the saved password may arrive through the password store after the
    // choice.
    QTRY_COMPARE(dialog->password(), QString("pwA"));
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->onOk();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog->takeConfirmation().password, QString("pwA"));

    // A login typed over it never keeps that password.
    auto* loginEdit = loginBox(*dialog)->lineEdit();
    loginEdit->selectAll();
    // The whole text is selected first, so the typed digits replace 5001 rather than append to it.
    QTest::keyClicks(loginEdit, "7001");
    QCOMPARE(dialog->login(), qint64(7001));
    QCOMPARE(dialog->password(), QString());
    // Nor one set by the main window.
    dialog->setPassword("typed-for-7001");
    // Setting another login clears a password set for the previous one.
    dialog->setLogin(8001);
    QCOMPARE(dialog->password(), QString());
}

void TestLoginDialog::changedPasswordIsOfferedNext_data()
{
    QTest::addColumn<QString>("changedServer");
    QTest::addColumn<qint64>("changedLogin");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the account shown") << "A" << qint64(5001) << "pwA"
                                       << "pwA-new";
    QTest::newRow("another login") << "A" << qint64(5002) << "pwA"
                                   << "pwA";
    QTest::newRow("another server") << "B" << qint64(5001) << "pwA"
                                    << "pwA";
    QTest::newRow("another password") << "A" << qint64(5001) << "other"
                                      << "pwA";
}

// The secret store takes a changed password; the dialog, which showed the
// old one, offers the new one from then on.
void TestLoginDialog::changedPasswordIsOfferedNext()
{
    QFETCH(QString, changedServer);
    QFETCH(qint64, changedLogin);
    QFETCH(QString, oldPassword);
    writeLoginFile("A", "5001", "5001;;ws://10.0.0.5:9001");
    QVERIFY(VaultCalls::write(*m_vault, 5001, "A", "pwA").ok());
    AccountList().write({accountEntry("5001", "A", "ws://10.0.0.5:9001")});
    auto dialog = makeDialog();
    refill(*dialog, {"A=10.0.0.5:9001"});
    QCOMPARE(dialog->password(), QString("pwA"));
    // Only when the login, the server and the old password all match what is shown does the new
    // password replace it; each other row keeps pwA.
    dialog->takeChangedPassword(changedLogin, changedServer, oldPassword, "pwA-new");
    QTEST(dialog->password(), "shown");
    // Still bound to its own server.
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->onOk();
    QCOMPARE(accepted.count(), 1);
}

void TestLoginDialog::loginListFromAccountList()
{
    writeLoginFile("A", "3", "3;;ws://10.0.0.5:9001");
    QVERIFY(VaultCalls::write(*m_vault, 3, "A", "inv").ok());
    QJsonObject last = accountEntry("3", "A", "ws://10.0.0.5:9001");
    last["master_password"] = "";
    last["investor_password"] = "";
    // The number 5 is not an object, so it becomes an empty login item. The last entry has empty
    // password fields, but the password comes from the vault.
    AccountList().write({accountEntry("1", "A", "x"), QJsonValue(5), accountEntry("2", "B", "y"), last});
    auto dialog = makeDialog();
    QCOMPARE(loginItems(*dialog), (QStringList{"1", "", "2", "3"}));
    QCOMPARE(loginBox(*dialog)->currentIndex(), 0);
    // The current item stays at index 0, while the edit text shows the last entry, 3.
    QCOMPARE(loginBox(*dialog)->currentText(), QString("3"));
    // "inv" comes from the vault entry for 3 on A, not from the JSON fields.
    QCOMPARE(dialog->password(), QString("inv"));

    // The first directory reply selects the account's own server.
    refill(*dialog, {"B=10.0.0.6", "A=10.0.0.5"});
    QCOMPARE(dialog->serverName(), QString("A"));
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->onOk();
    QCOMPARE(accepted.count(), 1);
}

void TestLoginDialog::lastAccountWithoutSavedPasswordChangesNothing()
{
    writeLoginFile("A", "1", "1;;ws://10.0.0.5:9001");
    QVERIFY(VaultCalls::write(*m_vault, 1, "A", "pw1").ok());
    AccountList().write({accountEntry("1", "A", "ws://10.0.0.5:9001"), accountEntry("2", "A", "ws://10.0.0.5:9001")});
    auto dialog = makeDialog();
    // Entry 2 has no saved password and no login folder, so login 1 stays shown.
    QCOMPARE(loginBox(*dialog)->currentText(), QString("1"));
    // Built with no server listed: the first login's password waits for
    // its server.
    QCOMPARE(dialog->password(), QString());
    QCOMPARE(dialog->serverAddress(), QString("ws://10.0.0.5:9001"));

    // It appears once the directory's reply brings that server.
    refill(*dialog, {"B=10.0.0.6", "A=10.0.0.5"});
    QCOMPARE(dialog->serverName(), QString("A"));
    QCOMPARE(dialog->password(), QString("pw1"));
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->onOk();
    QCOMPARE(accepted.count(), 1);
}

void TestLoginDialog::accountListThatIsNoArrayGivesNoLogins()
{
    // The file holds an object, not an array, so no login items are made.
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountsFile(), "{\"account\": \"1\"}"));
    auto dialog = makeDialog();
    QCOMPARE(loginBox(*dialog)->count(), 0);
}

void TestLoginDialog::removeAccount()
{
    writeLoginFile("A", "5001", "5001;;ws://10.0.0.5:9001");
    writeLoginFile("B", "5001", "5001;;ws://10.0.0.6:9001");
    QVERIFY(WorkspaceFiles::forAccount("A", 5001).writeSymbols({"EURUSD"}));
    QVERIFY(VaultCalls::write(*m_vault, 5001, "A", "pwA").ok());
    QVERIFY(VaultCalls::write(*m_vault, 5001, "B", "pwB").ok());
    AccountList().write({accountEntry("5001", "A", "u"), accountEntry("5001", "B", "v"), accountEntry("7", "A", "w")});
    auto dialog = makeDialog();
    QCOMPARE(loginItems(*dialog), (QStringList{"5001", "5001", "7"}));

    // The same login on B and the other A entry must survive the removal.
    QVERIFY(dialog->removeAccount("A", 5001));
    QVERIFY(!QFile::exists(AccountPaths::accountFolder("A", 5001)));
    QVERIFY(QFile::exists(AccountPaths::accountFolder("B", 5001) + "/login"));
    const QJsonArray entries = AccountList().entries();
    QCOMPARE(entries.size(), 2);
    // Only the A/5001 entry is removed from the account list, so the B entry moves to the front
    // and 7 on A remains.
    QCOMPARE(entries.at(0).toObject().value("server_name").toString(), QString("B"));
    // The last item with that text goes, whichever entry it came from.
    QCOMPARE(loginItems(*dialog), (QStringList{"5001", "7"}));
    QCOMPARE(dialog->savedAccounts().size(), 1);
    QCOMPARE(dialog->savedAccounts().first().serverName, QString("B"));
    // The vault entry for the removed account is deleted; B's password for the same login is
    // untouched.
    QCOMPARE(VaultCalls::read(*m_vault, 5001, "A").status, PasswordVault::Status::NotFound);
    QCOMPARE(VaultCalls::read(*m_vault, 5001, "B").password, QString("pwB"));
}

void TestLoginDialog::removeUnknownAccountChangesNothing()
{
    writeLoginFile("A", "1", "1;;x");
    AccountList().write({accountEntry("2", "A", "u")});
    const QByteArray before = TestHelpers::readFileBytes(AccountPaths::accountsFile());
    auto dialog = makeDialog();
    // An account-list entry alone is not enough: without a login folder, removal returns false.
    QVERIFY(!dialog->removeAccount("A", 2)); // listed, but no folder
    // Server names are compared exactly, so "a" does not match folder "A".
    QVERIFY(!dialog->removeAccount("a", 1)); // names are exact
    QCOMPARE(TestHelpers::readFileBytes(AccountPaths::accountsFile()), before);
    QCOMPARE(loginItems(*dialog), QStringList{"2"});
    QVERIFY(QFile::exists(AccountPaths::accountFolder("A", 1)));
}

void TestLoginDialog::removeStaysInsideConfigWithHostileServerName()
{
    const QString hostile = "../../victim";
    // Where the name would lead if it were used as a path.
    const QString naive = QDir::cleanPath(AccountPaths::configDir() + "/" + hostile + "/5");
    QVERIFY(!naive.startsWith(AccountPaths::configDir()));
    QVERIFY(TestHelpers::writeFileBytes(naive + "/login", "5;;keep"));

    // WorkspaceFiles maps the name to a folder inside config, which is why the scan then reports
    // it under the name given.
    QVERIFY(WorkspaceFiles::forAccount(hostile, 5).writeLogin(5, "ws://h:9001"));
    auto dialog = makeDialog();
    QCOMPARE(dialog->savedAccounts().size(), 1);
    QCOMPARE(dialog->savedAccounts().first().serverName, hostile);
    QVERIFY(dialog->removeAccount(hostile, 5));
    QVERIFY(!QFile::exists(AccountPaths::accountFolder(hostile, 5)));
    // Only the mapped folder inside config was removed; the login file at the resolved path
    // outside still exists.
    QVERIFY(QFile::exists(naive + "/login"));
    // Deletes the folder the test made outside config, which init does not clean.
    QDir(QFileInfo(naive).path()).removeRecursively();
}

void TestLoginDialog::removeNeverFollowsALinkOutOfConfig()
{
    const QString outside = QDir::currentPath() + "/outside/account";
    QVERIFY(TestHelpers::writeFileBytes(outside + "/login", "77;;ws://h:9001"));
    QVERIFY(QDir().mkpath(AccountPaths::configDir() + "/Live"));
    // The account folder is a link to a folder outside config, and the scan still lists it.
    QVERIFY(QFile::link(outside, AccountPaths::accountFolder("Live", 77)));

    auto dialog = makeDialog();
    QCOMPARE(dialog->savedAccounts().size(), 1);
    QVERIFY(dialog->removeAccount("Live", 77));
    QVERIFY(QFile::exists(outside + "/login"));
    // Removal deletes the link itself, and the outside login file stays in place.
    QVERIFY(!QFileInfo(AccountPaths::accountFolder("Live", 77)).isSymLink());
    QVERIFY(dialog->savedAccounts().isEmpty());
}

void TestLoginDialog::shownSymbolsFollowTheShownAccount()
{
    auto dialog = makeDialog();
    // With no login and no server there is no account folder, so saving does nothing.
    QVERIFY(dialog->accountConfigDir().isNull());
    dialog->saveShownSymbols({"EURUSD"});
    // Saving with no account folder does not create the config folder.
    QVERIFY(!QFile::exists(AccountPaths::configDir()));
    QVERIFY(dialog->loadShownSymbols().isEmpty());

    fillServers(*dialog, {"Live=1.1.1.1", "Demo=2.2.2.2"});
    dialog->setLogin(5001);
    // The folder follows the current server name and the login.
    QCOMPARE(dialog->accountConfigDir(), AccountPaths::accountFolder("Live", 5001));
    dialog->saveShownSymbols({"EURUSD", "XAUUSD"});
    QCOMPARE(dialog->loadShownSymbols(), (QStringList{"EURUSD", "XAUUSD"}));
    dialog->setServerName("Demo");
    // Each server keeps its own list, so Demo starts empty.
    QVERIFY(dialog->loadShownSymbols().isEmpty());
    dialog->saveShownSymbols({});
    // An empty list is still written as a file rather than skipped.
    QVERIFY(QFile::exists(AccountPaths::accountFolder("Demo", 5001) + "/shown_symbols.json"));
    QVERIFY(dialog->loadShownSymbols().isEmpty());
    dialog->setServerName("Live");
    // Switching back reads Live's file, which saving on Demo left unchanged.
    QCOMPARE(dialog->loadShownSymbols(), (QStringList{"EURUSD", "XAUUSD"}));
}

void TestLoginDialog::fixedSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("size");
    // Width 1920 is still the small size; only widths above it get the larger one.
    QTest::newRow("1920") << 1920 << QSize(500, 300);
    // One pixel wider than 1920 switches to 600x500.
    QTest::newRow("1921") << 1921 << QSize(600, 500);
    QTest::newRow("small") << 1024 << QSize(500, 300);
}

void TestLoginDialog::fixedSize()
{
    QFETCH(int, width);
    QTEST(LoginDialog::fixedSizeForScreenWidth(width), "size");
}

// QTEST_MAIN supplies main and the application object. The moc include is needed because a
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
