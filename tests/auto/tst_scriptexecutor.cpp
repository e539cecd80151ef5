// The script runner as the main window drives it: one runner for the whole
// test process (its thread becomes the interpreter's main thread, as in the
// program), scripts handed over as text, their output, errors, pauses and
// stops observed through the runner's signals and its per-run log file.

#include "EmbeddedPythonRuntime.h"
#include "ForkingTestSanitizerOptions.h"
#include "Logger.h"
#include "ScriptExecutor.h"
#include "ScriptRunLog.h"
#include "TestHelpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#pragma push_macro("slots")
#undef slots
#include <pybind11/embed.h>
#pragma pop_macro("slots")

using TestHelpers::waitUntil;

namespace {
const QString Stopped = QStringLiteral("Script stopped by user");
// Set in the child process that runs one case of a test function.
const char* const InChildVariable = "VELMARIX_TEST_IN_CHILD";

// A handler of the program's own, set outside Python before the first run,
// as the terminal sets its crash and termination handlers.
std::atomic<int> ownHandlerCalls{0};
void ownHandler(int)
{
    ++ownHandlerCalls;
}

// Where a script run in a child test process writes what it forked.
const char* const PidFileVariable = "VELMARIX_TEST_PID_FILE";

// The terminal's own SIGTERM handler (it asks the window to close) while a
// test lasts: a forked child inherits it unless the runner takes it away.
class TerminalLikeSigterm
{
public:
    TerminalLikeSigterm()
    {
        struct sigaction handler
        {};
        handler.sa_handler = [](int) {};
        sigemptyset(&handler.sa_mask);
        ::sigaction(SIGTERM, &handler, &previous);
    }
    ~TerminalLikeSigterm() { ::sigaction(SIGTERM, &previous, nullptr); }

private:
    struct sigaction previous
    {};
};

// Python that waits for a forked child a bounded time: a child that would
// never end is killed and reported, so the run itself always ends.
QString waitForChildPrelude()
{
    return QStringLiteral(R"(import os, sys, time, signal, socket
def wait_for(pid):
    deadline = time.monotonic() + %1
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            return 'still running'
        time.sleep(0.01)
)")
        .arg(TestHelpers::scaledTimeout(20000) / 1000);
}

// Gone, or a zombie nobody reaped yet.
bool processGone(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

// Waits for a forked child to end and reaps it; one still running then is
// killed (and reaped) and false is given.
bool reapedInTime(pid_t child, int& status)
{
    if (waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 30000))
        return true;
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return false;
}
} // namespace

class TestScriptExecutor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void runtimeFolderIsBuilt();
    void runtimeFolderChecks_data();
    void runtimeFolderChecks();
    void printGoesToLogAndRunLog();
    void quickWritesArriveInBatches();
    void longRunLogIsWholeAndInOrder();
    void printedLinesStayWhole_data();
    void printedLinesStayWhole();
    void errorTextNamesTheException();
    void blankCodeOnlyFinishes();
    void runLogNamedAfterTheScript_data();
    void runLogNamedAfterTheScript();
    void stopEndsEveryScript_data();
    void stopEndsEveryScript();
    void pauseThenResume();
    void stopWhilePaused();
    void pausesAfterAFork();
    void globalsAndStateBetweenRuns();
    void processExitsEndOnlyTheScript_data();
    void processExitsEndOnlyTheScript();
    void hugeLineIsCappedWhereShown();
    void printFloodLeavesABoundedRunLog();
    void nulAndBytearrayOutputIsKept();
    void pythonEnvironmentIsIgnored();
    void outputFloodStaysBoundedWhileTheGuiIsBusy();
    void runLogTakesOnlyTheLinesOfTheRunItIsOpenFor();
    void whatARunLeavesInTheInterpreterNeverFiresInTheNext_data();
    void whatARunLeavesInTheInterpreterNeverFiresInTheNext();
    void forkedChildEndsAsPythonWould_data();
    void forkedChildEndsAsPythonWould();
    void poolOfProcessesReturnsItsResults();
    void executableNamesNoTerminal();
    void forkedChildHoldsNoTerminalSocket_data();
    void forkedChildHoldsNoTerminalSocket();
    void forkedChildEndsWithTheTerminal();
    void scriptsOwnCodePickles_data();
    void scriptsOwnCodePickles();
    void noModuleKeepsARunsMain();
    void aLivingThreadKeepsItsRunsGlobals();
    void threadsOfAnEndedRunPrintNowhere();
    void childOfAnyThreadEndsWithItsStatus_data();
    void childOfAnyThreadEndsWithItsStatus();
    void forkedChildHoldsNoFileOfTheTerminal();
    void startsOtherThanForkAreRefused_data();
    void startsOtherThanForkAreRefused();

private:
    // Runs the script to its end; false when it did not end in time.
    bool runToEnd(const QString& code, const QString& filename = QString());
    QString logged() const;
    QStringList errors() const;
    static QStringList runLogs();

    std::unique_ptr<ScriptExecutor> executor;
    std::unique_ptr<QSignalSpy> logSpy, errorSpy, finishedSpy, pausedSpy, resumedSpy;
};

void TestScriptExecutor::initTestCase()
{
    // Must be ignored by the runtime set-up.
    qputenv("PYTHONPATH", "/nonexistent-velmarix-path");
    struct sigaction own
    {};
    own.sa_handler = ownHandler;
    sigemptyset(&own.sa_mask);
    QCOMPARE(::sigaction(SIGUSR1, &own, nullptr), 0);
    // As in the program: the logger's thread runs, and its exit handler is
    // in place, when a script forks.
    Logger::instance()->log(QStringLiteral("Test"), QStringLiteral("started"));
    QVERIFY(Logger::instance()->isRunning());
    executor = std::make_unique<ScriptExecutor>(nullptr);
}

void TestScriptExecutor::cleanupTestCase()
{
    // A script still running when the runner goes is stopped, within a bound.
    QSignalSpy finished(executor.get(), &ScriptExecutor::finished);
    executor->execute(QStringLiteral("while True:\n    pass\n"));
    QTest::qWait(200);
    QVERIFY(executor->shutdown());
    QVERIFY(!executor->isRunning());
    executor.reset();
}

void TestScriptExecutor::init()
{
    logSpy = std::make_unique<QSignalSpy>(executor.get(), &ScriptExecutor::log);
    errorSpy = std::make_unique<QSignalSpy>(executor.get(), &ScriptExecutor::executionError);
    finishedSpy = std::make_unique<QSignalSpy>(executor.get(), &ScriptExecutor::finished);
    pausedSpy = std::make_unique<QSignalSpy>(executor.get(), &ScriptExecutor::paused);
    resumedSpy = std::make_unique<QSignalSpy>(executor.get(), &ScriptExecutor::resumed);
    QDir(QStringLiteral("Logs/scripts")).removeRecursively();
}

bool TestScriptExecutor::runToEnd(const QString& code, const QString& filename)
{
    executor->execute(code, filename);
    return waitUntil([this] { return finishedSpy->count() == 1; }, 30000);
}

QString TestScriptExecutor::logged() const
{
    QString text;
    for (const QList<QVariant>& signal : *logSpy)
        text += signal.at(0).toString();
    return text;
}

QStringList TestScriptExecutor::errors() const
{
    QStringList texts;
    for (const QList<QVariant>& signal : *errorSpy)
        texts << signal.at(0).toString();
    return texts;
}

QStringList TestScriptExecutor::runLogs()
{
    return QDir(QStringLiteral("Logs/scripts")).entryList(QDir::Files, QDir::Name);
}

void TestScriptExecutor::runtimeFolderIsBuilt()
{
    const QDir folder(EmbeddedPythonRuntime::folderPath());
    QCOMPARE(EmbeddedPythonRuntime::archiveFileName(), QStringLiteral("python" VELMARIX_PYTHON_VERSION ".zip"));
    for (const QString& name : {EmbeddedPythonRuntime::libraryFileName(), EmbeddedPythonRuntime::archiveFileName(),
                                EmbeddedPythonRuntime::pathFileName()})
        QVERIFY2(QFileInfo::exists(folder.filePath(name)), qPrintable(folder.filePath(name)));
    QCOMPARE(EmbeddedPythonRuntime::checkFolder(folder.path()), QString());
}

void TestScriptExecutor::runtimeFolderChecks_data()
{
    const QString zip = EmbeddedPythonRuntime::archiveFileName();
    const QString pth = EmbeddedPythonRuntime::pathFileName();
    QTest::addColumn<bool>("library");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("pathFile"); // "-" for no file
    QTest::addColumn<QString>("expected"); // start of the error, empty for none
    QTest::newRow("complete") << true << true << zip + "\n.\nimport site\n"
                              << "";
    QTest::newRow("capitals and spaces") << true << true << "  " + zip.toUpper() + "  \n.\n"
                                         << "";
    QTest::newRow("archive only in a comment") << true << true << "#" + zip + "\n.\n"
                                               << "Embedded Python runtime has invalid " + pth;
    QTest::newRow("./ for .") << true << true << zip + "\n./\n"
                              << "Embedded Python runtime has invalid " + pth;
    QTest::newRow("no path file") << true << true << "-"
                                  << "Embedded Python runtime is missing '";
    QTest::newRow("no archive") << true << false << zip + "\n.\n"
                                << "Embedded Python runtime not found at ";
    QTest::newRow("no library") << false << true << zip + "\n.\n"
                                << "Embedded Python runtime not found at ";
}

void TestScriptExecutor::runtimeFolderChecks()
{
    QFETCH(bool, library);
    QFETCH(bool, archive);
    QFETCH(QString, pathFile);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    auto touch = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    if (library)
        touch(EmbeddedPythonRuntime::libraryFileName(), "x");
    if (archive)
        touch(EmbeddedPythonRuntime::archiveFileName(), "x");
    if (pathFile != QLatin1String("-"))
        touch(EmbeddedPythonRuntime::pathFileName(), pathFile.toUtf8());
    const QString problem = EmbeddedPythonRuntime::checkFolder(folder.path());
    QVERIFY2(expected.isEmpty() ? problem.isEmpty() : problem.startsWith(expected), qPrintable(problem));
    if (!archive) // the folder is named, not the archive
        QCOMPARE(problem, QStringLiteral("Embedded Python runtime not found at %1").arg(folder.path()));
}

void TestScriptExecutor::printGoesToLogAndRunLog()
{
    QVERIFY(runToEnd(QStringLiteral("print('a')\nimport sys\nsys.stderr.write(b'\\xc3\\xa9rr')\n")));
    QCOMPARE(errors(), QStringList());
    QCOMPARE(logged(), QStringLiteral("a\n\u00e9rr"));
    const QStringList logs = runLogs();
    QCOMPARE(logs.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^buffer_\\d{8}_\\d{6}_\\d{3}\\.log$")).match(logs.first()).hasMatch(),
             qPrintable(logs.first()));
    QFile log(QStringLiteral("Logs/scripts/") + logs.first());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(log.readAll()), QStringLiteral("a\n\u00e9rr\n"));
}

// The run log of a long run is written in blocks as it goes: every chunk
// still lands once, in order, across the block edges.
void TestScriptExecutor::longRunLogIsWholeAndInOrder()
{
    const int lines = ScriptExecutor::RunLogBlockLines * 2 + 7;
    QVERIFY(runToEnd(QStringLiteral("for i in range(%1):\n    print(i)\n").arg(lines)));
    QCOMPARE(errors(), QStringList());
    const QStringList logs = runLogs();
    QCOMPARE(logs.size(), 1);
    QFile log(QStringLiteral("Logs/scripts/") + logs.first());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QString expected;
    for (int i = 0; i < lines; ++i)
        expected += QStringLiteral("%1\n").arg(i);
    QCOMPARE(QString::fromUtf8(log.readAll()), expected);
}

void TestScriptExecutor::printedLinesStayWhole_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("logged");
    QTest::newRow("print with several values") << "print('child status', 7)\nprint('tick', 0)\n"
                                               << "child status 7\ntick 0\n"
                                               << "child status 7\ntick 0\n";
    QTest::newRow("a last line without its line feed") << "import sys\nsys.stdout.write('ab')\nsys.stdout.write('c')\n"
                                                       << "abc"
                                                       << "abc\n";
    QTest::newRow("flushed before its end") << "print('wait', end='', flush=True)\nprint(' done')\n"
                                            << "wait done\n"
                                            << "wait done\n";
    QTest::newRow("longer than a line is let wait")
        << "import sys\nsys.stdout.write('y' * 5000)\nsys.stdout.write('z\\n')\n"
        << QString(5000, QLatin1Char('y')) + "z\n"
        << QString(5000, QLatin1Char('y')) + "\nz\n";
    QTest::newRow("longer than a line after a line feed is let wait")
        << "import sys\nsys.stdout.write('a\\n' + 'y' * 5000)\nsys.stdout.write('z\\n')\n"
        << "a\n" + QString(5000, QLatin1Char('y')) + "z\n"
        << "a\n" + QString(5000, QLatin1Char('y')) + "\nz\n";
}

// print() writes its values, the spaces and the line feed one by one: the
// view and the run log take the line whole, not one line for each part.
void TestScriptExecutor::printedLinesStayWhole()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QFETCH(QString, logged);
    QVERIFY(runToEnd(code));
    QCOMPARE(errors(), QStringList());
    QCOMPARE(this->logged(), shown);
    const QStringList logs = runLogs();
    QCOMPARE(logs.size(), 1);
    QFile log(QStringLiteral("Logs/scripts/") + logs.first());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(log.readAll()), logged);
}

void TestScriptExecutor::quickWritesArriveInBatches()
{
    QVERIFY(runToEnd(QStringLiteral("import sys\nfor i in range(45):\n    sys.stdout.write('x\\n')\n")));
    QCOMPARE(logged(), QStringLiteral("x\n").repeated(45));
    // At most 20 lines a signal, and far fewer signals than lines.
    for (const QList<QVariant>& signal : *logSpy)
        QVERIFY(signal.at(0).toString().size() <= 40);
    QVERIFY2(logSpy->count() >= 3 && logSpy->count() <= 10, qPrintable(QString::number(logSpy->count())));
}

void TestScriptExecutor::errorTextNamesTheException()
{
    QVERIFY(runToEnd(QStringLiteral("print('before')\nraise ValueError('bad value')\n")));
    QCOMPARE(logged(), QStringLiteral("before\n"));
    QCOMPARE(errorSpy->count(), 1);
    QVERIFY2(errors().first().startsWith(QStringLiteral("ValueError: bad value")), qPrintable(errors().first()));
    // The interpreter stays usable.
    finishedSpy->clear();
    errorSpy->clear();
    QVERIFY(runToEnd(QStringLiteral("print(1 + 1)")));
    QCOMPARE(errors(), QStringList());
}

void TestScriptExecutor::blankCodeOnlyFinishes()
{
    QVERIFY(runToEnd(QStringLiteral("  \n\t\n")));
    QCOMPARE(errorSpy->count(), 0);
    QCOMPARE(logSpy->count(), 0);
}

void TestScriptExecutor::runLogNamedAfterTheScript_data()
{
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("file");
    QTest::newRow("saved with dots") << "/some/folder/my.strategy.py"
                                     << "my_"
                                     << "/some/folder/my.strategy.py";
    QTest::newRow("unsaved") << ""
                             << "buffer_"
                             << "<scripting>";
}

void TestScriptExecutor::runLogNamedAfterTheScript()
{
    QFETCH(QString, filename);
    QFETCH(QString, prefix);
    QFETCH(QString, file);
    QVERIFY(runToEnd(QStringLiteral("print(__file__, __name__)"), filename));
    QCOMPARE(logged(), file + QStringLiteral(" __main__\n"));
    const QStringList logs = runLogs();
    QCOMPARE(logs.size(), 1);
    QVERIFY2(logs.first().startsWith(prefix), qPrintable(logs.first()));
}

void TestScriptExecutor::stopEndsEveryScript_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("busy loop") << "open('started', 'w').close()\nwhile True:\n    pass\n";
    QTest::newRow("long sleep") << "import time\nopen('started', 'w').close()\ntime.sleep(1000)\n";
    QTest::newRow("socket wait") << "import socket\ns = socket.socket()\ns.bind(('127.0.0.1', 0))\ns.listen()\n"
                                    "open('started', 'w').close()\ns.accept()\n";
    QTest::newRow("busy loop without calls") << "n = 0\nopen('started', 'w').close()\nwhile True:\n    n += 1\n";
}

void TestScriptExecutor::stopEndsEveryScript()
{
    QFETCH(QString, code);
    QFile::remove(QStringLiteral("started"));
    executor->execute(code);
    QVERIFY(waitUntil([] { return QFileInfo::exists(QStringLiteral("started")); }, 30000));
    QTest::qWait(200); // let the script reach its loop or blocking call
    executor->requestStop();
    QVERIFY2(waitUntil([this] { return finishedSpy->count() == 1; }, 20000), "the script did not stop");
    QCOMPARE(errors(), QStringList{Stopped});
    // The next run is not hit by the old stop.
    finishedSpy->clear();
    errorSpy->clear();
    logSpy->clear();
    QVERIFY(runToEnd(QStringLiteral("import time\ntime.sleep(0.05)\nprint('next')")));
    QCOMPARE(errors(), QStringList());
    QCOMPARE(logged(), QStringLiteral("next\n"));
}

void TestScriptExecutor::pauseThenResume()
{
    executor->execute(QStringLiteral("import time\nfor i in range(200):\n    time.sleep(0.01)\nprint('done')\n"));
    executor->requestPause();
    QVERIFY(executor->isPaused());
    QVERIFY(waitUntil([this] { return pausedSpy->count() == 1; }, 30000));
    QVERIFY(executor->isPaused());
    QCOMPARE(finishedSpy->count(), 0);
    executor->requestResume();
    QVERIFY(waitUntil([this] { return finishedSpy->count() == 1; }, 30000));
    QCOMPARE(resumedSpy->count(), 1);
    QCOMPARE(pausedSpy->count(), 1);
    QVERIFY(!executor->isPaused());
    QCOMPARE(errors(), QStringList());
    QCOMPARE(logged(), QStringLiteral("done\n"));
}

void TestScriptExecutor::stopWhilePaused()
{
    executor->execute(QStringLiteral("while True:\n    pass\n"));
    executor->requestPause();
    QVERIFY(waitUntil([this] { return pausedSpy->count() == 1; }, 30000));
    executor->requestStop();
    QVERIFY(waitUntil([this] { return finishedSpy->count() == 1; }, 20000));
    QCOMPARE(errors(), QStringList{Stopped});
    QCOMPARE(resumedSpy->count(), 0);
    QVERIFY(!executor->isPaused());
}

// Pause is off across a fork (the child's own after-fork code runs
// untraced) and back on in the script once the fork is made.
void TestScriptExecutor::pausesAfterAFork()
{
    QFile::remove(QStringLiteral("started"));
    executor->execute(QStringLiteral("import os, time\npid = os.fork()\nif pid == 0:\n    os._exit(0)\n"
                                     "os.waitpid(pid, 0)\nopen('started', 'w').close()\n"
                                     "for i in range(3000):\n    time.sleep(0.01)\n"));
    QVERIFY(waitUntil([] { return QFileInfo::exists(QStringLiteral("started")); }, 30000));
    executor->requestPause();
    QVERIFY2(waitUntil([this] { return pausedSpy->count() == 1; }, 30000), "the script did not pause");
    executor->requestStop();
    QVERIFY(waitUntil([this] { return finishedSpy->count() == 1; }, 20000));
    QCOMPARE(errors(), QStringList{Stopped});
}

void TestScriptExecutor::processExitsEndOnlyTheScript_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("os._exit") << "import os\nos._exit(3)\n";
    QTest::newRow("os.abort") << "import os\nos.abort()\n";
    QTest::newRow("posix._exit") << "import posix\nposix._exit(0)\n";
}

// Each case runs in a child test process of its own: an exit let through
// would end this process, with status 0 for posix._exit(0), and the test
// functions after it would never run. The child must end with its totals.
void TestScriptExecutor::processExitsEndOnlyTheScript()
{
    QFETCH(QString, code);
    if (!qEnvironmentVariableIsSet(InChildVariable)) {
        const QString function = QStringLiteral("processExitsEndOnlyTheScript");
        QTemporaryDir folder;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(InChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(folder.path());
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {function + QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(TestHelpers::scaledTimeout(120000)));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
        const QString passed = QStringLiteral("PASS   : TestScriptExecutor::%1(%2)")
                                   .arg(function, QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY2(output.contains(passed), qPrintable(output));
        QVERIFY2(output.contains(QRegularExpression(QStringLiteral("^Totals: \\d+ passed, 0 failed"),
                                                    QRegularExpression::MultilineOption)),
                 qPrintable(output));
        return;
    }
    QVERIFY(runToEnd(code)); // the test process is still here
    QCOMPARE(errors().size(), 1);
    QVERIFY2(errors().first().contains(QStringLiteral("would end the whole terminal")), qPrintable(errors().first()));
    finishedSpy->clear();
    QVERIFY(runToEnd(QStringLiteral("print('still usable')")));
    QCOMPARE(logged().right(13), QStringLiteral("still usable\n"));
}

// Shown: the first 10,000 characters and a count of the rest; the run log
// keeps the line whole.
void TestScriptExecutor::hugeLineIsCappedWhereShown()
{
    QVERIFY(runToEnd(QStringLiteral("print('a' * 10000000)\nprint('short')")));
    const QString shown = logged();
    QCOMPARE(shown, QString(10000, QLatin1Char('a')) + QStringLiteral("... (9990000 more)\nshort\n"));
    QCOMPARE(runLogs().size(), 1);
    QFile log(QStringLiteral("Logs/scripts/") + runLogs().first());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readLine(), QByteArray(10000000, 'a') + '\n');
}

// A print flood writes the run log's first part as it comes and keeps only
// its newest output past that: the file stays bounded, with one line where
// output was left out, saying how much.
void TestScriptExecutor::printFloodLeavesABoundedRunLog()
{
    const int prints = 220; // 22 million characters: past both parts
    QVERIFY(runToEnd(QStringLiteral("for i in range(%1):\n    print(str(i).zfill(6) + 'x' * 99994)\n").arg(prints)));
    QCOMPARE(errors(), QStringList());
    QCOMPARE(runLogs().size(), 1);
    QFile log(QStringLiteral("Logs/scripts/") + runLogs().first());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    const qint64 bound = ScriptRunLog::HeadChars + ScriptRunLog::TailChars + 1000;
    QVERIFY2(text.size() <= bound, qPrintable(QString::number(text.size())));
    // Each print is two lines: the text and the line feed print writes apart.
    const qint64 printed = qint64(prints) * (100000 + 1 + 1);
    const QRegularExpression leftOut(
        QStringLiteral(R"(\n\[\.\.\. (\d+) lines \((\d+) characters\) of output left out here: )"
                       R"(a run log keeps its first \d+ and last \d+ characters \.\.\.\]\n)"));
    const QRegularExpressionMatch match = leftOut.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text.left(200)));
    QCOMPARE(text.count(leftOut), 1);
    // The first part ends before the line that would take it past its
    // bound: that line is left out or kept at the end, never written whole.
    const qint64 head = match.capturedStart() + 1;
    QVERIFY2(head <= ScriptRunLog::HeadChars, qPrintable(QString::number(head)));
    QVERIFY2(head > ScriptRunLog::HeadChars - 100002, qPrintable(QString::number(head)));
    const QString kept = text.left(match.capturedStart() + 1) + text.mid(match.capturedEnd());
    QCOMPARE(kept.size() + match.captured(2).toLongLong(), printed);
    QCOMPARE(kept.count(QLatin1Char('\n')) + match.captured(1).toLongLong(), qint64(prints) * 2);
    // The first output and the last, whole and in order.
    QVERIFY(text.startsWith(QStringLiteral("000000xxx")));
    QVERIFY(text.endsWith(QStringLiteral("%1").arg(prints - 1, 6, 10, QLatin1Char('0')) + QString(99994, 'x')
                          + QStringLiteral("\n\n")));
}

void TestScriptExecutor::nulAndBytearrayOutputIsKept()
{
    QVERIFY(runToEnd(QStringLiteral("import sys\n"
                                    "print('before\\0after')\n"
                                    "sys.stdout.write(bytearray(b'array\\n'))\n")));
    QCOMPARE(errors(), QStringList());
    QCOMPARE(logged(), QStringLiteral("before\\x00after\narray\n"));
}

void TestScriptExecutor::globalsAndStateBetweenRuns()
{
    QVERIFY(runToEnd(QStringLiteral("import sys\nsys.velmarix_mark = 1\nleft_over = 2\n"
                                    "del sys.modules['quillon']\n")));
    QCOMPARE(errors(), QStringList());
    finishedSpy->clear();
    QVERIFY(runToEnd(QStringLiteral("import sys\nprint(sys.velmarix_mark, 'left_over' in globals(),"
                                    " sorted(globals()), bridge is quillon.bridge)")));
    QCOMPARE(errors(), QStringList());
    QCOMPARE(logged(),
             QStringLiteral("1 False ['__builtins__', '__file__', '__name__', 'bridge', 'quillon', 'sys'] True\n"));
}

void TestScriptExecutor::pythonEnvironmentIsIgnored()
{
    QVERIFY(runToEnd(QStringLiteral("import sys, decimal, asyncio, ssl, sqlite3, ctypes, json\n"
                                    "print(sys.path)\nprint(sys.executable)\n")));
    QCOMPARE(errors(), QStringList());
    const QString folder = EmbeddedPythonRuntime::folderPath();
    QVERIFY2(!logged().contains(QStringLiteral("velmarix-path")), qPrintable(logged()));
    QVERIFY2(logged().contains(folder + QStringLiteral("/python" VELMARIX_PYTHON_VERSION ".zip")),
             qPrintable(logged()));
    QVERIFY2(!logged().contains(QCoreApplication::applicationFilePath()), qPrintable(logged()));
}

// A script printing far faster than the GUI thread takes its output: while
// the GUI thread is busy elsewhere (here: not turning its event loop at all)
// only a few batches wait for it and the output held for it stays bounded;
// the newest lines are shown, and the run log has every line.
void TestScriptExecutor::outputFloodStaysBoundedWhileTheGuiIsBusy()
{
    const int lines = 100000;
    std::atomic<bool> ended{false};
    const QMetaObject::Connection endWatch = connect(
        executor.get(), &ScriptExecutor::finished, this, [&ended] { ended = true; }, Qt::DirectConnection);
    executor->execute(QStringLiteral("for i in range(") + QString::number(lines)
                      + QStringLiteral("):\n    print(str(i).zfill(6) + 'x' * 94)\nprint('done')\n"));
    QDeadlineTimer bound(120000);
    while (!ended && !bound.hasExpired())
        QThread::msleep(10); // the GUI thread takes not a single batch meanwhile
    disconnect(endWatch);
    QVERIFY(ended);
    QCOMPARE(errors(), QStringList());
    // Sent while the GUI thread was away: the batches in flight and the end's.
    const int maxSignals = ScriptExecutor::MaxBatchesInFlight + 1;
    QVERIFY2(logSpy->count() <= maxSignals, qPrintable(QString::number(logSpy->count())));
    QVERIFY(logged().size() <= qint64(maxSignals) * (ScriptExecutor::MaxHeldChars + 100));
    const QString lastLine =
        QString::number(lines - 1).rightJustified(6, QLatin1Char('0')) + QString(94, QLatin1Char('x'));
    QVERIFY(logged().endsWith(lastLine + QStringLiteral("\ndone\n")));
    QVERIFY(logged().contains(QStringLiteral("lines of output not shown here")));

    // The GUI thread back: nothing more was waiting for it. The batches'
    // acknowledgements were all queued before the run ended; taking them
    // all is what could send more.
    QCoreApplication::sendPostedEvents();
    QTest::qWait(100);
    QVERIFY(logSpy->count() <= maxSignals);
    const QStringList logs = runLogs();
    QCOMPARE(logs.size(), 1);
    QFile log(QStringLiteral("Logs/scripts/") + logs.first());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray written = log.readAll();
    QCOMPARE(written.count('\n'), lines + 1);
    QVERIFY(written.startsWith("000000xxx"));
    QVERIFY(written.endsWith("done\n"));
}

// Lines or a close that come for a run whose file the next run's replaced
// (a thread of it still writing) reach neither file.
void TestScriptExecutor::runLogTakesOnlyTheLinesOfTheRunItIsOpenFor()
{
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.log"));
    const QString second = folder.filePath(QStringLiteral("second.log"));
    ScriptRunLog log;
    QVERIFY(log.open(first, 1));
    log.write(1, {QStringLiteral("first run\n")});
    QVERIFY(log.open(second, 2));
    log.write(1, {QStringLiteral("first run, late\n")});
    log.close(1);
    QVERIFY(log.isOpen());
    log.write(2, {QStringLiteral("second run\n")});
    log.close(2);
    QVERIFY(!log.isOpen());
    QCOMPARE(TestHelpers::readFileBytes(first), QByteArray("first run\n"));
    QCOMPARE(TestHelpers::readFileBytes(second), QByteArray("second run\n"));
}

// What a run sets up in the interpreter to call its code later: each is
// put back before the next run, so none of it runs on that run's thread
// (where it would trade as that run). A handler of the program's own is put
// back as the program had it, not reset to the default.
void TestScriptExecutor::whatARunLeavesInTheInterpreterNeverFiresInTheNext_data()
{
    QTest::addColumn<QString>("setUp");   // in the first run
    QTest::addColumn<QString>("trigger"); // in the next
    QTest::newRow("an alarm handler and an interval timer")
        << "signal.signal(signal.SIGALRM, fire('alarm'))\nsignal.setitimer(signal.ITIMER_REAL, 0.01, 0.01)"
        << "time.sleep(0.3)";
    // Fired every 10 microseconds, with handlers for every real-time signal
    // (put back after the alarm's): the default alarm handler put back while
    // the timer still runs would end the process.
    QTest::newRow("an alarm handler and a 10 microsecond interval timer")
        << "for number in range(signal.SIGRTMIN, signal.SIGRTMAX + 1):\n"
           "    signal.signal(number, fire('real-time signal'))\n"
           "signal.signal(signal.SIGALRM, fire('alarm'))\nsignal.setitimer(signal.ITIMER_REAL, 1e-5, 1e-5)"
        << "time.sleep(0.3)";
    QTest::newRow("a handler in place of the program's own") << "signal.signal(signal.SIGUSR1, fire('own signal'))"
                                                             << "os.kill(os.getpid(), signal.SIGUSR1)\ntime.sleep(0.1)";
    QTest::newRow("a blocked wake-up signal")
        << "signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGUSR2])"
        << "signal.SIGUSR2 in signal.pthread_sigmask(signal.SIG_BLOCK, []) and fired.append('blocked')";
    QTest::newRow("a garbage collector callback") << "gc.callbacks.append(fire('gc'))"
                                                  << "gc.collect()";
    QTest::newRow("a trace hook for new threads")
        << "threading.settrace(fire('threading.settrace'))"
        << "t = threading.Thread(target=len, args=([],))\nt.start()\nt.join()";
    QTest::newRow("a profile hook for new threads")
        << "threading.setprofile(fire('threading.setprofile'))"
        << "t = threading.Thread(target=len, args=([],))\nt.start()\nt.join()";
    QTest::newRow("a profile hook") << "sys.setprofile(fire('sys.setprofile'))"
                                    << "len([])";
    QTest::newRow("a thread exception hook") << "threading.excepthook = fire('threading.excepthook')"
                                             << "t = threading.Thread(target=int, args=('x',))\nt.start()\nt.join()";
    QTest::newRow("an unraisable hook")
        << "sys.unraisablehook = fire('unraisablehook')"
        << "class Failing:\n    def __del__(self):\n        raise ValueError('in __del__')\nFailing()\ngc.collect()";
    QTest::newRow("an asynchronous generator hook")
        << "sys.set_asyncgen_hooks(firstiter=fire('asyncgen'))"
        << "async def numbers():\n    yield 1\nnumbers().__anext__().close()";
    QTest::newRow("the hooks and streams in sys")
        << "sys.excepthook = sys.displayhook = sys.breakpointhook = fire('sys hook')\n"
           "sys.stdin = sys.__stdout__ = sys.__stderr__ = fire('stream')"
        << "for name in ('excepthook', 'displayhook', 'breakpointhook', 'stdin', '__stdout__', '__stderr__'):\n"
           "    getattr(sys, name) is getattr(sys, '_left_' + name) and fired.append(name)";
}

void TestScriptExecutor::whatARunLeavesInTheInterpreterNeverFiresInTheNext()
{
    QFETCH(QString, setUp);
    QFETCH(QString, trigger);
    const QString modules = QStringLiteral("import gc, os, signal, sys, threading, time\n");
    QVERIFY(runToEnd(modules
                     + QStringLiteral("sys.fired = fired = []\n"
                                      "class Fire:\n"
                                      "    def __init__(self, name): self.name = name\n"
                                      "    def __call__(self, *args): fired.append(self.name)\n"
                                      "    def write(self, text): fired.append(self.name)\n"
                                      "    def readline(self): fired.append(self.name)\n"
                                      "fire = Fire\n")
                     + setUp
                     + QStringLiteral("\nfor name in ('excepthook', 'displayhook', 'breakpointhook', 'stdin',"
                                      " '__stdout__', '__stderr__'):\n"
                                      "    setattr(sys, '_left_' + name, getattr(sys, name))\n")));
    QCOMPARE(errors(), QStringList());
    finishedSpy->clear();
    logSpy->clear();
    const int ownCalls = ownHandlerCalls;
    QVERIFY(runToEnd(modules + QStringLiteral("fired = sys.fired\nfired.clear()\n") + trigger
                     + QStringLiteral("\nprint('fired:', sorted(set(fired)))\n")));
    QCOMPARE(errors(), QStringList());
    QVERIFY2(logged().contains(QStringLiteral("fired: []\n")), qPrintable(logged()));
    // The program's own handler took the signal.
    if (QByteArray(QTest::currentDataTag()) == "a handler in place of the program's own")
        QTRY_COMPARE_WITH_TIMEOUT(ownHandlerCalls - ownCalls, 1, 10000);
}

void TestScriptExecutor::forkedChildEndsAsPythonWould_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    const QString forked =
        QStringLiteral("pid = os.fork()\nif pid == 0:\n    %1\nelse:\n    print('child ended:', wait_for(pid))\n");
    QTest::newRow("at the end of its work") << forked.arg(QStringLiteral("x = 1")) << "child ended: 0\n";
    QTest::newRow("os._exit") << forked.arg(QStringLiteral("os._exit(7)")) << "child ended: 7\n";
    QTest::newRow("sys.exit") << forked.arg(QStringLiteral("sys.exit(5)")) << "child ended: 5\n";
    QTest::newRow("an exception") << forked.arg(QStringLiteral("raise ValueError('in the child')"))
                                  << "child ended: 1\n";
    QTest::newRow("SIGTERM") << forked.arg(QStringLiteral("os.kill(os.getpid(), signal.SIGTERM); time.sleep(60)"))
                             << "child ended: -15\n";
    QTest::newRow("from a thread") << QStringLiteral("import threading\n"
                                                     "def fork():\n"
                                                     "    pid = os.fork()\n"
                                                     "    if pid == 0:\n"
                                                     "        return\n"
                                                     "    print('child ended:', wait_for(pid))\n"
                                                     "thread = threading.Thread(target=fork)\n"
                                                     "thread.start()\n"
                                                     "thread.join()\n")
                                   << "child ended: 0\n";
    QTest::newRow("its own pipe and socket") << QStringLiteral("r, w = os.pipe()\n"
                                                               "a, b = socket.socketpair()\n"
                                                               "pid = os.fork()\n"
                                                               "if pid == 0:\n"
                                                               "    os.write(w, b'pipe')\n"
                                                               "    b.sendall(b'socket')\n"
                                                               "    os._exit(0)\n"
                                                               "ended = wait_for(pid)\n"
                                                               "print(os.read(r, 4), a.recv(6), ended)\n")
                                             << "b'pipe' b'socket' 0\n";
    QTest::newRow("multiprocessing.Process") << QStringLiteral("import multiprocessing\n"
                                                               "p = multiprocessing.Process(target=abs, args=(-1,))\n"
                                                               "p.start()\n"
                                                               "p.join(%1)\n"
                                                               "if p.is_alive():\n"
                                                               "    p.kill()\n"
                                                               "    p.join()\n"
                                                               "    print('still running')\n"
                                                               "print('child ended:', p.exitcode)\n")
                                                    .arg(TestHelpers::scaledTimeout(20000) / 1000)
                                             << "child ended: 0\n";
}

// A child forked by a script ends the ways a Python process ends, with its
// status: at the end of the script, by os._exit or sys.exit, by an error, by
// SIGTERM (the terminal's handler does not follow it), forked from a thread
// or through multiprocessing. The run goes on in the terminal alone.
void TestScriptExecutor::forkedChildEndsAsPythonWould()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    TerminalLikeSigterm sigterm;
    QVERIFY(runToEnd(waitForChildPrelude() + code));
    QCOMPARE(errors(), QStringList());
    QCOMPARE(logged(), expected);
}

// Workers that end after each task (and are replaced), then a pool that
// terminates its workers with SIGTERM: the results come back.
void TestScriptExecutor::poolOfProcessesReturnsItsResults()
{
    TerminalLikeSigterm sigterm;
    QVERIFY(runToEnd(QStringLiteral("import multiprocessing\n"
                                    "with multiprocessing.Pool(2, maxtasksperchild=1) as pool:\n"
                                    "    print(pool.map(abs, range(-6, 0), chunksize=1))\n"
                                    "print('pool closed')\n")));
    QCOMPARE(errors(), QStringList());
    QCOMPARE(logged(), QStringLiteral("[6, 5, 4, 3, 2, 1]\npool closed\n"));
}

// The program running scripts is the terminal: sys.executable names no
// program, and starting it fails at once instead of opening a second
// terminal.
void TestScriptExecutor::executableNamesNoTerminal()
{
    QVERIFY(runToEnd(QStringLiteral(R"(import sys, subprocess, multiprocessing
print(repr(sys.executable), repr(sys._base_executable))
try:
    subprocess.run([sys.executable, '-c', 'print(1)'], timeout=60)
    print('started')
except OSError as error:
    print('failed')
)")));
    QCOMPARE(errors(), QStringList());
    QCOMPARE(logged(), QStringLiteral("'' ''\nfailed\n"));
}

void TestScriptExecutor::forkedChildHoldsNoTerminalSocket_data()
{
    QTest::addColumn<bool>("connectedBeforeTheRun");
    QTest::newRow("connected before the run") << true;
    QTest::newRow("connected while the run lasts") << false;
}

// The test process stands for the terminal: its connection, made before the
// run or while it lasts, is closed by the terminal while a forked child still
// runs, and the other end sees it closed (the child holds no copy of it).
void TestScriptExecutor::forkedChildHoldsNoTerminalSocket()
{
    QFETCH(bool, connectedBeforeTheRun);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTcpSocket terminalSide;
    QTcpSocket* serverSide = nullptr;
    auto connectBoth = [&] {
        terminalSide.connectToHost(QHostAddress::LocalHost, server.serverPort());
        return terminalSide.waitForConnected(TestHelpers::scaledTimeout(5000))
               && waitUntil([&] { return (serverSide = server.nextPendingConnection()) != nullptr; });
    };
    if (connectedBeforeTheRun)
        QVERIFY(connectBoth());
    QTemporaryDir folder;
    const QString go = folder.filePath(QStringLiteral("go"));
    const QString release = folder.filePath(QStringLiteral("release"));
    const QString waiting = folder.filePath(QStringLiteral("waiting"));
    executor->execute(QStringLiteral(R"(import os, time
open('%3', 'w').close()
while not os.path.exists('%1'):
    time.sleep(0.01)
pid = os.fork()
if pid == 0:
    while not os.path.exists('%2'):
        time.sleep(0.01)
    os._exit(0)
print('child', pid)
)")
                          .arg(go, release, waiting));
    QVERIFY(waitUntil([&] { return QFile::exists(waiting); }, 30000));
    if (!connectedBeforeTheRun)
        QVERIFY(connectBoth());
    QVERIFY(QFile(go).open(QIODevice::WriteOnly));
    QVERIFY(waitUntil([this] { return finishedSpy->count() == 1; }, 30000));
    const pid_t child = pid_t(logged().section(QStringLiteral("child "), 1).trimmed().toInt());
    QVERIFY2(child > 0, qPrintable(logged()));

    terminalSide.abort();
    const bool seenClosed = waitUntil([&] { return serverSide->state() == QAbstractSocket::UnconnectedState; }, 20000);
    const bool childRan = !processGone(child);
    QVERIFY(QFile(release).open(QIODevice::WriteOnly));
    int status = 0;
    const bool childEnded = reapedInTime(child, status);
    QVERIFY(childRan);
    QVERIFY(seenClosed);
    QVERIFY(childEnded);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A child test process stands for the terminal: its script forks a child
// that would sleep ten minutes. Once the terminal's process has ended, the
// child ends too.
void TestScriptExecutor::forkedChildEndsWithTheTerminal()
{
    if (qEnvironmentVariableIsSet(InChildVariable)) {
        const QString pidFile = qEnvironmentVariable(PidFileVariable);
        QVERIFY(runToEnd(QStringLiteral("import os, time\n"
                                        "pid = os.fork()\n"
                                        "if pid == 0:\n"
                                        "    time.sleep(600)\n"
                                        "    os._exit(0)\n"
                                        "with open('%1', 'w') as out:\n"
                                        "    out.write(str(pid))\n")
                             .arg(pidFile)));
        QCOMPARE(errors(), QStringList());
        return;
    }
    QTemporaryDir folder;
    const QString pidFile = folder.filePath(QStringLiteral("pid"));
    QProcess terminal;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(InChildVariable), QStringLiteral("1"));
    environment.insert(QString::fromLatin1(PidFileVariable), pidFile);
    terminal.setProcessEnvironment(environment);
    terminal.setWorkingDirectory(folder.path());
    terminal.setProcessChannelMode(QProcess::ForwardedChannels);
    terminal.start(QCoreApplication::applicationFilePath(), {QStringLiteral("forkedChildEndsWithTheTerminal")});
    QVERIFY(terminal.waitForFinished(TestHelpers::scaledTimeout(120000)));
    QCOMPARE(terminal.exitCode(), 0);
    const pid_t child = pid_t(TestHelpers::readFileBytes(pidFile).toInt());
    QVERIFY(child > 0);
    const bool ended = waitUntil([child] { return processGone(child); }, 20000);
    if (!ended)
        ::kill(child, SIGKILL);
    QVERIFY(ended);
}

namespace {
// sys.modules["__main__"] as the interpreter has it now, read on the calling
// thread (between runs).
pybind11::object mainModuleNow()
{
    pybind11::gil_scoped_acquire locked;
    return pybind11::module_::import("sys").attr("modules").attr("get")("__main__");
}

bool sameObject(const pybind11::object& one, const pybind11::object& other)
{
    pybind11::gil_scoped_acquire locked;
    return one.is(other);
}

void release(pybind11::object& held)
{
    pybind11::gil_scoped_acquire locked;
    held = pybind11::object();
}
} // namespace

void TestScriptExecutor::scriptsOwnCodePickles_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    const QString square = QStringLiteral("def f(x):\n    return x * x\n");
    QTest::newRow("a Pool maps the script's function")
        << square + "import multiprocessing\nwith multiprocessing.Pool(2) as pool:\n    print(pool.map(f, [1, 2, 3]))\n"
        << "[1, 4, 9]\n";
    QTest::newRow("a ProcessPoolExecutor maps the script's function")
        << square
               + "from concurrent.futures import ProcessPoolExecutor\n"
                 "with ProcessPoolExecutor(2) as pool:\n    print(list(pool.map(f, [1, 2, 3])))\n"
        << "[1, 4, 9]\n";
    QTest::newRow("an instance of the script's class")
        << "import pickle\nclass Point:\n    def __init__(self, x):\n        self.x = x\n"
           "copy = pickle.loads(pickle.dumps(Point(7)))\nprint(type(copy) is Point, copy.x)\n"
        << "True 7\n";
    QTest::newRow("__main__ is the run's namespace")
        << "import sys\nmain = sys.modules['__main__']\nprint(main.__dict__ is globals(), main.__spec__, "
           "sorted(globals()))\n"
        << "True None ['__builtins__', '__file__', '__name__', 'bridge', 'main', 'quillon', 'sys']\n";
}

// What a script defines is its __main__'s, where pickle looks for it: a pool
// of processes runs the script's own function, an instance of its class
// goes through pickle. After the run __main__ is what it was.
void TestScriptExecutor::scriptsOwnCodePickles()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    TerminalLikeSigterm sigterm;
    QVERIFY(runToEnd(QStringLiteral("x = 1\n"))); // the interpreter is set up
    finishedSpy->clear();
    pybind11::object before = mainModuleNow();
    QVERIFY(runToEnd(code));
    QCOMPARE(errors(), QStringList());
    QCOMPARE(logged(), expected);
    pybind11::object after = mainModuleNow();
    const bool same = sameObject(before, after);
    release(before);
    release(after);
    QVERIFY(same);
}

namespace {
// The names in sys.modules whose module is not the __main__ in place now
// but one of a run's (type ScriptMain), read between runs.
QStringList namesOfARunsMain()
{
    pybind11::gil_scoped_acquire locked;
    const pybind11::dict modules = pybind11::module_::import("sys").attr("modules");
    const pybind11::object main = modules.attr("get")("__main__");
    QStringList names;
    for (const auto& [name, module] : modules) {
        if (!module.is(main) && std::string(Py_TYPE(module.ptr())->tp_name).find("ScriptMain") != std::string::npos)
            names << QString::fromStdString(pybind11::str(name));
    }
    return names;
}
} // namespace

// multiprocessing, imported for the first time, keeps __main__ as
// __mp_main__: a run's __main__ kept so would keep its globals, and a
// generator or a __del__ waiting in them, alive into later runs. After the
// run no name in sys.modules keeps it, and what it left is finalised then.
void TestScriptExecutor::noModuleKeepsARunsMain()
{
    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("finalised"));
    QVERIFY(runToEnd(QStringLiteral(R"(import sys
sys.modules.pop('__mp_main__', None)
sys.modules['__mp_main__'] = sys.modules['__main__']  # as multiprocessing's first import does
class Leftover:
    def __del__(self):
        with open('%1', 'w') as out:
            out.write('done')
held = Leftover()
held.cycle = held
)")
                         .arg(marker)));
    QCOMPARE(errors(), QStringList());
    QCOMPARE(namesOfARunsMain(), QStringList());
    QVERIFY(QFileInfo::exists(marker));
}

// A thread the run left running still uses what the run defined: the run's
// end takes nothing from under it.
void TestScriptExecutor::aLivingThreadKeepsItsRunsGlobals()
{
    QTemporaryDir folder;
    const QString go = folder.filePath(QStringLiteral("go"));
    const QString done = folder.filePath(QStringLiteral("done"));
    QVERIFY(runToEnd(QStringLiteral(R"(import os, threading, time
class Counter:
    def __init__(self):
        self.count = 0
counter = Counter()
def count_later():
    while not os.path.exists('%1'):
        time.sleep(0.01)
    counter.count += 1
    with open('%2', 'w') as out:
        out.write(type(counter).__name__ + ' ' + str(counter.count))
threading.Thread(target=count_later, daemon=True).start()
)")
                         .arg(go, done)));
    QCOMPARE(errors(), QStringList());
    QVERIFY(QFile(go).open(QIODevice::WriteOnly));
    QVERIFY(TestHelpers::waitForFile(done, 30000, 9));
    QCOMPARE(TestHelpers::readFileBytes(done), QByteArray("Counter 1"));
}

// What a thread an ended run left behind prints, on sys.stdout or
// sys.stderr, goes nowhere until the next run (not to the program's own
// standard output); a child it forks prints to the standard output, as any
// forked child does.
void TestScriptExecutor::threadsOfAnEndedRunPrintNowhere()
{
    QTemporaryDir folder;
    const QString go = folder.filePath(QStringLiteral("go"));
    const QString done = folder.filePath(QStringLiteral("done"));
    const QString captured = folder.filePath(QStringLiteral("captured"));
    QVERIFY(runToEnd(waitForChildPrelude()
                     + QStringLiteral(R"(import threading
def left_behind():
    while not os.path.exists('%1'):
        time.sleep(0.01)
    for i in range(50):
        print('left behind', i, flush=True)
        print('left behind on stderr', i, file=sys.stderr, flush=True)
    pid = os.fork()
    if pid == 0:
        print('child of a left-behind thread', flush=True)
        os._exit(0)
    ended = wait_for(pid)
    with open('%2', 'w') as out:
        out.write(str(ended))
threading.Thread(target=left_behind, daemon=True).start()
)")
                           .arg(go, done)));
    QCOMPARE(errors(), QStringList());
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(1);
    const int savedErr = ::dup(2);
    const int file = ::open(QFile::encodeName(captured).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QVERIFY(savedOut >= 0 && savedErr >= 0 && file >= 0);
    ::dup2(file, 1);
    ::dup2(file, 2);
    QFile(go).open(QIODevice::WriteOnly);
    const bool ended = TestHelpers::waitForFile(done, 30000, 1);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    for (int each : {savedOut, savedErr, file})
        ::close(each);
    QVERIFY(ended);
    QCOMPARE(TestHelpers::readFileBytes(done), QByteArray("0"));
    const QByteArray shown = TestHelpers::readFileBytes(captured);
    QVERIFY2(!shown.contains("left behind"), shown.left(2000).constData());
    QVERIFY2(shown.contains("child of a left-behind thread\n"), shown.left(2000).constData());
}

void TestScriptExecutor::childOfAnyThreadEndsWithItsStatus_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    // `end` is what the child does once forked; the parent prints its status.
    const QString fromThread = QStringLiteral("import threading\n"
                                              "def fork():\n"
                                              "    pid = os.fork()\n"
                                              "    if pid == 0:\n"
                                              "        %1\n"
                                              "    print('child ended:', wait_for(pid))\n"
                                              "thread = threading.Thread(target=fork)\n"
                                              "thread.start()\n"
                                              "thread.join()\n");
    QTest::newRow("thread: returns") << fromThread.arg(QStringLiteral("return")) << "child ended: 0\n";
    QTest::newRow("thread: raises") << fromThread.arg(QStringLiteral("raise ValueError('in the child')"))
                                    << "child ended: 0\n";
    QTest::newRow("thread: sys.exit()") << fromThread.arg(QStringLiteral("sys.exit()")) << "child ended: 0\n";
    QTest::newRow("thread: sys.exit(3)") << fromThread.arg(QStringLiteral("sys.exit(3)")) << "child ended: 0\n";
    QTest::newRow("thread: sys.exit('text')")
        << fromThread.arg(QStringLiteral("sys.exit('gone')")) << "child ended: 0\n";
    QTest::newRow("thread: os._exit(4)") << fromThread.arg(QStringLiteral("os._exit(4)")) << "child ended: 4\n";
    QTest::newRow("thread: SIGTERM") << fromThread.arg(
        QStringLiteral("os.kill(os.getpid(), signal.SIGTERM); time.sleep(60)"))
                                     << "child ended: -15\n";
    QTest::newRow("thread: waits for its own thread")
        << fromThread.arg(QStringLiteral("threading.Thread(target=lambda: (time.sleep(0.5), os._exit(9))).start(); "
                                         "sys.exit(6)"))
        << "child ended: 9\n";
    const QString fromThreadOfThread = QStringLiteral("import threading\n"
                                                      "def fork():\n"
                                                      "    pid = os.fork()\n"
                                                      "    if pid == 0:\n"
                                                      "        %1\n"
                                                      "    print('child ended:', wait_for(pid))\n"
                                                      "def outer():\n"
                                                      "    inner = threading.Thread(target=fork)\n"
                                                      "    inner.start()\n"
                                                      "    inner.join()\n"
                                                      "thread = threading.Thread(target=outer)\n"
                                                      "thread.start()\n"
                                                      "thread.join()\n");
    QTest::newRow("thread of a thread: returns")
        << fromThreadOfThread.arg(QStringLiteral("return")) << "child ended: 0\n";
    QTest::newRow("thread of a thread: sys.exit(8)")
        << fromThreadOfThread.arg(QStringLiteral("sys.exit(8)")) << "child ended: 0\n";
    QTest::newRow("_thread: raises") << QStringLiteral("import _thread, threading\n"
                                                       "done = threading.Event()\n"
                                                       "def fork():\n"
                                                       "    pid = os.fork()\n"
                                                       "    if pid == 0:\n"
                                                       "        raise SystemExit(11)\n"
                                                       "    print('child ended:', wait_for(pid))\n"
                                                       "    done.set()\n"
                                                       "_thread.start_new_thread(fork, ())\n"
                                                       "done.wait()\n")
                                     << "child ended: 0\n";
    QTest::newRow("script's thread: sys.exit()")
        << QStringLiteral("pid = os.fork()\nif pid == 0:\n    sys.exit()\nprint('child ended:', wait_for(pid))\n")
        << "child ended: 0\n";
    // exit() reached past Python (here from C): none of the terminal's own
    // exit handlers run in the child.
    QTest::newRow("exit() from C") << QStringLiteral("import ctypes\n"
                                                     "pid = os.fork()\n"
                                                     "if pid == 0:\n"
                                                     "    ctypes.CDLL(None).exit(12)\n"
                                                     "print('child ended:', wait_for(pid))\n")
                                   << "child ended: 12\n";
    QTest::newRow("what it printed is written out")
        << QStringLiteral("r, w = os.pipe()\n")
               + fromThread.arg(QStringLiteral("sys.stdout = open(w, 'w', closefd=False); print('from the child'); "
                                               "sys.exit(2)"))
               + QStringLiteral("os.close(w)\nprint(os.read(r, 100))\n")
        << "child ended: 0\nb'from the child\\n'\n";
    QTest::newRow("multiprocessing's two-way pipe") << QStringLiteral("import multiprocessing\n"
                                                                      "ours, theirs = multiprocessing.Pipe()\n"
                                                                      "p = multiprocessing.Process(target=theirs.send, "
                                                                      "args=('through the pipe',))\n"
                                                                      "p.start()\n"
                                                                      "print(ours.recv() if ours.poll(%1) else "
                                                                      "'nothing came')\n"
                                                                      "p.join()\n"
                                                                      "print('child ended:', p.exitcode)\n")
                                                           .arg(TestHelpers::scaledTimeout(20000) / 1000)
                                                    << "through the pipe\nchild ended: 0\n";
}

// A child forked from any thread of a script (the script's own, a thread it
// started, a thread of that thread) ends when that thread's code ends, with
// the status a Python process gets whose main code ends so, while the
// terminal's logger thread runs in the parent: nothing of the terminal's own
// exit (which waits for that thread) runs in the child.
void TestScriptExecutor::childOfAnyThreadEndsWithItsStatus()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QVERIFY(Logger::instance()->isRunning());
    TerminalLikeSigterm sigterm;
    QVERIFY(runToEnd(waitForChildPrelude() + code));
    QCOMPARE(errors(), QStringList());
    QCOMPARE(logged(), expected);
}

// A pipe the terminal holds when the run begins (not a socket) is closed in
// a forked child: once the terminal closes its end, the other end sees it
// closed while the child still runs.
void TestScriptExecutor::forkedChildHoldsNoFileOfTheTerminal()
{
    int ends[2];
    QCOMPARE(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    QTemporaryDir folder;
    const QString release = folder.filePath(QStringLiteral("release"));
    QVERIFY(runToEnd(QStringLiteral("import os, time\n"
                                    "pid = os.fork()\n"
                                    "if pid == 0:\n"
                                    "    while not os.path.exists('%1'):\n"
                                    "        time.sleep(0.01)\n"
                                    "    os._exit(0)\n"
                                    "print('child', pid)\n")
                         .arg(release)));
    const pid_t child = pid_t(logged().section(QStringLiteral("child "), 1).trimmed().toInt());
    QVERIFY2(child > 0, qPrintable(logged()));
    ::close(ends[1]);
    auto writerGone = [&] {
        char byte = 0;
        return ::read(ends[0], &byte, 1) == 0;
    };
    const bool seenClosed = waitUntil(writerGone, 20000);
    const bool childRan = !processGone(child);
    QVERIFY(QFile(release).open(QIODevice::WriteOnly));
    int status = 0;
    const bool childEnded = reapedInTime(child, status);
    ::close(ends[0]);
    QVERIFY(childRan);
    QVERIFY(seenClosed);
    QVERIFY(childEnded);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void TestScriptExecutor::startsOtherThanForkAreRefused_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("method");
    QTest::newRow("spawn context") << QStringLiteral(
        "multiprocessing.get_context('spawn').Process(target=print).start()")
                                   << "spawn";
    QTest::newRow("forkserver context") << QStringLiteral(
        "multiprocessing.get_context('forkserver').Process(target=print).start()")
                                        << "forkserver";
    QTest::newRow("spawn as the default")
        << QStringLiteral("multiprocessing.set_start_method('spawn', force=True)") << "spawn";
    QTest::newRow("pool executor on forkserver")
        << QStringLiteral("import concurrent.futures\n"
                          "concurrent.futures.ProcessPoolExecutor(1, "
                          "mp_context=multiprocessing.get_context('forkserver')).submit(abs, -1).result(60)")
        << "forkserver";
    QTest::newRow("a spawn process made directly")
        << QStringLiteral("import multiprocessing.context\nmultiprocessing.context.SpawnProcess(target=print).start()")
        << "spawn";
}

// A start that needs a Python program of its own (the terminal has none)
// fails at once with one clear error naming the start that does work; the
// default "fork" start still works afterwards.
void TestScriptExecutor::startsOtherThanForkAreRefused()
{
    QFETCH(QString, start);
    QFETCH(QString, method);
    QVERIFY(runToEnd(QStringLiteral("import multiprocessing\n%1\n").arg(start)));
    QCOMPARE(errors().size(), 1);
    QVERIFY2(errors().first().contains(QStringLiteral("ValueError")), qPrintable(errors().first()));
    QVERIFY2(errors().first().contains(QStringLiteral("\"%1\" start is not available in a script").arg(method)),
             qPrintable(errors().first()));
    QVERIFY2(errors().first().contains(QStringLiteral("only the \"fork\" start works")), qPrintable(errors().first()));
    QCOMPARE(logged(), QString());

    init();
    QVERIFY(runToEnd(QStringLiteral("import multiprocessing\n"
                                    "multiprocessing.set_start_method('fork', force=True)\n"
                                    "with multiprocessing.Pool(1) as pool:\n"
                                    "    print(pool.map(abs, [-2]))\n")));
    QCOMPARE(errors(), QStringList());
    QCOMPARE(logged(), QStringLiteral("[2]\n"));
}

QTEST_GUILESS_MAIN(TestScriptExecutor)
#include "tst_scriptexecutor.moc"
