// The log behind bench_terminal's quote latency: a quote cell painted by the
// GUI thread counts as on screen once the GUI thread's event is done,
// whatever other threads are handling meanwhile (the terminal's connection
// thread handles events all the time while quotes stream); and each sent
// quote is matched to the first paint of it or of a later quote of its row.

#include "../../bench/ShownQuoteLog.h"

#include "TestHelpers.h"

#include <QSemaphore>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QtTest>
#include <memory>
#include <vector>

using SentQuotes = std::vector<ShownQuoteLog::Sent>;
using ShownQuotes = std::vector<ShownQuoteLog::Shown>;
Q_DECLARE_METATYPE(SentQuotes)
Q_DECLARE_METATYPE(ShownQuotes)

namespace {

constexpr qint64 Ms = 1000000;

// A thread of its own inside the handling of one event until it is
// destroyed, as a connection thread is while it reads a frame.
class ThreadInsideAnEvent
{
public:
    ThreadInsideAnEvent()
    {
        m_receiver->moveToThread(&m_thread);
        m_thread.start();
        QCoreApplication::postEvent(m_receiver.get(), new QEvent(QEvent::User));
    }
    ~ThreadInsideAnEvent()
    {
        m_receiver->release.release();
        m_thread.quit();
        m_thread.wait();
    }
    bool entered() { return m_receiver->entered.tryAcquire(1, TestHelpers::scaledTimeout(30000)); }

private:
    struct Receiver : QObject
    {
        QSemaphore entered;
        QSemaphore release;
        bool event(QEvent* event) override
        {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            entered.release();
            release.tryAcquire(1, 600000); // bounded: the test ends it long before
            return true;
        }
    };

    std::unique_ptr<Receiver> m_receiver = std::make_unique<Receiver>();
    QThread m_thread;
};

bool shows(const ShownQuoteLog& log, int row, int quote)
{
    for (const ShownQuoteLog::Shown& shown : log.shown()) {
        if (shown.row == row && shown.quote == quote)
            return true;
    }
    return false;
}

} // namespace

class TestShownQuoteLog : public QObject
{
    Q_OBJECT

private slots:
    void paintIsOnScreenWhenTheGuiThreadsEventEnds_data();
    void paintIsOnScreenWhenTheGuiThreadsEventEnds();
    void sentQuotesMatchTheirRowsPaints_data();
    void sentQuotesMatchTheirRowsPaints();
};

void TestShownQuoteLog::paintIsOnScreenWhenTheGuiThreadsEventEnds_data()
{
    QTest::addColumn<bool>("anotherThreadInsideAnEvent");
    QTest::newRow("no other thread busy") << false;
    QTest::newRow("another thread inside an event throughout") << true;
}

void TestShownQuoteLog::paintIsOnScreenWhenTheGuiThreadsEventEnds()
{
    QFETCH(bool, anotherThreadInsideAnEvent);
    auto* app = static_cast<SettlingApplication*>(QCoreApplication::instance());
    QStandardItemModel model(4, 2);
    QTableView table;
    table.setModel(&model);
    table.resize(400, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    ShownQuoteLog log(&table, 1, [](int, const QString& text) { return text.toInt(); });
    app->setLog(&log);
    log.setRecording(true);

    std::unique_ptr<ThreadInsideAnEvent> busy;
    if (anotherThreadInsideAnEvent) {
        busy = std::make_unique<ThreadInsideAnEvent>();
        QVERIFY(busy->entered());
    }
    const qint64 changedAt = monotonicNs();
    model.setData(model.index(2, 1), QStringLiteral("7"));
    const bool shown = TestHelpers::waitUntil([&] { return shows(log, 2, 7); }, 10000);
    const qint64 seenAt = monotonicNs();
    busy.reset();
    app->setLog(nullptr);
    QVERIFY2(shown, "the changed cell's paint was never counted as on screen");
    QCOMPARE(int(log.shown().size()), 1);
    QVERIFY(log.shown().front().atNs >= changedAt);
    QVERIFY(log.shown().front().atNs <= seenAt);
}

void TestShownQuoteLog::sentQuotesMatchTheirRowsPaints_data()
{
    QTest::addColumn<SentQuotes>("sent");
    QTest::addColumn<ShownQuotes>("shown");
    QTest::addColumn<std::vector<double>>("latencies");
    QTest::addColumn<qint64>("neverShown");

    // Sent: {row, quote, at}; shown: {at, row, quote}.
    QTest::newRow("shown as sent") << SentQuotes{{0, 1, 0}} << ShownQuotes{{50 * Ms, 0, 1}} << std::vector<double>{50}
                                   << qint64(0);
    QTest::newRow("replaced before a paint: late until the newer one shows")
        << SentQuotes{{0, 1, 0}, {0, 2, 30 * Ms}, {0, 3, 60 * Ms}} << ShownQuotes{{80 * Ms, 0, 3}}
        << std::vector<double>{80, 50, 20} << qint64(0);
    QTest::newRow("painted again unchanged: the first paint counts")
        << SentQuotes{{0, 1, 0}} << ShownQuotes{{50 * Ms, 0, 1}, {150 * Ms, 0, 1}} << std::vector<double>{50}
        << qint64(0);
    QTest::newRow("an older quote painted after a newer one: the newer one's paint counts")
        << SentQuotes{{0, 1, 0}, {0, 2, 10 * Ms}} << ShownQuotes{{40 * Ms, 0, 2}, {90 * Ms, 0, 1}}
        << std::vector<double>{40, 30} << qint64(0);
    QTest::newRow("sent after the row's last paint")
        << SentQuotes{{0, 1, 0}, {0, 2, 120 * Ms}} << ShownQuotes{{50 * Ms, 0, 1}} << std::vector<double>{50}
        << qint64(1);
    QTest::newRow("each row its own paints")
        << SentQuotes{{0, 1, 0}, {1, 1, 10 * Ms}} << ShownQuotes{{40 * Ms, 1, 1}, {90 * Ms, 0, 1}}
        << std::vector<double>{90, 30} << qint64(0);
    QTest::newRow("a row never painted") << SentQuotes{{0, 1, 0}, {1, 1, 0}} << ShownQuotes{{20 * Ms, 0, 1}}
                                         << std::vector<double>{20} << qint64(1);
}

void TestShownQuoteLog::sentQuotesMatchTheirRowsPaints()
{
    QFETCH(SentQuotes, sent);
    QFETCH(ShownQuotes, shown);
    QFETCH(std::vector<double>, latencies);
    QFETCH(qint64, neverShown);
    const ShownQuoteLog::Latencies matched = ShownQuoteLog::latencies(sent, shown, 2);
    QCOMPARE(matched.ms, latencies);
    QCOMPARE(matched.neverShown, neverShown);
}

// The log learns from the application when an event is done.
int main(int argc, char** argv)
{
    SettlingApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestShownQuoteLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shownquotelog.moc"
