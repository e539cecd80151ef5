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
};

void TestPasswordVaultSecret::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
             "run through tests/run-with-keyring.sh");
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
    QVERIFY(VaultCalls::save(passwords, 9, "Live", "keep-me", true));
    QCOMPARE(VaultCalls::read(PasswordVault(), 9, "Live").password, QString("keep-me"));
    QVERIFY(VaultCalls::save(passwords, 9, "Live", "keep-me", false));
    QCOMPARE(VaultCalls::read(PasswordVault(), 9, "Live").status, PasswordVault::Status::NotFound);
    QCOMPARE(VaultCalls::fetch(passwords, 9, "Live"), QString());
}

void TestPasswordVaultSecret::clearTextPasswordsMoveIntoTheStore()
{
    const QByteArray older = R"([
        {"account": "11", "server_name": "A", "server": "ws://10.0.0.5:9001", "master_password": "old-Master-11", "status": "online"},
        {"account": "12", "server_name": "B", "server": "ws://10.0.0.6:9001", "master_password": "", "investor_password": "old-Investor-12", "status": "offline"}
    ])";
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountsFile(), older));
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountFolder("A", 11) + "/login", "11;newer-Login-11;ws://10.0.0.5:9001"));
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountFolder("B", 12) + "/login", "12;;ws://10.0.0.6:9001"));

    LoginDialog dialog(nullptr);

    QVERIFY(filesHolding(productFolder(), "old-").isEmpty());
    QVERIFY(filesHolding(productFolder(), "newer-").isEmpty());
    PasswordVault store;
    QCOMPARE(VaultCalls::read(store, 11, "A").password, QString("newer-Login-11"));
    QCOMPARE(VaultCalls::read(store, 12, "B").password, QString("old-Investor-12"));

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
        QVERIFY(dialog.passwords()->save(4242, "Live", secret, dialog.isSavePasswordChecked()));
        QJsonObject entry{{"account", "4242"}, {"server", "ws://10.0.0.5:9001"}, {"server_name", "Live"},
                          {"name", "Holder"}, {"master_password", secret}, {"status", "online"}};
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
    QCOMPARE(again.savedAccounts().first().password, secret);
    again.addServer("Live", "10.0.0.5");
    QCOMPARE(again.password(), secret);
    QSignalSpy accepted(&again, &QDialog::accepted);
    again.onOk();
    QCOMPARE(accepted.count(), 1);
}

QTEST_MAIN(TestPasswordVaultSecret)
#include "tst_passwordvault_secret.moc"
