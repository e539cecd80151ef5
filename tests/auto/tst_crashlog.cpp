// Crash logs of the handlers that end the process from inside: a copy of a
// small program that installs the handlers runs in the test's own folder, so
// its crash logs land there.
#include "TestHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>

namespace {

// One crash log as the tests read it: the file name, whose first 23 characters carry the time it
// was named by, and the text split at its line breaks.
struct CrashLog
{
    QString name;
    QStringList lines;
};

// Lists every "*.log" file under folder/Logs/crash in name order. When that folder does not exist,
// the listing and so the result are empty, which is how the tests check that nothing was written
// there.
QList<CrashLog> crashLogs(const QString& folder)
{
    QList<CrashLog> logs;
    const QDir dir(folder + QStringLiteral("/Logs/crash"));
    for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QString text = TestHelpers::readTextFile(dir.filePath(name));
        // Dropping one trailing line break keeps split() from adding an empty last line, so a log
        // of timestamp, kind and details has exactly three lines.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        logs << CrashLog{name, text.split(QLatin1Char('\n'))};
    }
    return logs;
}

} // namespace

class TestCrashLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void terminateLogsTheExceptionInFlight_data();
    void terminateLogsTheExceptionInFlight();
    void fatalMessageKeepsItsTextAndTheAbort();
    void otherMessagesLeaveNothing();
    void faultWhileAMediaPluginLoadsIsLogged();
    void withoutAFolderTheLogGoesBelowTheCurrentOne();

private:
    // Runs the helper copy with `fault` from the folder "elsewhere".
    bool run(const QString& fault, const QStringList& more = {});

    // A fresh folder for each run, holding the helper copy; logs written relative to the
    // executable land below it.
    QString m_folder;
    // A subfolder used as the helper's working directory, so a log below the executable's folder
    // and one below the current folder land in different places.
    QString m_elsewhere;
    QProcess m_helper;
};

// Runs before each test function and before each data row. The static counter gives run1, run2 and
// so on, so every run starts with no logs. The copy step needs this too, since QFile::copy does
// not overwrite an existing file.
void TestCrashLog::init()
{
    static int run = 0;
    m_folder = QDir::current().absoluteFilePath(QStringLiteral("run%1").arg(++run));
    m_elsewhere = m_folder + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(m_elsewhere));
    const QString copy = m_folder + QStringLiteral("/crash_helper");
    QVERIFY(QFile::copy(QStringLiteral(VELMARIX_HELPER_DIR "/crash_helper"), copy));
    // Owner read, write and execute bits, so the copy can be started whatever permissions it came
    // with.
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool TestCrashLog::run(const QString& fault, const QStringList& more)
{
    m_helper.setWorkingDirectory(m_elsewhere);
    m_helper.start(m_folder + QStringLiteral("/crash_helper"), QStringList{fault} + more);
    // Both a timeout after 15 s and a crash exit give false. The signal tests therefore pass only
    // when the helper ends by itself, with an exit code of 128 plus the signal number.
    return m_helper.waitForFinished(15000) && m_helper.exitStatus() == QProcess::NormalExit;
}

void TestCrashLog::terminateLogsTheExceptionInFlight_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("details");
    QTest::newRow("standard exception") << "standard-exception"
                                        << "std::terminate exception: ledger out of balance";
    QTest::newRow("other exception") << "integer"
                                     << "std::terminate unknown exception";
    // Each row's details is the text expected after "details=" on the log's third line.
    QTest::newRow("no exception") << "terminate"
                                  << "std::terminate called";
}

void TestCrashLog::terminateLogsTheExceptionInFlight()
{
    QFETCH(QString, fault);
    QFETCH(QString, details);
    // One millisecond early, so a stamp taken in the same millisecond as this read still counts as
    // after it.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    QVERIFY(run(fault));
    QCOMPARE(m_helper.exitCode(), 1);

    // The log lies below the executable's folder, whatever the current one.
    QVERIFY(crashLogs(m_elsewhere).isEmpty());
    const QList<CrashLog> logs = crashLogs(m_folder);
    QCOMPARE(logs.size(), 1);
    const QStringList& lines = logs.first().lines;
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QLatin1String("timestamp=")));
    // mid(10) skips the ten characters of "timestamp=".
    const QDateTime stamp = QDateTime::fromString(lines[0].mid(10), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    QVERIFY2(stamp >= before && stamp <= QDateTime::currentDateTime(), qPrintable(lines[0]));
    // The file is named by the same local time, to the millisecond or just before.
    const QDateTime named =
        QDateTime::fromString(logs.first().name.left(23), QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz"));
    // The name's first 23 characters read back in the dashed form must give a time between the
    // start of the run and the stamp inside the file.
    QVERIFY2(named.isValid() && named <= stamp && named >= before, qPrintable(logs.first().name));
    QCOMPARE(lines[1], QStringLiteral("kind=terminate"));
    QCOMPARE(lines[2], QStringLiteral("details=") + details);
}

void TestCrashLog::fatalMessageKeepsItsTextAndTheAbort()
{
    QVERIFY(run(QStringLiteral("fatal")));
    // The abort that follows the fatal message ends the helper with 128 + SIGABRT.
    QCOMPARE(m_helper.exitCode(), 128 + SIGABRT);
    // mid(1) drops each log's timestamp line. Joined with "|" and then sorted, the two logs
    // compare without depending on which file name sorts first.
    QStringList kindsAndDetails;
    for (const CrashLog& log : crashLogs(m_folder))
        kindsAndDetails << log.lines.mid(1).join(QLatin1Char('|'));
    kindsAndDetails.sort();
    QCOMPARE(kindsAndDetails, (QStringList{QStringLiteral("kind=qt_fatal|details=boom"),
                                           QStringLiteral("kind=signal|details=signal=%1").arg(SIGABRT)}));
}

void TestCrashLog::otherMessagesLeaveNothing()
{
    QVERIFY(run(QStringLiteral("messages")));
    QCOMPARE(m_helper.exitCode(), 0);
    QVERIFY(crashLogs(m_folder).isEmpty());
    // Besides writing no log, the helper printed nothing on either stream.
    QCOMPARE(m_helper.readAllStandardError(), QByteArray());
    QCOMPARE(m_helper.readAllStandardOutput(), QByteArray());
}

void TestCrashLog::faultWhileAMediaPluginLoadsIsLogged()
{
    // The sound back end traps faults while it loads a plugin; the crash
    // handler must still be the one that meets them.
    QVERIFY(run(QStringLiteral("media-plugin"), {QStringLiteral(VELMARIX_HELPER_DIR "/media-plugins")}));
    // The fault while the plugin loads ends the helper with 128 + SIGSEGV and leaves exactly one
    // signal log.
    QCOMPARE(m_helper.exitCode(), 128 + SIGSEGV);
    const QList<CrashLog> logs = crashLogs(m_folder);
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs.first().lines.mid(1),
             (QStringList{QStringLiteral("kind=signal"), QStringLiteral("details=signal=%1").arg(SIGSEGV)}));
}

void TestCrashLog::withoutAFolderTheLogGoesBelowTheCurrentOne()
{
    QVERIFY(run(QStringLiteral("write-without-folder")));
    QCOMPARE(m_helper.exitCode(), 0);
    // Here the log goes below the working directory "elsewhere", not below the executable's
    // folder.
    QVERIFY(crashLogs(m_folder).isEmpty());
    const QList<CrashLog> logs = crashLogs(m_elsewhere);
    QCOMPARE(logs.size(), 1);
    // Details with a line break spread over two lines.
    QCOMPARE(logs.first().lines.mid(1),
             (QStringList{QStringLiteral("kind=test"), QStringLiteral("details=first"), QStringLiteral("second")}));
}

QTEST_GUILESS_MAIN(TestCrashLog)
#include "tst_crashlog.moc"
