// The token buckets that pace script requests: a burst passes, the rest is
// spread out at the rate, and the queue of deferred requests is bounded. The
// pacer that sends the deferred ones runs on a clock of the test's, with
// the test's thread as its GUI thread.

#include "ScriptRateLimiter.h"
#include "ScriptRefusalReports.h"
#include "ScriptRequestPacer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>

namespace {
constexpr double Rate = 10.0;
constexpr double Burst = 10.0;
using Verdict = ScriptRateLimiter::Verdict;

constexpr qint64 SpacingMs = 100;
constexpr qint64 FirstDueMs = 1000;

// The time a busy GUI thread takes to take each request: 68 ms on average,
// now and then 533 ms, as a terminal with many indicator charts answers.
const QList<qint64> busyGuiMs{30, 45, 90, 60, 533, 35, 70, 55, 80, 25, 40, 20, 95, 50, 30, 75, 85, 10, 60, 45,
                              40, 60, 70, 50, 65,  80, 30, 45, 90, 55, 60, 75, 20, 85, 50, 70, 35, 65, 95, 40};

struct PacedSends
{
    QList<int> order;   // which request ran, in turn
    QList<qint64> atMs; // when it ran, on the test's clock
};

// `count` requests due a spacing apart from FirstDueMs, sent by a pacer on
// the test's clock. Each takes `guiMs(i)` of that clock to run on the GUI
// thread; otherwise the clock moves only on to the due time the pacer
// waits for. So the times depend on the pacer alone, not on this machine.
PacedSends sendPaced(int count, const std::function<qint64(int)>& guiMs)
{
    std::atomic<qint64> clockMs{0};
    QObject gui;
    PacedSends sends;
    ScriptRequestPacer pacer(&gui, [&clockMs] { return clockMs.load(); });
    for (int i = 0; i < count; ++i) {
        pacer.schedule(QStringLiteral("send_json"), 1, FirstDueMs + i * SpacingMs, int(SpacingMs), [&, i] {
            clockMs += guiMs(i);
            sends.order << i;
            sends.atMs << clockMs.load();
        });
    }
    const QDeadlineTimer deadline(300000);
    while (sends.atMs.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        const qint64 due = pacer.waitingForClock();
        if (due >= 0) {
            if (due > clockMs)
                clockMs = due;
            pacer.clockMoved();
        }
        QThread::usleep(50);
    }
    return sends;
}

// The most requests that ran within any one spacing.
int largestBurst(const QList<qint64>& atMs)
{
    int largest = 0;
    for (int last = 0, first = 0; last < atMs.size(); ++last) {
        while (atMs.at(last) - atMs.at(first) >= SpacingMs)
            ++first;
        largest = std::max(largest, last - first + 1);
    }
    return largest;
}
} // namespace

class TestScriptRateLimiter : public QObject
{
    Q_OBJECT

private slots:
    void burstThenDeferredInSteps();
    void refillAfterQuiet_data();
    void refillAfterQuiet();
    void keysAreSeparate();
    void clockGoingBackRefillsNothing();
    void deferralQueueIsBounded();
    void droppedRequestsAreRefunded();
    void waitingRequestsKeepTheirRate_data();
    void waitingRequestsKeepTheirRate();
    void aStopDropsItsRunAndEarlierOnes();
    void refusalsAreCountedNotReportedOneByOne();
};

void TestScriptRateLimiter::burstThenDeferredInSteps()
{
    ScriptRateLimiter limiter;
    const qint64 now = 5000;
    for (int i = 0; i < 10; ++i)
        QCOMPARE(int(limiter.take("send_json", Rate, Burst, now).verdict), int(Verdict::RunNow));
    // Each further request in the same instant waits 100 ms more than the last.
    for (int i = 1; i <= 5; ++i) {
        const auto decision = limiter.take("send_json", Rate, Burst, now);
        QCOMPARE(int(decision.verdict), int(Verdict::Defer));
        QCOMPARE(decision.delayMs, i * 100);
    }
    QCOMPARE(limiter.bucket("send_json").tokens, -5.0);
}

void TestScriptRateLimiter::refillAfterQuiet_data()
{
    QTest::addColumn<qint64>("quietMs");
    QTest::addColumn<int>("passingAtOnce");
    QTest::newRow("no time") << qint64(0) << 0;
    QTest::newRow("a tenth of a second") << qint64(100) << 1;
    QTest::newRow("half a second") << qint64(500) << 5;
    QTest::newRow("one second") << qint64(1000) << 10;
    QTest::newRow("an hour: never above the burst") << qint64(3600000) << 10;
}

void TestScriptRateLimiter::refillAfterQuiet()
{
    QFETCH(qint64, quietMs);
    QFETCH(int, passingAtOnce);
    ScriptRateLimiter limiter;
    for (int i = 0; i < 10; ++i)
        limiter.take("history", Rate, Burst, 1000);
    int passed = 0;
    while (limiter.take("history", Rate, Burst, 1000 + quietMs).verdict == Verdict::RunNow)
        ++passed;
    QCOMPARE(passed, passingAtOnce);
}

void TestScriptRateLimiter::keysAreSeparate()
{
    ScriptRateLimiter limiter;
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(int(limiter.take("send_json", Rate, Burst, 7).verdict), int(Verdict::RunNow));
        QCOMPARE(int(limiter.take("history", Rate, Burst, 7).verdict), int(Verdict::RunNow));
        QCOMPARE(int(limiter.take("send_raw", Rate, Burst, 7).verdict), int(Verdict::RunNow));
    }
    QCOMPARE(int(limiter.take("send_raw", Rate, Burst, 7).verdict), int(Verdict::Defer));
}

void TestScriptRateLimiter::clockGoingBackRefillsNothing()
{
    ScriptRateLimiter limiter;
    for (int i = 0; i < 10; ++i)
        limiter.take("send_json", Rate, Burst, 10000);
    const auto decision = limiter.take("send_json", Rate, Burst, 2000);
    QCOMPARE(int(decision.verdict), int(Verdict::Defer));
    QCOMPARE(decision.delayMs, 100);
    QCOMPARE(limiter.bucket("send_json").lastRefillMs, qint64(10000));
}

// A script in a loop must neither pile up deferred requests without end nor
// have thousands of them released together when the longest wait is reached.
void TestScriptRateLimiter::deferralQueueIsBounded()
{
    ScriptRateLimiter limiter;
    int now = 0, deferred = 0, refused = 0, longest = 0;
    for (int i = 0; i < 5000; ++i) {
        const auto decision = limiter.take("send_raw", Rate, Burst, 100);
        if (decision.verdict == Verdict::RunNow)
            ++now;
        else if (decision.verdict == Verdict::Defer)
            ++deferred, longest = qMax(longest, decision.delayMs);
        else
            ++refused;
    }
    QCOMPARE(now, 10);
    QCOMPARE(deferred, 600); // 60 s at 10 a second
    QCOMPARE(refused, 5000 - 610);
    QCOMPARE(longest, int(ScriptRateLimiter::MaxDeferralMs));
    // Refused requests owe nothing: once the debt is paid, requests pass again.
    QCOMPARE(int(limiter.take("send_raw", Rate, Burst, 100 + 61000).verdict), int(Verdict::RunNow));
}

// Requests that waited and were dropped (their run ended) owe nothing: the
// next run starts with the tokens back, never beyond the burst.
void TestScriptRateLimiter::droppedRequestsAreRefunded()
{
    ScriptRateLimiter limiter;
    for (int i = 0; i < 15; ++i)
        limiter.take("k", 10.0, 10.0, 1000);
    QCOMPARE(limiter.bucket("k").tokens, -5.0);
    limiter.refund("k", 3, 10.0);
    QCOMPARE(limiter.bucket("k").tokens, -2.0);
    limiter.refund("k", 50, 10.0);
    QCOMPARE(limiter.bucket("k").tokens, 10.0);
    QCOMPARE(limiter.take("k", 10.0, 10.0, 1000).verdict, ScriptRateLimiter::Verdict::RunNow);
}

// Deferred requests leave at their due times, never before: a GUI thread
// that takes its time with each does not slow the rate, as the waiting ones
// catch up after a late one; a stall of seconds is made up for one second
// at most, so it releases no large burst either.
void TestScriptRateLimiter::waitingRequestsKeepTheirRate_data()
{
    QTest::addColumn<QList<qint64>>("guiMs"); // taken in turn, over and over
    QTest::addColumn<qint64>("lastLateMs");   // the last request ran at most this late
    QTest::addColumn<qint64>("leastLateMs");  // and at least this late
    QTest::addColumn<double>("leastRate");    // per second, from the first to the last

    QTest::newRow("a GUI thread at hand") << QList<qint64>{0} << qint64(0) << qint64(0) << 10.0;
    QTest::newRow("a busy GUI thread") << busyGuiMs << qint64(1000) << qint64(0) << 9.6;
    // Request 20 takes 5 s to run: 4 s of them are not made up, so the
    // requests after it never get back to their first schedule.
    QList<qint64> stalled = QVector<qint64>(300, 1).toList();
    stalled[20] = 5000;
    const qint64 madeUpMs = ScriptRequestPacer::MaxLagSpacings * SpacingMs;
    QTest::newRow("a GUI thread stalled for 5 s")
        << stalled << qint64(5000 - madeUpMs + madeUpMs / 2) << qint64(5000 - madeUpMs - 2 * SpacingMs) << 0.0;
}

void TestScriptRateLimiter::waitingRequestsKeepTheirRate()
{
    QFETCH(QList<qint64>, guiMs);
    QFETCH(qint64, lastLateMs);
    QFETCH(qint64, leastLateMs);
    QFETCH(double, leastRate);
    const int count = 300;
    const PacedSends sends = sendPaced(count, [&guiMs](int i) { return guiMs.at(i % guiMs.size()); });
    QCOMPARE(sends.atMs.size(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(sends.order.at(i), i);
        // Never early: the rate is never above its own.
        QVERIFY2(sends.atMs.at(i) >= FirstDueMs + i * SpacingMs, qPrintable(QString::number(i)));
    }
    // Catching up goes in small bursts only.
    QVERIFY2(largestBurst(sends.atMs) <= 3, qPrintable(QString::number(largestBurst(sends.atMs))));
    const qint64 lastLate = sends.atMs.last() - (FirstDueMs + (count - 1) * SpacingMs);
    QVERIFY2(lastLate <= lastLateMs, qPrintable(QString::number(lastLate)));
    QVERIFY2(lastLate >= leastLateMs, qPrintable(QString::number(lastLate)));
    const double rate = (count - 1) * 1000.0 / double(sends.atMs.last() - sends.atMs.first());
    qInfo("%.2f a second, at most %d in a spacing, the last %lld ms late", rate, largestBurst(sends.atMs), lastLate);
    QVERIFY2(rate >= leastRate, qPrintable(QString::number(rate)));
}

// A Stop drops what its run and earlier runs still have waiting (an ended
// run's requests go on after it); a later run's stay.
void TestScriptRateLimiter::aStopDropsItsRunAndEarlierOnes()
{
    QObject gui;
    ScriptRequestPacer pacer(&gui, [] { return qint64(0); }); // never due: nothing leaves meanwhile
    for (quint64 run : {1, 2, 2, 3})
        pacer.schedule(run == 3 ? QStringLiteral("history") : QStringLiteral("send_json"), run, 1000, 100, [] {});
    const QHash<QString, int> dropped = pacer.dropThrough(2);
    QCOMPARE(dropped, (QHash<QString, int>{{QStringLiteral("send_json"), 3}}));
    QCOMPARE(pacer.waiting(), 1);
}

// A script refused in a loop: a few lines a period, then one line that
// says how many more there were.
void TestScriptRateLimiter::refusalsAreCountedNotReportedOneByOne()
{
    ScriptRefusalReports reports;
    const LogText refused = LogText::plain(QStringLiteral("Request refused: read-only"));
    int reported = 0;
    for (int i = 0; i < 200000; ++i)
        reported += reports.report(refused, 1000 + i / 100).has_value() ? 1 : 0; // 2 s of refusals
    QCOMPARE(reported, ScriptRefusalReports::LinesPerPeriod);
    QCOMPARE(reports.held(), 200000 - ScriptRefusalReports::LinesPerPeriod);
    // The next period's first refusal carries the count.
    const auto next = reports.report(refused, 1000 + ScriptRefusalReports::PeriodMs + 2000);
    QVERIFY(next.has_value());
    QCOMPARE(next->english(), QStringLiteral("Request refused: read-only (199990 more refused since the last report)"));
    QCOMPARE(reports.held(), 0);
    // The end of a run sums up what is left.
    for (int i = 0; i < 20; ++i)
        reports.report(refused, 1000 + ScriptRefusalReports::PeriodMs + 2001);
    QCOMPARE(reports.takeSummary()->english(),
             QStringLiteral("11 more script request(s) refused, not reported one by one"));
    QVERIFY(!reports.takeSummary().has_value());
}

QTEST_GUILESS_MAIN(TestScriptRateLimiter)
#include "tst_scriptratelimiter.moc"
