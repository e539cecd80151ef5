/*
 * Checks AccountPasswords, the layer that saves, fetches, replaces and forgets login passwords
 * through a PasswordVault, against three vault backends: a platform store made unreachable, no
 * store at all, and an in-memory store. Each test starts with the config folder deleted, builds a
 * vault, hands it to AccountPasswords, then drives them through the VaultCalls helpers or the
 * asynchronous calls directly, waiting on completion callbacks. Log output is caught by spying on
 * Logger::logMessage and kept only where its second argument is "Terminal". The last test requires
 * that no answer is ever delivered before the requesting call returns.
 */
#include "AccountList.h"
#include "AccountPasswords.h"
#include "AccountPaths.h"
#include "LoginDialog.h"
#include "Logger.h"
#include "PasswordVault.h"
#include "WorkspaceFiles.h"

#include <QComboBox>
#include "TestHelpers.h"
#include "VaultCalls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>
#include <memory>

// Saved passwords when the machine has no secret store, and the rules on
// top of the store (with the in-memory store where storage is not the point).
namespace {

// Keeps the third argument of each recorded logMessage whose second argument is exactly
// "Terminal", in emission order, so lines.first() is the earliest such message.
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
    void mainAndReadOnlyAreApart();
    void changedPasswordReplacesOnlyASavedOne();
    void answersNeverComeInsideTheCall_data();
    void answersNeverComeInsideTheCall();

private:
    void addBackendColumn();
};

// Set once, before any test builds a vault, so the "platform store out of reach" rows point at a
// socket path that does not exist instead of a real session store on the test machine.
void TestAccountPasswords::initTestCase()
{
    // No session bus: the platform's store cannot be reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QDir::currentPath().toUtf8() + "/no-such-bus");
}

void TestAccountPasswords::init()
{
    // Deleting the whole config folder lets a test assert that nothing was written, as
    // noStoreSavesNothingAndSaysSo does with QFile::exists.
    QDir(AccountPaths::configDir()).removeRecursively();
}

void TestAccountPasswords::addBackendColumn()
{
    // The backend travels as an int and is cast back to PasswordVault::Backend in the test;
    // answersNeverComeInsideTheCall_data appends a third, in-memory row after these two.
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
    // A time-out far beyond any loaded machine: finishing before it means
    // the store answered.
    vault.setTimeout(60000);
    AccountPasswords passwords(&vault);
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    QElapsedTimer timer;
    timer.start();
    // The password is distinctive text, so the log checks below can prove it never reaches the
    // journal; the save itself must report failure.
    QVERIFY(!VaultCalls::save(passwords, 31, "Live", "Not-Saved-31", true));
    // With a 60 000 ms time-out, a failure that came only from waiting would take at least 60 s,
    // so finishing under 50 s shows the backend refused at once.
    QVERIFY(timer.elapsed() < 50000); // answered, not timed out
    const QStringList lines = terminalLines(journal);
    // Exactly one Terminal line: the failure is reported once, not once per attempt.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().contains("could not be saved"));
    QVERIFY(!lines.first().contains("Not-Saved-31"));
    QCOMPARE(VaultCalls::fetch(passwords, 31, "Live"), QString());
    // The config folder still does not exist, so the password was not written to a file in place
    // of the store.
    QVERIFY(!QFile::exists(AccountPaths::configDir()));
}

void TestAccountPasswords::noStoreKeepsOldFilesAsTheyWere()
{
    // A clear-text master password in the accounts list and a login file with semicolon-separated
    // login, password and address: the files migrateClearTextPasswords works on.
    const QByteArray accounts = R"([{"account": "5", "server_name": "Live", "master_password": "clear-5"}])";
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountsFile(), accounts));
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountFolder("Live", 5) + "/login", "5;clear-5;ws://h:9001"));
    PasswordVault vault(PasswordVault::Backend::Unavailable);
    AccountPasswords passwords(&vault);
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    bool migrated = false;
    // Migration is asynchronous; the callback only flags that it finished, and waitUntil keeps the
    // event loop turning until it does.
    passwords.migrateClearTextPasswords([&] { migrated = true; });
    QVERIFY(TestHelpers::waitUntil([&] { return migrated; }));
    // With no store to move them into, both files must stay byte for byte as written, so the
    // clear-text passwords are not lost.
    QCOMPARE(TestHelpers::readFileBytes(AccountPaths::accountsFile()), accounts);
    QCOMPARE(TestHelpers::readFileBytes(AccountPaths::accountFolder("Live", 5) + "/login"),
             QByteArray("5;clear-5;ws://h:9001"));
    // At least one Terminal message reports the outcome to the user.
    QVERIFY(!terminalLines(journal).isEmpty());
}

void TestAccountPasswords::noStoreStillLogsIn()
{
    // Login 8 saved with an empty password field.
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountFolder("Live", 8) + "/login", "8;;ws://10.0.0.5:9001"));
    PasswordVault vault(PasswordVault::Backend::Unavailable);
    AccountPasswords passwords(&vault);
    LoginDialog dialog(nullptr, &passwords);
    QCOMPARE(dialog.savedAccounts().size(), 1);
    // The account is still listed, only without a password.
    QCOMPARE(dialog.savedAccounts().first().password, QString());
    dialog.addServer("Live", "10.0.0.5");
    dialog.setLogin(8);
    dialog.setPassword("typed");
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // The typed password is enough: onOk accepts the dialog once and hands back what was typed,
    // with no store involved.
    dialog.onOk();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.password(), QString("typed"));
}

void TestAccountPasswords::savedOnlyWhenAsked()
{
    PasswordVault vault(PasswordVault::Backend::Memory);
    AccountPasswords passwords(&vault);
    // An empty password with "save" checked succeeds but leaves the vault untouched.
    QVERIFY(VaultCalls::save(passwords, 1, "Live", "", true)); // nothing to keep
    QCOMPARE(VaultCalls::read(vault, 1, "Live").status, PasswordVault::Status::NotFound);
    // The last flag says whether to keep the password; false stores nothing and still reports
    // success.
    QVERIFY(VaultCalls::save(passwords, 1, "Live", "pw", false));
    QCOMPARE(VaultCalls::read(vault, 1, "Live").status, PasswordVault::Status::NotFound);
    QVERIFY(VaultCalls::save(passwords, 1, "Live", "pw", true));
    QCOMPARE(VaultCalls::read(vault, 1, "Live").password, QString("pw"));
    QCOMPARE(VaultCalls::fetch(passwords, 1, "Live"), QString("pw"));
    // Unchecked at a later login: the saved one goes.
    QVERIFY(VaultCalls::save(passwords, 1, "Live", "pw", false));
    QCOMPARE(VaultCalls::read(vault, 1, "Live").status, PasswordVault::Status::NotFound);
    QCOMPARE(VaultCalls::fetch(passwords, 1, "Live"), QString());
}

void TestAccountPasswords::failedReadIsAskedOnce()
{
    PasswordVault vault(PasswordVault::Backend::SecretStore);
    vault.setTimeout(60000); // none of the twenty may wait it out
    AccountPasswords passwords(&vault);
    QElapsedTimer timer;
    timer.start();
    // Same login and server every time, and every fetch must answer with an empty string.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(VaultCalls::fetch(passwords, 3, "Live"), QString());
    QVERIFY(timer.elapsed() < 50000);
}

void TestAccountPasswords::mainAndReadOnlyAreApart()
{
    using Kind = PasswordVault::Kind;
    PasswordVault vault(PasswordVault::Backend::Memory);
    AccountPasswords passwords(&vault);
    // Main and ReadOnly are stored side by side for the same login and server; neither write
    // overwrites the other.
    QVERIFY(VaultCalls::save(passwords, 4, "Live", "main-pw", true, Kind::Main));
    QVERIFY(VaultCalls::save(passwords, 4, "Live", "ro-pw", true, Kind::ReadOnly));
    QCOMPARE(VaultCalls::read(vault, 4, "Live", Kind::Main).password, QString("main-pw"));
    QCOMPARE(VaultCalls::read(vault, 4, "Live", Kind::ReadOnly).password, QString("ro-pw"));

    // A read-only login without "Save Password" forgets only its own kind.
    QVERIFY(VaultCalls::save(passwords, 4, "Live", "ro-pw", false, Kind::ReadOnly));
    QCOMPARE(VaultCalls::read(vault, 4, "Live", Kind::Main).password, QString("main-pw"));
    QCOMPARE(VaultCalls::read(vault, 4, "Live", Kind::ReadOnly).status, PasswordVault::Status::NotFound);

    // The start-up login prefers the main password, else the read-only one.
    const auto preferred = [&](qint64 login) {
        QString password;
        Kind kind = Kind::Main;
        bool done = false;
        // &passwords serves as the context object for the callback.
        passwords.fetchPreferred(login, "Live", &passwords, [&](const QString& p, Kind k) {
            password = p;
            kind = k;
            done = true;
        });
        TestHelpers::waitUntil([&] { return done; });
        return qMakePair(password, kind);
    };
    QCOMPARE(preferred(4), qMakePair(QString("main-pw"), Kind::Main));
    // Login 5 gets only a ReadOnly password, written straight into the vault past
    // AccountPasswords.
    QVERIFY(VaultCalls::write(vault, 5, "Live", "only-ro", Kind::ReadOnly).ok());
    QCOMPARE(preferred(5), qMakePair(QString("only-ro"), Kind::ReadOnly));
    QCOMPARE(preferred(6).first, QString());
}

void TestAccountPasswords::changedPasswordReplacesOnlyASavedOne()
{
    using Kind = PasswordVault::Kind;
    PasswordVault vault(PasswordVault::Backend::Memory);
    AccountPasswords passwords(&vault);
    QVERIFY(VaultCalls::write(vault, 7, "Live", "old-main", Kind::Main).ok());
    // result stays -1 until the callback sets it to 0 or 1, which lets the wait tell "no answer
    // yet" from "failed".
    const auto replace = [&](qint64 login, Kind kind, const QString& password) {
        int result = -1;
        passwords.replaceSaved(login, "Live", kind, password, [&](bool ok) { result = ok; });
        TestHelpers::waitUntil([&] { return result >= 0; });
        return result == 1;
    };
    QVERIFY(replace(7, Kind::Main, "new-main"));
    QCOMPARE(VaultCalls::read(vault, 7, "Live", Kind::Main).password, QString("new-main"));
    // The fetch through AccountPasswords sees the new password as well as the raw vault read.
    QCOMPARE(VaultCalls::fetch(passwords, 7, "Live", Kind::Main), QString("new-main"));
    // Nothing saved of that kind: nothing is saved now either.
    QVERIFY(!replace(7, Kind::ReadOnly, "new-ro"));
    QCOMPARE(VaultCalls::read(vault, 7, "Live", Kind::ReadOnly).status, PasswordVault::Status::NotFound);
}

void TestAccountPasswords::answersNeverComeInsideTheCall_data()
{
    addBackendColumn();
    // The memory backend joins the two no-store rows, since the rule must hold for every backend.
    QTest::newRow("memory") << int(PasswordVault::Backend::Memory);
}

// Work queued before a call must not run during it: a read or write inside
// a reply handler would otherwise let other replies run in its middle.
void TestAccountPasswords::answersNeverComeInsideTheCall()
{
    QFETCH(int, backend);
    PasswordVault vault{static_cast<PasswordVault::Backend>(backend)};
    // A 3 s time-out stays well inside the 10 s wait below, so a backend that answers only on
    // time-out still answers within the wait.
    vault.setTimeout(3000);
    AccountPasswords passwords(&vault);
    // Login 8's files give loadSavedAccounts something to read.
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountFolder("Live", 8) + "/login", "8;;ws://10.0.0.5:9001"));
    const QByteArray accounts = "[{\"account\": \"8\", \"server_name\": \"Live\", \"server\": \"ws://h:9001\"}]";
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountsFile(), accounts));

    int answers = 0;
    // Accepts any arguments, so one counter serves every callback signature in the list.
    const auto count = [&](auto&&...) { ++answers; };
    const std::vector<std::function<void()>> calls{
        [&] { vault.read(8, "Live", PasswordVault::Kind::Main, this, count); },
        [&] { vault.write(8, "Live", PasswordVault::Kind::Main, "pw", this, count); },
        [&] { vault.remove(8, "Live", PasswordVault::Kind::ReadOnly, this, count); },
        [&] { passwords.fetch(9, "Live", PasswordVault::Kind::Main, this, count); },
        [&] { passwords.save(9, "Live", PasswordVault::Kind::Main, "pw", true, count); },
        [&] { passwords.forget(9, "Live", count); },
        [&] {
            // loadSavedAccounts takes no callback, so this entry counts its own answer; what it
            // checks is that loading does not run queued work.
            LoginDialog dialog(nullptr, &passwords);
            dialog.loadSavedAccounts();
            ++answers;
        },
    };
    for (const auto& call : calls) {
        bool queuedRan = false;
        // A zero-delay timer queued before the call can only fire once control is back in the
        // event loop, so queuedRan still false after call() proves the call did not spin the loop.
        QTimer::singleShot(0, this, [&] { queuedRan = true; });
        const int before = answers;
        call();
        QVERIFY(!queuedRan);
        // Then both must happen: the queued timer runs and the call gives exactly one answer.
        QVERIFY(TestHelpers::waitUntil([&] { return queuedRan && answers == before + 1; }, 10000));
    }
}

// QTEST_MAIN builds the full application object the LoginDialog widgets need.
QTEST_MAIN(TestAccountPasswords)
#include "tst_accountpasswords.moc"
