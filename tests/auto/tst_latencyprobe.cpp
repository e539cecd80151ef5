// The latency ping's processes run on the probe's own thread: results come
// back as signals, a periodic ping never overlaps the previous one, and
// shutting down ends every running ping without a later report.

#include "LatencyProbe.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <signal.h>

namespace {

// Writes an executable shell script into the working directory and returns its path; a second call
// with the same name overwrites the file, so each test picks its own name.
QString script(const QString& name, const QByteArray& body)
{
    const QString path = QDir::currentPath() + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Notes its process id in "<path>.pids" and sleeps.
QString silentPing(const QString& name)
{
    // $$ is the shell's own process id, and exec replaces the shell with sleep under that same id,
    // so the recorded pid belongs to the sleeping process that stopping the ping must end.
    return script(name, "echo $$ >> \"$0.pids\"\nexec sleep 60\n");
}

// Each run of a script appends one line to its ".pids" file, so the size of this list is the
// number of times the probe really launched it.
QStringList startedPings(const QString& ping)
{
    return TestHelpers::readTextFile(ping + QStringLiteral(".pids")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool alive(const QString& pid)
{
    // Signal 0 sends nothing: kill returns 0 only while a process with that id exists and may be
    // signalled.
    return ::kill(pid_t(pid.toInt()), 0) == 0;
}

} // namespace

class TestLatencyProbe : public QObject
{
    Q_OBJECT

private slots:
    void reportsOutputAndExit_data();
    void reportsOutputAndExit();
    void missingProgramNotStarted();
    void periodicPingsNeverOverlap();
    void shutdownEndsRunningPingsUnheard();
    void runningPingReportsEachLineAndStops();
};

void TestLatencyProbe::reportsOutputAndExit_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::newRow("periodic, answered") << int(LatencyProbe::Periodic) << 0;
    QTest::newRow("periodic, no reply") << int(LatencyProbe::Periodic) << 1;
    QTest::newRow("extra") << int(LatencyProbe::Extra) << 2;
}

void TestLatencyProbe::reportsOutputAndExit()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    // The data tag, with spaces turned into dashes, makes each row's script name distinct. The
    // script prints its arguments and exits with the row's status, so the output must read "-c 1
    // host" followed by a newline.
    const QString ping = script(QStringLiteral("answer-%1").arg(QTest::currentDataTag()).replace(' ', '-'),
                                "echo \"$@\"\nexit " + QByteArray::number(status) + "\n");
    LatencyProbe probe;
    QSignalSpy finished(&probe, &LatencyProbe::finished);
    probe.start(LatencyProbe::Kind(kind), ping, {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("host")});
    QVERIFY(finished.wait(8000));
    // The finished arguments are, in order, the kind, the exit code, the exit status and the
    // collected output.
    const QList<QVariant> result = finished.takeFirst();
    QCOMPARE(result.at(0).toInt(), kind);
    QCOMPARE(result.at(1).toInt(), status);
    QCOMPARE(result.at(2).value<QProcess::ExitStatus>(), QProcess::NormalExit);
    QCOMPARE(result.at(3).toByteArray(), QByteArray("-c 1 host\n"));
}

void TestLatencyProbe::missingProgramNotStarted()
{
    LatencyProbe probe;
    QSignalSpy notStarted(&probe, &LatencyProbe::notStarted);
    QSignalSpy finished(&probe, &LatencyProbe::finished);
    probe.start(LatencyProbe::Periodic, QDir::currentPath() + QStringLiteral("/no-such-ping"), {});
    QVERIFY(notStarted.wait(8000));
    // A program that cannot be started is reported through notStarted with its kind, not through
    // finished.
    QCOMPARE(notStarted.first().at(0).toInt(), int(LatencyProbe::Periodic));
    // The failed one does not block the next periodic ping.
    const QString ping = script(QStringLiteral("quick"), "echo time=1ms\n");
    probe.start(LatencyProbe::Periodic, ping, {});
    QVERIFY(finished.wait(8000));
}

void TestLatencyProbe::periodicPingsNeverOverlap()
{
    const QString ping = silentPing(QStringLiteral("silent-periodic"));
    LatencyProbe probe;
    QSignalSpy started(&probe, &LatencyProbe::processStarted);
    // The three periodic starts come while the first ping is still asleep, so only the first may
    // run; the Extra start is a different kind and starts beside it.
    for (int i = 0; i < 3; ++i)
        probe.start(LatencyProbe::Periodic, ping, {});
    probe.start(LatencyProbe::Extra, ping, {});
    QVERIFY(TestHelpers::waitUntil([&] { return started.count() >= 2; }, 8000));
    // The extra wait leaves time for a wrongly launched third process to appear before the counts
    // are checked.
    QTest::qWait(300);
    QCOMPARE(started.count(), 2);
    QCOMPARE(started.at(0).at(0).toInt(), int(LatencyProbe::Periodic));
    QCOMPARE(started.at(1).at(0).toInt(), int(LatencyProbe::Extra));
    QCOMPARE(startedPings(ping).size(), 2);
}

void TestLatencyProbe::shutdownEndsRunningPingsUnheard()
{
    const QString ping = silentPing(QStringLiteral("silent-shutdown"));
    LatencyProbe probe;
    QSignalSpy finished(&probe, &LatencyProbe::finished);
    probe.start(LatencyProbe::Periodic, ping, {});
    probe.start(LatencyProbe::Extra, ping, {});
    QVERIFY(TestHelpers::waitUntil([&] { return startedPings(ping).size() == 2; }, 8000));
    // Both processes must be running before shutdown, or the checks after it would prove nothing.
    QVERIFY(TestHelpers::waitUntil([&] { return alive(startedPings(ping).at(0)) && alive(startedPings(ping).at(1)); }));

    probe.shutdown();
    // These checks run as soon as shutdown() returns, so shutdown must wait until every running
    // ping has ended.
    for (const QString& pid : startedPings(ping))
        QVERIFY2(!alive(pid), qPrintable(pid));
    // Any finished signal already queued would be delivered here; none may arrive.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
    // Later starts are ignored.
    probe.start(LatencyProbe::Periodic, ping, {});
    QTest::qWait(200);
    QCOMPARE(startedPings(ping).size(), 2);
}

// A ping left running reports each reply as it comes, a line split across
// writes arrives whole, and stopping it ends the process unheard.
void TestLatencyProbe::runningPingReportsEachLineAndStops()
{
    const QString ping = script(QStringLiteral("running"),
                                "echo $$ >> \"$0.pids\"\necho 'PING host'\nprintf 'time=1'\nsleep 0.2\n"
                                "echo ' ms'\nsleep 0.2\necho 'no answer yet for icmp_seq=2'\nexec sleep 60\n");
    LatencyProbe probe;
    QSignalSpy lines(&probe, &LatencyProbe::periodicLine);
    QSignalSpy finished(&probe, &LatencyProbe::finished);
    probe.start(LatencyProbe::Periodic, ping, {});
    QVERIFY(TestHelpers::waitUntil([&] { return lines.count() == 3; }, 8000));
    QCOMPARE(lines.at(0).at(0).toByteArray(), QByteArray("PING host"));
    QCOMPARE(lines.at(1).at(0).toByteArray(), QByteArray("time=1 ms"));
    QCOMPARE(lines.at(2).at(0).toByteArray(), QByteArray("no answer yet for icmp_seq=2"));
    QCOMPARE(startedPings(ping).size(), 1);
    QVERIFY(alive(startedPings(ping).at(0)));

    probe.stopPeriodic();
    // After stopPeriodic the recorded process must die, and the final check shows that no finished
    // signal was emitted for it.
    QVERIFY(TestHelpers::waitUntil([&] { return !alive(startedPings(ping).at(0)); }, 8000));
    // The next start begins a new one.
    probe.start(LatencyProbe::Periodic, ping, {});
    QVERIFY(TestHelpers::waitUntil([&] { return startedPings(ping).size() == 2; }, 8000));
    QCOMPARE(finished.count(), 0);
}

QTEST_GUILESS_MAIN(TestLatencyProbe)
#include "tst_latencyprobe.moc"
