#include "AccountList.h"
#include "AccountPasswords.h"
#include "AccountPaths.h"
#include "AppConstants.h"
#include "LoginDialog.h"
#include "Logger.h"
#include "PasswordVault.h"
#include "WorkspaceFiles.h"
#include "TestHelpers.h"
#include "VaultCalls.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Runs against a real Secret Service (a private gnome-keyring, set up by
// tests/run-with-keyring.sh).
namespace {

// Every file below `root` that holds `text`, as UTF-8 or local 8-bit.
QStringList filesHolding(const QString& root, const QString& text)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray content = file.readAll();
            if (content.contains(text.toUtf8()) || content.contains(text.toLocal8Bit()))
                found << file.fileName();
        }
    }
    return found;
}

QString productFolder()
{
    return QFileInfo(AccountPaths::configDir()).path();
}

} // namespace

class TestPasswordVaultSecret : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void storedInTheSecretStore_data();
    void storedInTheSecretStore();
    void accountsAndServersAreApart();
    void removeForgets();
    void uncheckedSaveRemovesTheSavedPassword();
    void clearTextPasswordsMoveIntoTheStore();
    void passwordsNeverInAnyFile();
    void mainAndReadOnlyKeptApart();
    void preselectedPasswordAppearsWithItsServer();
    void answersComeFromTheEventLoop();
};

void TestPasswordVaultSecret::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "run through tests/run-with-keyring.sh");
    PasswordVault vault;
    const PasswordVault::Result probe = VaultCalls::write(vault, 1, "probe", "x");
    QVERIFY2(probe.ok(), qPrintable(probe.error));
    QVERIFY(VaultCalls::remove(vault, 1, "probe").ok());
}

void TestPasswordVaultSecret::init()
{
    QDir(productFolder()).removeRecursively();
}

void TestPasswordVaultSecret::storedInTheSecretStore_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "Passw0rd";
    QTest::newRow("field separators") << "a;b;c";
    QTest::newRow("non-latin") << QString::fromUtf8("şifre-密码-✓");
    QTest::newRow("blank inside") << " lead and trail ";
}

void TestPasswordVaultSecret::storedInTheSecretStore()
{
    QFETCH(QString, password);
    {
        PasswordVault writer;
        QVERIFY(VaultCalls::write(writer, 5001, "Live", password).ok());
    }
    // Another object (as a later start would) finds it in the store.
    PasswordVault reader;
    const PasswordVault::Result read = VaultCalls::read(reader, 5001, "Live");
    QCOMPARE(read.status, PasswordVault::Status::Ok);
    QCOMPARE(read.password, password);
    QVERIFY(filesHolding(productFolder(), password).isEmpty());
}

void TestPasswordVaultSecret::accountsAndServersAreApart()
{
    PasswordVault vault;
    QVERIFY(VaultCalls::write(vault, 5001, "A", "pwA").ok());
    QVERIFY(VaultCalls::write(vault, 5001, "B", "pwB").ok());
    QVERIFY(VaultCalls::write(vault, 5002, "A", "pw2").ok());
    QCOMPARE(VaultCalls::read(vault, 5001, "A").password, QString("pwA"));
    QCOMPARE(VaultCalls::read(vault, 5001, "B").password, QString("pwB"));
    QCOMPARE(VaultCalls::read(vault, 5002, "A").password, QString("pw2"));
    QCOMPARE(VaultCalls::read(vault, 5001, "a").status, PasswordVault::Status::NotFound);
}

void TestPasswordVaultSecret::removeForgets()
{
    PasswordVault vault;
    QVERIFY(VaultCalls::write(vault, 7, "Live", "gone-soon").ok());
    QVERIFY(VaultCalls::remove(vault, 7, "Live").ok());
    QCOMPARE(VaultCalls::read(vault, 7, "Live").status, PasswordVault::Status::NotFound);
    QVERIFY(VaultCalls::remove(vault, 7, "Live").ok()); // nothing left: still fine
}

void TestPasswordVaultSecret::uncheckedSaveRemovesTheSavedPassword()
{
    PasswordVault vault;
    AccountPasswords passwords(&vault);
    PasswordVault other;
    QVERIFY(VaultCalls::save(passwords, 9, "Live", "keep-me", true));
    QCOMPARE(VaultCalls::read(other, 9, "Live").password, QString("keep-me"));
    QVERIFY(VaultCalls::save(passwords, 9, "Live", "keep-me", false));
    QCOMPARE(VaultCalls::read(other, 9, "Live").status, PasswordVault::Status::NotFound);
    QCOMPARE(VaultCalls::fetch(passwords, 9, "Live"), QString());
}

void TestPasswordVaultSecret::clearTextPasswordsMoveIntoTheStore()
{
    const QByteArray older = R"([
        {"account": "11", "server_name": "A", "server": "ws://10.0.0.5:9001", "master_password": "old-Master-11", "status": "online"},
        {"account": "12", "server_name": "B", "server": "ws://10.0.0.6:9001", "master_password": "", "investor_password": "old-Investor-12", "status": "offline"}
    ])";
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountsFile(), older));
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountFolder("A", 11) + "/login",
                                        "11;newer-Login-11;ws://10.0.0.5:9001"));
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountFolder("B", 12) + "/login", "12;;ws://10.0.0.6:9001"));

    LoginDialog dialog(nullptr);
    QVERIFY(TestHelpers::waitUntil(
        [&] {
            return filesHolding(productFolder(), "old-").isEmpty() && filesHolding(productFolder(), "newer-").isEmpty()
                   && dialog.passwords()->isIdle();
        },
        20000));

    QVERIFY(filesHolding(productFolder(), "old-").isEmpty());
    QVERIFY(filesHolding(productFolder(), "newer-").isEmpty());
    PasswordVault store;
    QCOMPARE(VaultCalls::read(store, 11, "A").password, QString("newer-Login-11"));
    // Each kept under its own kind.
    QCOMPARE(VaultCalls::read(store, 12, "B", PasswordVault::Kind::ReadOnly).password, QString("old-Investor-12"));
    QCOMPARE(VaultCalls::read(store, 12, "B").status, PasswordVault::Status::NotFound);

    // The files keep their shape, with the passwords blanked.
    const QJsonArray entries = AccountList().entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).toObject().value("master_password"), QJsonValue(""));
    QCOMPARE(entries.at(1).toObject().value("investor_password"), QJsonValue(""));
    QCOMPARE(entries.at(1).toObject().value("status"), QJsonValue("offline"));
    const WorkspaceFiles::LoginFile login = WorkspaceFiles::forAccount("A", 11).readLogin();
    QCOMPARE(login.serverAddress, QString("ws://10.0.0.5:9001"));

    // The dialog offers them from the store.
    QCOMPARE(dialog.savedAccounts().size(), 2);
    QVERIFY(TestHelpers::waitUntil([&] { return !dialog.savedAccounts().at(1).password.isEmpty(); }));
    QCOMPARE(dialog.savedAccounts().at(0).password, QString("newer-Login-11"));
    QCOMPARE(dialog.savedAccounts().at(1).password, QString("old-Investor-12"));
}

void TestPasswordVaultSecret::passwordsNeverInAnyFile()
{
    const QString secret = "Never-In-A-File-42";
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    {
        // What a login with "Save Password" checked leaves behind.
        LoginDialog dialog(nullptr);
        dialog.addServer("Live", "10.0.0.5");
        dialog.setLogin(4242);
        dialog.setPassword(secret);
        QVERIFY(VaultCalls::save(*dialog.passwords(), 4242, "Live", secret, dialog.isSavePasswordChecked()));
        QJsonObject entry{{"account", "4242"}, {"server", "ws://10.0.0.5:9001"}, {"server_name", "Live"},
                          {"name", "Holder"},  {"master_password", secret},      {"status", "online"}};
        QVERIFY(AccountList().mergeEntry(entry, false));
        QVERIFY(AccountList().markOnline(4242, "Live"));
        const WorkspaceFiles files = WorkspaceFiles::forAccount("Live", 4242);
        QVERIFY(files.writeLogin(4242, "ws://10.0.0.5:9001"));
        QVERIFY(files.writeSymbols({"EURUSD"}));
        dialog.saveShownSymbols({"EURUSD"});
    }
    Logger::instance()->shutdown();
    QVERIFY(filesHolding(productFolder(), secret).isEmpty());
    QVERIFY(filesHolding(QDir::currentPath(), secret).isEmpty());
    for (const QList<QVariant>& line : qAsConst(journal))
        QVERIFY(!line.at(2).toString().contains(secret));

    // A new start finds the account with its password.
    LoginDialog again(nullptr);
    QCOMPARE(again.savedAccounts().size(), 1);
    QVERIFY(TestHelpers::waitUntil([&] { return again.passwords()->isIdle(); }, 20000));
    QCOMPARE(again.savedAccounts().first().password, secret);
    again.addServer("Live", "10.0.0.5");
    QCOMPARE(again.password(), secret);
    QSignalSpy accepted(&again, &QDialog::accepted);
    again.onOk();
    QCOMPARE(accepted.count(), 1);
}

void TestPasswordVaultSecret::mainAndReadOnlyKeptApart()
{
    using Kind = PasswordVault::Kind;
    {
        PasswordVault vault;
        AccountPasswords passwords(&vault);
        QVERIFY(VaultCalls::save(passwords, 21, "Live", "main-21", true, Kind::Main));
        QVERIFY(VaultCalls::save(passwords, 21, "Live", "ro-21", true, Kind::ReadOnly));
        // A read-only login with "Save Password" unticked.
        QVERIFY(VaultCalls::save(passwords, 21, "Live", "ro-21", false, Kind::ReadOnly));
        QVERIFY(VaultCalls::save(passwords, 22, "Live", "ro-22", true, Kind::ReadOnly));
    }
    // A later start still has the main password, and prefers it.
    PasswordVault vault;
    QCOMPARE(VaultCalls::read(vault, 21, "Live", Kind::Main).password, QString("main-21"));
    QCOMPARE(VaultCalls::read(vault, 21, "Live", Kind::ReadOnly).status, PasswordVault::Status::NotFound);
    QCOMPARE(VaultCalls::read(vault, 22, "Live", Kind::ReadOnly).password, QString("ro-22"));
    QCOMPARE(VaultCalls::read(vault, 22, "Live", Kind::Main).status, PasswordVault::Status::NotFound);
}

void TestPasswordVaultSecret::preselectedPasswordAppearsWithItsServer()
{
    PasswordVault vault;
    QVERIFY(VaultCalls::write(vault, 31, "A", "pw-31").ok());
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountFolder("A", 31) + "/login", "31;;ws://10.0.0.5:9001"));
    const QByteArray accounts = R"([{"account": "31", "server_name": "A", "server": "ws://10.0.0.5:9001"},
                                    {"account": "32", "server_name": "A", "server": "ws://10.0.0.5:9001"}])";
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountsFile(), accounts));

    LoginDialog dialog(nullptr);
    QVERIFY(TestHelpers::waitUntil([&] { return dialog.passwords()->isIdle(); }, 20000));
    QCOMPARE(dialog.login(), qint64(31));
    QCOMPARE(dialog.password(), QString()); // no server listed yet

    // The directory's reply, as the main window applies it.
    const QString name = dialog.serverName();
    const QString address = dialog.serverAddress();
    dialog.clearServers();
    dialog.addServer("B", "10.0.0.6");
    dialog.addServer("A", "10.0.0.5");
    dialog.selectServer(name, address);
    QCOMPARE(dialog.serverName(), QString("A"));
    QCOMPARE(dialog.password(), QString("pw-31"));
}

// Queued work must not run inside a store call: a call from a reply
// handler would otherwise let other replies run in its middle.
void TestPasswordVaultSecret::answersComeFromTheEventLoop()
{
    PasswordVault vault;
    AccountPasswords passwords(&vault);
    bool queuedRan = false;
    bool answered = false;
    QTimer::singleShot(0, this, [&] { queuedRan = true; });
    vault.write(41, "Live", PasswordVault::Kind::Main, "pw", this,
                [&](const PasswordVault::Result&) { answered = true; });
    passwords.fetch(41, "Live", PasswordVault::Kind::ReadOnly, this, [](const QString&) {});
    LoginDialog dialog(nullptr, &passwords);
    dialog.loadSavedAccounts();
    QVERIFY(!queuedRan);
    QVERIFY(!answered);
    QVERIFY(TestHelpers::waitUntil([&] { return answered && passwords.isIdle(); }, 20000));
}

QTEST_MAIN(TestPasswordVaultSecret)
#include "tst_passwordvault_secret.moc"
