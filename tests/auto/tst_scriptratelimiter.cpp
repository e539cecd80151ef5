// The token buckets that pace script requests: a burst passes, the rest is
// spread out at the rate, and the queue of deferred requests is bounded.

#include "ScriptRateLimiter.h"
#include "ScriptRefusalReports.h"
#include "ScriptRequestPacer.h"

#include <QTest>

namespace {
constexpr double Rate = 10.0;
constexpr double Burst = 10.0;
using Verdict = ScriptRateLimiter::Verdict;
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
    void waitingRequestsAreSpacedByDueTimes_data();
    void waitingRequestsAreSpacedByDueTimes();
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

// Deferred requests leave at their due times: the time the GUI thread takes
// to run each one does not add to the spacing, so ten go out a second; only
// a stall longer than a spacing starts the schedule again from when the
// late one ran, without a burst to catch up.
void TestScriptRateLimiter::waitingRequestsAreSpacedByDueTimes_data()
{
    QTest::addColumn<qint64>("runLatencyMs"); // from due time to run on the GUI thread
    QTest::addColumn<qint64>("tenthDueMs");
    QTest::newRow("on time") << qint64(0) << qint64(900);
    QTest::newRow("a busy GUI thread") << qint64(60) << qint64(900);
    QTest::newRow("nearly a spacing late") << qint64(100) << qint64(900);
    QTest::newRow("stalled past every spacing") << qint64(800) << qint64(9 * 900);
}

void TestScriptRateLimiter::waitingRequestsAreSpacedByDueTimes()
{
    QFETCH(qint64, runLatencyMs);
    QFETCH(qint64, tenthDueMs);
    qint64 due = 0;
    for (int request = 1; request < 10; ++request) {
        const qint64 next = ScriptRequestPacer::nextDue(due, due + runLatencyMs, 100);
        QVERIFY2(next - (due + runLatencyMs) >= 0, "never due before the previous one ran");
        due = next;
    }
    QCOMPARE(due, tenthDueMs);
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

QTEST_APPLESS_MAIN(TestScriptRateLimiter)
#include "tst_scriptratelimiter.moc"
