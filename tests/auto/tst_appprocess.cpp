// Runs the real program: a copy of the executable in the test's own folder,
// so its logs and crash logs land there.
#include "PasswordVault.h"
#include "VaultCalls.h"
#include "AccountList.h"
#include "AppConstants.h"
#include "TestHelpers.h"
#include "TradeServerPeer.h"

#include <QDate>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <unistd.h>

using TestHelpers::waitUntil;

namespace {

struct CrashLog
{
    QString kind;
    QString details;
    bool hasTimestamp = false;
    bool wellNamed = false;
};

QList<CrashLog> crashLogs(const QString& folder)
{
    QList<CrashLog> logs;
    const QDir dir(folder + QStringLiteral("/Logs/crash"));
    for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        CrashLog log;
        // Named by the time of writing, then the process id and a counter.
        static const QRegularExpression nameForm(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}-\\d{3}_\\d+_\\d+\\.log$"));
        log.hasTimestamp = false;
        log.wellNamed = nameForm.match(name).hasMatch();
        const QStringList lines = TestHelpers::readTextFile(dir.filePath(name)).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("timestamp=")))
                log.hasTimestamp =
                    QDateTime::fromString(line.mid(10), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).isValid();
            else if (line.startsWith(QLatin1String("kind=")))
                log.kind = line.mid(5);
            else if (line.startsWith(QLatin1String("details=")))
                log.details = line.mid(8);
        }
        logs << log;
    }
    return logs;
}

// A process that still runs: neither gone nor a zombie waiting for its reaper.
bool isRunning(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0 || text.size() < nameEnd + 3)
        return false;
    const char state = text.at(nameEnd + 2);
    return state != 'Z' && state != 'X';
}

// Starts the program as a parent that blocked or ignored signals would:
// both outlast the exec, into the program and every thread it starts.
class ProgramProcess : public QProcess
{
public:
    enum class Signals { AsUsual, Blocked, Ignored };
    void setInheritedSignals(Signals inherited) { m_signals = inherited; }

protected:
    void setupChildProcess() override
    {
        if (m_signals == Signals::Blocked) {
            sigset_t all;
            ::sigfillset(&all);
            ::sigprocmask(SIG_SETMASK, &all, nullptr);
        } else if (m_signals == Signals::Ignored) {
            // SIGCHLD stays: ignoring it would change how children are reaped.
            for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
                if (signalNumber != SIGKILL && signalNumber != SIGSTOP && signalNumber != SIGCHLD)
                    ::signal(signalNumber, SIG_IGN);
            }
        }
    }

private:
    Signals m_signals = Signals::AsUsual;
};

} // namespace

Q_DECLARE_METATYPE(ProgramProcess::Signals)

class TestAppProcess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void terminateStopsCleanly();
    void terminateSavesTheWorkspace();
    void crashSignalsLeaveCrashLogs_data();
    void crashSignalsLeaveCrashLogs();
    void fatalQtMessageKeepsBothLogs();
    void startsWithTheSystemPythonHidden();
    void scriptIgnoringStopAtExitEndsCleanly();
    void killedProgramLeavesNoPing_data();
    void killedProgramLeavesNoPing();

private:
    bool startProgram(const QString& platform = QStringLiteral("offscreen"));
    bool waitUntilStarted();

    QString m_folder;
    ProgramProcess m_program;
    QList<pid_t> m_leftOver; // processes a failed check leaves to cleanup()
};

void TestAppProcess::init()
{
    static int run = 0;
    m_folder = QDir::current().absoluteFilePath(QStringLiteral("run%1").arg(++run));
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(QFile::copy(QStringLiteral(VELMARIX_APP), m_folder + QStringLiteral("/velmarix")));
    QFile(m_folder + QStringLiteral("/velmarix"))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_program.setInheritedSignals(ProgramProcess::Signals::AsUsual);
}

void TestAppProcess::cleanup()
{
    for (const pid_t pid : qAsConst(m_leftOver))
        ::kill(pid, SIGKILL);
    m_leftOver.clear();
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
}

bool TestAppProcess::startProgram(const QString& platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    m_program.setProcessEnvironment(env);
    m_program.setWorkingDirectory(m_folder);
    m_program.start(m_folder + QStringLiteral("/velmarix"), QStringList());
    return m_program.waitForStarted(10000);
}

bool TestAppProcess::waitUntilStarted()
{
    const QString log = m_folder + QStringLiteral("/Logs/")
                        + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    return waitUntil([&] { return TestHelpers::readTextFile(log).contains(QLatin1String("\tTerminal\tStarted")); },
                     20000);
}

void TestAppProcess::terminateStopsCleanly()
{
    QVERIFY(startProgram());
    QVERIFY(waitUntilStarted());
    ::kill(pid_t(m_program.processId()), SIGTERM);
    QVERIFY(m_program.waitForFinished(15000));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QVERIFY(crashLogs(m_folder).isEmpty());
}

void TestAppProcess::terminateSavesTheWorkspace()
{
    // The program logs in by itself to the account marked online...
    TradeServerPeer server;
    QVERIFY(server.listen());
    QVERIFY(AccountList().write(QJsonArray{QJsonObject{{"account", "3003"},
                                                       {"server", server.url()},
                                                       {"server_name", "Local"},
                                                       {"name", "Term"},
                                                       {"status", "online"}}}));
    PasswordVault vault; // the start-up login needs a saved password
    QVERIFY(VaultCalls::write(vault, 3003, "Local", "saved-pw").ok());
    QVERIFY(startProgram());
    QVERIFY(waitUntil([&] { return server.requests().size() >= 2; }, 20000)); // login, then history
    const QString folder = appDataPath + QLatin1Char('/') + productName + QStringLiteral("/config/Local/3003");
    QFile::remove(folder + QStringLiteral("/windowState"));
    QFile::remove(folder + QStringLiteral("/layout"));

    // ...and SIGTERM closes it like the window's close: the workspace is saved.
    ::kill(pid_t(m_program.processId()), SIGTERM);
    QVERIFY(m_program.waitForFinished(15000));
    QCOMPARE(m_program.exitCode(), 0);
    QVERIFY(QFile::exists(folder + QStringLiteral("/windowState")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/layout")));
    QVERIFY(crashLogs(m_folder).isEmpty());
}

void TestAppProcess::crashSignalsLeaveCrashLogs_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGSEGV") << int(SIGSEGV);
    QTest::newRow("SIGABRT") << int(SIGABRT);
    QTest::newRow("SIGFPE") << int(SIGFPE);
}

void TestAppProcess::crashSignalsLeaveCrashLogs()
{
    QFETCH(int, signalNumber);
    QVERIFY(startProgram());
    QVERIFY(waitUntilStarted());
    ::kill(pid_t(m_program.processId()), signalNumber);
    QVERIFY(m_program.waitForFinished(15000));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit); // the handler exits by itself
    QCOMPARE(m_program.exitCode(), 128 + signalNumber);
    const QList<CrashLog> logs = crashLogs(m_folder);
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs.first().kind, QStringLiteral("signal"));
    QCOMPARE(logs.first().details, QStringLiteral("signal=%1").arg(signalNumber));
    QVERIFY(logs.first().hasTimestamp);
    QVERIFY(logs.first().wellNamed);
}

void TestAppProcess::fatalQtMessageKeepsBothLogs()
{
    // An unknown platform plugin makes Qt stop with a fatal message, then abort.
    QVERIFY(startProgram(QStringLiteral("no-such-platform")));
    QVERIFY(m_program.waitForFinished(15000));
    QCOMPARE(m_program.exitCode(), 128 + SIGABRT);
    QStringList kinds;
    QString fatalDetails;
    for (const CrashLog& log : crashLogs(m_folder)) {
        kinds << log.kind;
        if (log.kind == QLatin1String("qt_fatal"))
            fatalDetails = log.details;
    }
    kinds.sort();
    QCOMPARE(kinds, (QStringList{QStringLiteral("qt_fatal"), QStringLiteral("signal")}));
    QVERIFY2(fatalDetails.contains(QLatin1String("platform plugin")), qPrintable(fatalDetails));
}

// The program beside its own python/ folder needs nothing of the system's
// interpreter: with the system library hidden (an empty file bound over it
// in a mount namespace of its own) it starts, maps the folder's library and
// stops cleanly.
void TestAppProcess::startsWithTheSystemPythonHidden()
{
    const QString runtime = QFileInfo(QStringLiteral(VELMARIX_APP)).absolutePath() + QStringLiteral("/python");
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/python")));
    for (const QFileInfo& file : QDir(runtime).entryInfoList(QDir::Files))
        QVERIFY(QFile::copy(file.absoluteFilePath(), m_folder + QStringLiteral("/python/") + file.fileName()));
    const QString systemLibrary = QStringLiteral(VELMARIX_SYSTEM_PYTHON_LIBRARY);
    const QString empty = m_folder + QStringLiteral("/empty");
    QFile emptyFile(empty);
    QVERIFY(emptyFile.open(QIODevice::WriteOnly));
    emptyFile.close();
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        QSKIP("hiding the system library needs root and unshare");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    m_program.setProcessEnvironment(env);
    m_program.setWorkingDirectory(m_folder);
    m_program.start(QStringLiteral("unshare"),
                    {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount --bind \"$1\" \"$2\" && exec \"$3\""), QStringLiteral("sh"), empty,
                     systemLibrary, m_folder + QStringLiteral("/velmarix")});
    QVERIFY(m_program.waitForStarted(10000));
    QVERIFY2(waitUntilStarted(), m_program.readAllStandardError().constData());
    const QString maps = TestHelpers::readTextFile(QStringLiteral("/proc/%1/maps").arg(m_program.processId()));
    QVERIFY2(maps.contains(m_folder + QStringLiteral("/python/libpython")), qPrintable(maps.left(2000)));
    ::kill(pid_t(m_program.processId()), SIGTERM);
    QVERIFY(m_program.waitForFinished(15000));
    QCOMPARE(m_program.exitCode(), 0);
    QVERIFY(crashLogs(m_folder).isEmpty());
}

// A script that swallows every interrupt outlives the shut-down's wait while
// a thread of it calls the bridge: the program still ends cleanly, without
// a crash log, and after the window is gone the thread still finds the
// bridge, which refuses it. Freed memory is filled with garbage here, so a
// call into a bridge deleted with the window would not pass unnoticed.
void TestAppProcess::scriptIgnoringStopAtExitEndsCleanly()
{
    const QString helper = m_folder + QStringLiteral("/script_exit_helper");
    QVERIFY(QFile::copy(QStringLiteral(VELMARIX_HELPER_DIR "/script_exit_helper"), helper));
    QFile(helper).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString runtime = QCoreApplication::applicationDirPath() + QStringLiteral("/python");
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/python")));
    for (const QFileInfo& file : QDir(runtime).entryInfoList(QDir::Files))
        QVERIFY(QFile::copy(file.absoluteFilePath(), m_folder + QStringLiteral("/python/") + file.fileName()));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
    m_program.setProcessEnvironment(env);
    m_program.setWorkingDirectory(m_folder);
    m_program.start(helper, QStringList());
    QVERIFY(m_program.waitForStarted(10000));
    QVERIFY(m_program.waitForFinished(180000));
    QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("/script-started")));
    QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("/window-gone")));
    const QString refusal = TestHelpers::readTextFile(m_folder + QStringLiteral("/refused-after-window"));
    QVERIFY2(refusal.contains(QLatin1String("the terminal is closing")), qPrintable(refusal));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QVERIFY(crashLogs(m_folder).isEmpty());
    const QString log = m_folder + QStringLiteral("/Logs/")
                        + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    QVERIFY(TestHelpers::readTextFile(log).contains(QLatin1String("did not stop in time")));
}

void TestAppProcess::killedProgramLeavesNoPing_data()
{
    QTest::addColumn<QByteArray>("pingScript");
    QTest::addColumn<ProgramProcess::Signals>("inherited");
    // Prints nothing, so no closed pipe would ever stop it: it ends with the
    // program or not at all.
    const QByteArray silent = "#!/bin/sh\necho $$ >> \"$0.pids\"\nexec sleep 600\n";
    // As the system's ping, whose capabilities rise at its exec: the kernel
    // drops its death signal, and only its next line into the closed pipe
    // (SIGPIPE) ends it. Like ping, it goes on when a write fails. It notes
    // its process id once its death signal is gone.
    const QByteArray privileged = "#!/bin/sh\nexec '" VELMARIX_HELPER_DIR "/ping_helper' \"$0.pids\"\n";
    QTest::newRow("silent ping") << silent << ProgramProcess::Signals::AsUsual;
    QTest::newRow("silent ping, program started with signals blocked") << silent << ProgramProcess::Signals::Blocked;
    QTest::newRow("privileged ping") << privileged << ProgramProcess::Signals::AsUsual;
    QTest::newRow("privileged ping, program started with signals blocked")
        << privileged << ProgramProcess::Signals::Blocked;
    QTest::newRow("privileged ping, program started with signals ignored")
        << privileged << ProgramProcess::Signals::Ignored;
}

// No child outlives the program, not even one killed outright, whatever
// signals the program itself was started with blocked or ignored.
void TestAppProcess::killedProgramLeavesNoPing()
{
    QFETCH(QByteArray, pingScript);
    QFETCH(ProgramProcess::Signals, inherited);
    const QString bin = m_folder + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(bin));
    const QString ping = bin + QStringLiteral("/ping");
    QFile script(ping);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(pingScript);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto started = [&] {
        QList<pid_t> pids;
        for (const QString& line :
             TestHelpers::readTextFile(ping + QStringLiteral(".pids")).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            pids << pid_t(line.toInt());
        return pids;
    };

    // The start-up login pings its server.
    TradeServerPeer server;
    QVERIFY(server.listen());
    QVERIFY(AccountList().write(QJsonArray{QJsonObject{{"account", "3004"},
                                                       {"server", server.url()},
                                                       {"server_name", "Local"},
                                                       {"name", "Term"},
                                                       {"status", "online"}}}));
    PasswordVault vault;
    QVERIFY(VaultCalls::write(vault, 3004, "Local", "saved-pw").ok());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    m_program.setProcessEnvironment(env);
    m_program.setWorkingDirectory(m_folder);
    m_program.setInheritedSignals(inherited);
    m_program.start(m_folder + QStringLiteral("/velmarix"), QStringList());
    QVERIFY(m_program.waitForStarted(10000));
    QVERIFY(waitUntil([&] { return !started().isEmpty(); }, 20000));
    m_leftOver = started();
    for (const pid_t pid : qAsConst(m_leftOver))
        QVERIFY(waitUntil([&] { return isRunning(pid); }));

    ::kill(pid_t(m_program.processId()), SIGKILL);
    QVERIFY(m_program.waitForFinished(15000));
    m_leftOver = started(); // with any ping started meanwhile
    for (const pid_t pid : qAsConst(m_leftOver))
        QVERIFY2(waitUntil([&] { return !isRunning(pid); }, 20000), qPrintable(QString::number(pid)));
}

QTEST_GUILESS_MAIN(TestAppProcess)
#include "tst_appprocess.moc"
