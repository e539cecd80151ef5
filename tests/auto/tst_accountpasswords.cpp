#include "AccountList.h"
#include "AccountPasswords.h"
#include "AccountPaths.h"
#include "LoginDialog.h"
#include "Logger.h"
#include "PasswordVault.h"
#include "WorkspaceFiles.h"

#include <QComboBox>
#include "TestHelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Saved passwords when the machine has no secret store, and the rules on
// top of the store (with the in-memory store where storage is not the point).
namespace {

QStringList terminalLines(const QSignalSpy& journal)
{
    QStringList lines;
    for (const QList<QVariant>& line : journal) {
        if (line.at(1).toString() == "Terminal")
            lines << line.at(2).toString();
    }
    return lines;
}

} // namespace

class TestAccountPasswords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void noStoreSavesNothingAndSaysSo_data();
    void noStoreSavesNothingAndSaysSo();
    void noStoreKeepsOldFilesAsTheyWere();
    void noStoreStillLogsIn();
    void savedOnlyWhenAsked();
    void failedReadIsAskedOnce();

private:
    void addBackendColumn();
};

void TestAccountPasswords::initTestCase()
{
    // No session bus: the platform's store cannot be reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QDir::currentPath().toUtf8() + "/no-such-bus");
}

void TestAccountPasswords::init()
{
    QDir(AccountPaths::configDir()).removeRecursively();
}

void TestAccountPasswords::addBackendColumn()
{
    QTest::addColumn<int>("backend");
    QTest::newRow("platform store out of reach") << int(PasswordVault::Backend::SecretStore);
    QTest::newRow("no store at all") << int(PasswordVault::Backend::Unavailable);
}

void TestAccountPasswords::noStoreSavesNothingAndSaysSo_data()
{
    addBackendColumn();
}

void TestAccountPasswords::noStoreSavesNothingAndSaysSo()
{
    QFETCH(int, backend);
    PasswordVault vault{static_cast<PasswordVault::Backend>(backend)};
    vault.setTimeout(3000);
    AccountPasswords passwords(&vault);
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!passwords.save(31, "Live", "Not-Saved-31", true));
    QVERIFY(timer.elapsed() < 2500); // answered, not timed out
    const QStringList lines = terminalLines(journal);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().contains("could not be saved"));
    QVERIFY(!lines.first().contains("Not-Saved-31"));
    QCOMPARE(passwords.password(31, "Live"), QString());
    QVERIFY(!QFile::exists(AccountPaths::configDir()));
}

void TestAccountPasswords::noStoreKeepsOldFilesAsTheyWere()
{
    const QByteArray accounts = R"([{"account": "5", "server_name": "Live", "master_password": "clear-5"}])";
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountsFile(), accounts));
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountFolder("Live", 5) + "/login", "5;clear-5;ws://h:9001"));
    PasswordVault vault(PasswordVault::Backend::Unavailable);
    AccountPasswords passwords(&vault);
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    passwords.migrateClearTextPasswords();
    QCOMPARE(TestHelpers::readFileBytes(AccountPaths::accountsFile()), accounts);
    QCOMPARE(TestHelpers::readFileBytes(AccountPaths::accountFolder("Live", 5) + "/login"), QByteArray("5;clear-5;ws://h:9001"));
    QVERIFY(!terminalLines(journal).isEmpty());
}

void TestAccountPasswords::noStoreStillLogsIn()
{
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountFolder("Live", 8) + "/login", "8;;ws://10.0.0.5:9001"));
    PasswordVault vault(PasswordVault::Backend::Unavailable);
    AccountPasswords passwords(&vault);
    LoginDialog dialog(nullptr, &passwords);
    QCOMPARE(dialog.savedAccounts().size(), 1);
    QCOMPARE(dialog.savedAccounts().first().password, QString());
    dialog.addServer("Live", "10.0.0.5");
    dialog.setLogin(8);
    dialog.setPassword("typed");
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.onOk();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.password(), QString("typed"));
}

void TestAccountPasswords::savedOnlyWhenAsked()
{
    PasswordVault vault(PasswordVault::Backend::Memory);
    AccountPasswords passwords(&vault);
    QVERIFY(passwords.save(1, "Live", "", true)); // nothing to keep
    QCOMPARE(vault.read(1, "Live").status, PasswordVault::Status::NotFound);
    QVERIFY(passwords.save(1, "Live", "pw", false));
    QCOMPARE(vault.read(1, "Live").status, PasswordVault::Status::NotFound);
    QVERIFY(passwords.save(1, "Live", "pw", true));
    QCOMPARE(vault.read(1, "Live").password, QString("pw"));
    QCOMPARE(passwords.password(1, "Live"), QString("pw"));
    // Unchecked at a later login: the saved one goes.
    QVERIFY(passwords.save(1, "Live", "pw", false));
    QCOMPARE(vault.read(1, "Live").status, PasswordVault::Status::NotFound);
    QCOMPARE(passwords.password(1, "Live"), QString());
}

void TestAccountPasswords::failedReadIsAskedOnce()
{
    PasswordVault vault(PasswordVault::Backend::SecretStore);
    vault.setTimeout(3000);
    AccountPasswords passwords(&vault);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20; ++i)
        QCOMPARE(passwords.password(3, "Live"), QString());
    QVERIFY(timer.elapsed() < 2500);
}

QTEST_MAIN(TestAccountPasswords)
#include "tst_accountpasswords.moc"
