/*
 * Exercises ChartManager from the outside: the helpers build server-style JSON replies and raw
 * history files, the tests feed them through updateChartHistoryFromServer, onChartHistoryReply,
 * appendCandleStick or setAccount, and then check the bars from candles(), the readyChartHistory
 * signal, Logger journal lines and the records on disk. File writes and loads may still be pending
 * when a call returns, so tests call waitForFileThreads, or let the manager go, before checking
 * what it wrote. Paths come from ChartPaths for the Server and login given to setAccount, and
 * cleanup deletes the folder above them after each test so no file carries over. The last tests
 * put a TradeClient against a local TradeServerPeer to check what goes out.
 */
#include "CandleHistoryFile.h"
#include "ChartManager.h"
#include "ChartPaths.h"
#include "Logger.h"
#include "MetaTypes.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeServerPeer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The server name and two distinct logins; switching between Account and OtherAccount is how tests
// change account, and both live under the server folder that cleanup removes.
const QString Server = QStringLiteral("Velmarix-Demo");
const qint64 Account = 1001;
const qint64 OtherAccount = 2002;

// A valid bar for any positive base: bar(100) is open 1, high 1.5, low 0.5, close 1.25. A second
// base, as in bar(160, 2), makes a bar at an existing time with other prices, so a replacement
// shows in sameBars.
CandleStick bar(qint64 time, double base = 1.0)
{
    return CandleStick{time, base, base + 0.5, base - 0.5, base + 0.25};
}

QJsonObject barJson(const CandleStick& c)
{
    // Field names match what the manager reads from a reply; the bar time goes under "datetime".
    return QJsonObject{{"datetime", c.time}, {"open", c.open}, {"high", c.high}, {"low", c.low}, {"close", c.close}};
}

QJsonObject reply(const QString& symbol, int interval, const QList<CandleStick>& bars)
{
    // Bars go into "array" in the order given, so a test can send them out of order or with
    // repeated times on purpose.
    QJsonArray array;
    for (const CandleStick& c : bars)
        array.append(barJson(c));
    return QJsonObject{{"res_code", 3}, {"symbol", symbol}, {"interval", interval}, {"array", array}};
}

// Reduces bars to their times so a failing QCOMPARE prints a short, readable list.
QList<qint64> times(const QList<CandleStick>& bars)
{
    QList<qint64> out;
    for (const CandleStick& c : bars)
        out << c.time;
    return out;
}

// Overload for the QVector that CandleHistoryFile::readRecords returns.
QList<qint64> times(const QVector<CandleStick>& bars)
{
    return times(bars.toList());
}

QString historyFile(qint64 login, const QString& symbol, int period)
{
    // Where a series' history file is expected: the account folder plus symbol_period, so EURUSD
    // at 60 gives ".../EURUSD_60".
    return ChartPaths::historyFolder(Server, login) + '/' + ChartPaths::historyFileName(symbol, period);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders must be made first, since cleanup removes the whole server folder after every
    // test. A failed QVERIFY or QCOMPARE here only leaves this helper, but Qt Test still records
    // the test as failed.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QByteArray records(const QList<CandleStick>& bars)
{
    // Raw file bytes, RecordSize per bar in the encoding the manager reads, so tests can plant
    // history files; appending part of such a buffer makes a cut-short final record.
    QByteArray bytes(bars.size() * CandleHistoryFile::RecordSize, Qt::Uninitialized);
    for (int i = 0; i < bars.size(); ++i)
        CandleHistoryFile::encode(bars.at(i), bytes.data() + i * CandleHistoryFile::RecordSize);
    return bytes;
}

bool sameBars(const QList<CandleStick>& a, const QList<CandleStick>& b)
{
    // Compares all five fields exactly, because tests must tell a replaced bar from the one it
    // replaced at the same time.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const CandleStick& p = a.at(i);
        const CandleStick& q = b.at(i);
        if (p.time != q.time || p.open != q.open || p.high != q.high || p.low != q.low || p.close != q.close)
            return false;
    }
    return true;
}
} // namespace

class TestChartManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void replyStoresAndSavesAllButNewest();
    void overlappingReplyReplacesAndAdds();
    void barsOutOfOrderLeftOut();
    void badBarsLeftOutWithOneJournalLine_data();
    void badBarsLeftOutWithOneJournalLine();
    void repliesTakenOnlyWhenListedAndAskedFor();
    void barsCappedInMemoryAndOnDisk();
    void changesReportedFromTheirFirstBar();
    void unusableReplyChangesNothing_data();
    void unusableReplyChangesNothing();
    void appendToEmptySeriesDoesNothing();
    void appendRules();
    void candlesOfUnknownSeriesInsertNothing();
    void accountLoadsItsFiles();
    void fileNamesOnLoad_data();
    void fileNamesOnLoad();
    void sameAccountKeepsCache();
    void truncatedFinalRecordIgnored();
    void appendAfterTruncatedRecordStaysAligned();
    void oversizedFileNeitherReadNorRewritten();
    void earlyReplyKeepsFileBars();
    void earlierAccountLoadDropped();
    void noFileWorkOutlivesManager();
    void rewriteIsAtomic();
    void symbolNamesStayInsideAccountFolder_data();
    void symbolNamesStayInsideAccountFolder();
    void noFilesWithoutAccount();
    void requestThroughTradeClient();
    void requestRefused_data();
    void requestRefused();

private:
    QString configRoot() const;
};

void TestChartManager::initTestCase()
{
    registerMetaTypes();
    // A non-empty folder for the test server and Account is needed first: configRoot and every
    // path the tests check are derived from it.
    QVERIFY(!ChartPaths::historyFolder(Server, Account).isEmpty());
}

void TestChartManager::cleanup()
{
    QDir(configRoot()).removeRecursively();
}

QString TestChartManager::configRoot() const
{
    // Two levels above the history folder: for "<config>/<Server>/1001/ChartHistory" this is
    // "<config>/<Server>", so cleanup clears history and settings of both logins for the test
    // server.
    return QFileInfo(QFileInfo(ChartPaths::historyFolder(Server, Account)).path()).path();
}

void TestChartManager::replyStoresAndSavesAllButNewest()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);

    manager.updateChartHistoryFromServer(reply("EURUSD", 60, {bar(100), bar(160), bar(220)}));

    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toString(), QString("EURUSD"));
    QCOMPARE(ready.at(0).at(1).toInt(), 60);
    // All three bars are held in memory, in time order.
    QCOMPARE(times(manager.candles("EURUSD", 60)), (QList<qint64>{100, 160, 220}));
    // The file is read only once pending file work has finished.
    manager.waitForFileThreads();
    const QString path = historyFile(Account, "EURUSD", 60);
    QCOMPARE(QFileInfo(path).fileName(), QString("EURUSD_60"));
    // Only 100 and 160 reach the file: the newest bar, 220, may still be forming and is left out
    // of what is saved.
    QCOMPARE(times(CandleHistoryFile::readRecords(path)), (QList<qint64>{100, 160}));
    QVERIFY(sameBars(CandleHistoryFile::readRecords(path).toList(), {bar(100), bar(160)}));
}

void TestChartManager::overlappingReplyReplacesAndAdds()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    // The second reply overlaps the first at 160 and 220 with base 2 and adds 280.
    manager.updateChartHistoryFromServer(reply("EURUSD", 60, {bar(100), bar(160), bar(220)}));
    manager.updateChartHistoryFromServer(reply("EURUSD", 60, {bar(160, 2), bar(220, 2), bar(280, 2)}));

    // Reply bars win on equal times: 100 keeps base 1, 160 and 220 take base 2, 280 is added. The
    // file again holds all but the newest, the first three of these.
    const QList<CandleStick> expected{bar(100), bar(160, 2), bar(220, 2), bar(280, 2)};
    QVERIFY(sameBars(manager.candles("EURUSD", 60), expected));
    manager.waitForFileThreads();
    QVERIFY(sameBars(CandleHistoryFile::readRecords(historyFile(Account, "EURUSD", 60)).toList(), expected.mid(0, 3)));
}

void TestChartManager::barsOutOfOrderLeftOut()
{
    // The server sends its bars oldest first; one at or before the bar kept
    // before it is out of order.
    ChartManager manager(nullptr);
    // Trace: 100 kept; 300 kept; 200 is before 300 and dropped; 300 with base 7 equals the kept
    // 300 and is dropped, so the first 300 stays; 400 kept; 350 is before 400 and dropped.
    manager.updateChartHistoryFromServer(
        reply("EURUSD", 5, {bar(100), bar(300), bar(200), bar(300, 7), bar(400), bar(350)}));
    QVERIFY(sameBars(manager.candles("EURUSD", 5), {bar(100), bar(300), bar(400)}));
}

void TestChartManager::badBarsLeftOutWithOneJournalLine_data()
{
    // Each row is one fault in an otherwise valid bar. Time 200 lies between the good bars 100 and
    // 300, so in the price rows only the price rejects it; the last row uses 50, before 100, so
    // only its time does.
    QTest::addColumn<CandleStick>("bad");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("NaN open") << CandleStick{200, nan, 1.5, 0.5, 1.0};
    QTest::newRow("infinite high") << CandleStick{200, 1.0, inf, 0.5, 1.0};
    QTest::newRow("zero low") << CandleStick{200, 1.0, 1.5, 0.0, 1.0};
    QTest::newRow("negative close") << CandleStick{200, 1.0, 1.5, 0.5, -1.0};
    QTest::newRow("high below low") << CandleStick{200, 1.0, 0.5, 1.5, 1.0};
    QTest::newRow("time out of order") << CandleStick{50, 1.0, 1.5, 0.5, 1.0};
}

void TestChartManager::badBarsLeftOutWithOneJournalLine()
{
    QFETCH(CandleStick, bad);
    ChartManager manager(nullptr);
    // The journal is one shared Logger, so the spy is made just before the reply and counts
    // nothing from earlier tests.
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    // Twice the bad bar in one reply: one line for the reply.
    manager.updateChartHistoryFromServer(reply("EURUSD", 1, {bar(100), bad, bar(300), bad, bar(400)}));
    // Both copies of the bad bar are dropped; the good bars around them are kept in order.
    QVERIFY(sameBars(manager.candles("EURUSD", 1), {bar(100), bar(300), bar(400)}));
    QCOMPARE(journal.count(), 1);
    // Argument 2 of logMessage carries the text; it must count both bad bars, and the text is
    // printed if the check fails.
    QVERIFY2(journal.first().at(2).toString().contains("2 bad bars"), qPrintable(journal.first().at(2).toString()));
}

void TestChartManager::repliesTakenOnlyWhenListedAndAskedFor()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    // Only EURUSD and GBPUSD pass the symbol check; every other symbol is refused.
    manager.setSymbolCheck([](const QString& symbol) { return symbol == "EURUSD" || symbol == "GBPUSD"; });
    // This manager has no TradeClient, so nothing is sent, yet EURUSD at 60 is noted as asked for,
    // which is what later lets its reply in. Asking for INVENTED fails the symbol check and notes
    // nothing.
    manager.requestChartHistory("EURUSD", 60, 0, -1);
    manager.requestChartHistory("INVENTED", 60, 0, -1); // not listed: asking changes nothing
    // Both spies start after the requests, so they count only what the replies cause.
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);

    // Each refused reply differs from the accepted one in one way: listed but never asked for, the
    // asked symbol at another period, or a symbol that fails the check. The hundred SYM replies
    // make a burst of refusals that must not flood the journal.
    manager.onChartHistoryReply(reply("GBPUSD", 60, {bar(100)}));   // listed, never asked for
    manager.onChartHistoryReply(reply("EURUSD", 5, {bar(100)}));    // another period
    manager.onChartHistoryReply(reply("INVENTED", 60, {bar(100)})); // not listed
    for (int i = 0; i < 100; ++i)
        manager.onChartHistoryReply(reply(QString("SYM%1").arg(i), 60, {bar(100)}));
    manager.onChartHistoryReply(reply("EURUSD", 60, {bar(100), bar(160)}));
    manager.waitForFileThreads();

    // Only the EURUSD 60 reply is taken: one signal, two bars and a single file in the account
    // folder; SYM7 stands in the checks for the whole burst.
    QCOMPARE(ready.count(), 1);
    QCOMPARE(manager.candles("EURUSD", 60).size(), 2);
    for (const char* symbol : {"GBPUSD", "INVENTED", "SYM7"})
        QVERIFY(manager.candles(symbol, 60).isEmpty());
    QVERIFY(manager.candles("EURUSD", 5).isEmpty());
    QCOMPARE(QDir(ChartPaths::historyFolder(Server, Account)).entryList(QDir::Files).size(), 1);
    // One line for the lot: the rest are counted into the next one.
    QCOMPARE(journal.count(), 1);
    // The single line names GBPUSD, the first reply refused after the spy started.
    QVERIFY(journal.first().at(2).toString().contains("GBPUSD"));
}

void TestChartManager::barsCappedInMemoryAndOnDisk()
{
    // A series may grow to MaxBars plus MaxBarsSlack; one bar more cuts it back to MaxBars.
    const int cap = ChartManager::MaxBars;
    const int slack = ChartManager::MaxBarsSlack;
    const QString path = historyFile(Account, "EURUSD", 1);
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);

    // A reply beyond the cap: its newest bars only.
    QList<CandleStick> big;
    // Times 60, 120, ... up to 60 * (cap + 1000), oldest first.
    for (int i = 0; i < cap + 1000; ++i)
        big << bar(60 * qint64(i + 1));
    manager.updateChartHistoryFromServer(reply("EURUSD", 1, big));
    QList<CandleStick> held = manager.candles("EURUSD", 1);
    // The oldest 1000 bars are dropped, so the first held bar is big.at(1000), at time 60 * 1001.
    QCOMPARE(held.size(), cap);
    QCOMPARE(held.first().time, big.at(1000).time);

    // Later replies grow it up to the slack, then it is cut back to the cap.
    qint64 time = big.last().time;
    QList<CandleStick> more;
    for (int i = 0; i < slack; ++i)
        more << bar(time += 60);
    // Slack new bars take the series to exactly cap + slack, which is still allowed.
    manager.updateChartHistoryFromServer(reply("EURUSD", 1, more));
    QCOMPARE(manager.candles("EURUSD", 1).size(), cap + slack);
    // One bar more passes the limit: the series is cut to cap, losing its oldest bars and keeping
    // this newest one.
    manager.updateChartHistoryFromServer(reply("EURUSD", 1, {bar(time += 60)}));
    held = manager.candles("EURUSD", 1);
    QCOMPARE(held.size(), cap);
    QCOMPARE(held.last().time, time);

    manager.waitForFileThreads();
    const QVector<CandleStick> onDisk = CandleHistoryFile::readRecords(path);
    // The file is cut back as well, never holding more bars than the cache.
    QVERIFY(onDisk.size() <= cap);
    QCOMPARE(onDisk.last().time, time - 60); // all but the newest, which may be forming
}

void TestChartManager::changesReportedFromTheirFirstBar()
{
    ChartManager manager(nullptr);
    // changedSince(symbol, period, stamp, &next) returns the time of the earliest bar changed
    // after stamp and writes into next a stamp for the following call. The minimum qint64 means
    // the whole series, the maximum means nothing changed; a series with no data yet also reads as
    // the whole series.
    quint64 start = 0;
    QCOMPARE(manager.changedSince("EURUSD", 60, 0, &start), std::numeric_limits<qint64>::min());
    manager.updateChartHistoryFromServer(reply("EURUSD", 60, {bar(100), bar(160), bar(220)}));
    quint64 first = 0;
    // A new series: every bar changed.
    QCOMPARE(manager.changedSince("EURUSD", 60, start, &first), std::numeric_limits<qint64>::min());
    // Asking again from the stamp just taken finds no change.
    QCOMPARE(manager.changedSince("EURUSD", 60, first, nullptr), std::numeric_limits<qint64>::max());

    manager.updateChartHistoryFromServer(reply("EURUSD", 60, {bar(160, 2), bar(280)}));
    quint64 second = 0;
    // The second reply replaces 160 and adds 280, so the earliest change since first is 160;
    // second is kept for the next check.
    QCOMPARE(manager.changedSince("EURUSD", 60, first, &second), qint64(160));
    manager.appendCandleStick("EURUSD", 60, 340, 1, 1, 1, 1);
    // The appended bar at 340 is the only change since second.
    QCOMPARE(manager.changedSince("EURUSD", 60, second, nullptr), qint64(340));
    QCOMPARE(manager.changedSince("EURUSD", 60, first, nullptr), qint64(160)); // both since the first
    // Stamp 0 precedes everything, so the whole series counts as changed.
    QCOMPARE(manager.changedSince("EURUSD", 60, 0, nullptr), std::numeric_limits<qint64>::min());
}

void TestChartManager::unusableReplyChangesNothing_data()
{
    QTest::addColumn<QJsonObject>("object");
    // Each row breaks one requirement of an otherwise valid EURUSD 60 reply: a missing or empty
    // bar array, a missing or empty symbol, a period of zero or below, or a period sent as text
    // instead of a number.
    const QJsonArray one{barJson(bar(100))};
    QTest::newRow("no array") << QJsonObject{{"symbol", "EURUSD"}, {"interval", 60}};
    QTest::newRow("empty array") << QJsonObject{{"symbol", "EURUSD"}, {"interval", 60}, {"array", QJsonArray()}};
    QTest::newRow("no symbol") << QJsonObject{{"interval", 60}, {"array", one}};
    QTest::newRow("empty symbol") << QJsonObject{{"symbol", ""}, {"interval", 60}, {"array", one}};
    QTest::newRow("interval 0") << QJsonObject{{"symbol", "EURUSD"}, {"interval", 0}, {"array", one}};
    QTest::newRow("negative interval") << QJsonObject{{"symbol", "EURUSD"}, {"interval", -5}, {"array", one}};
    QTest::newRow("interval as text") << QJsonObject{{"symbol", "EURUSD"}, {"interval", "60"}, {"array", one}};
}

void TestChartManager::unusableReplyChangesNothing()
{
    QFETCH(QJsonObject, object);
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    manager.updateChartHistoryFromServer(object);
    manager.waitForFileThreads();
    QCOMPARE(ready.count(), 0);
    QVERIFY(manager.candles("EURUSD", 60).isEmpty());
    // Not even the account's history folder may be made for an unusable reply.
    QVERIFY(!QFileInfo::exists(ChartPaths::historyFolder(Server, Account)));
}

void TestChartManager::appendToEmptySeriesDoesNothing()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    // No reply or file has started this series, so the bar has nothing to follow and is dropped,
    // and no file is made for it.
    manager.appendCandleStick("EURUSD", 60, 100, 1, 2, 0.5, 1.5);
    manager.waitForFileThreads();
    QVERIFY(manager.candles("EURUSD", 60).isEmpty());
    QVERIFY(!QFileInfo::exists(historyFile(Account, "EURUSD", 60)));
}

void TestChartManager::appendRules()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    manager.updateChartHistoryFromServer(reply("EURUSD", 60, {bar(100), bar(160), bar(220)}));

    // Trace against 100, 160, 220: 160 is older than the newest and is ignored; 220 equals the
    // newest and replaces it; 280 is newer and becomes the newest.
    manager.appendCandleStick("EURUSD", 60, 160, 9, 9, 9, 9);   // before the newest: ignored
    manager.appendCandleStick("EURUSD", 60, 220, 3, 4, 2, 3.5); // replaces the newest
    QVERIFY(sameBars(manager.candles("EURUSD", 60), {bar(100), bar(160), CandleStick{220, 3, 4, 2, 3.5}}));
    manager.appendCandleStick("EURUSD", 60, 280, 5, 6, 4, 5.5); // a new newest bar
    QCOMPARE(times(manager.candles("EURUSD", 60)), (QList<qint64>{100, 160, 220, 280}));

    // Unlike a reply, appends reach the file with the newest bar: after the reply saved 100 and
    // 160, the file also holds 220 and 280.
    manager.waitForFileThreads();
    const QString path = historyFile(Account, "EURUSD", 60);
    QCOMPARE(times(CandleHistoryFile::readRecords(path)), (QList<qint64>{100, 160, 220, 280}));
    // Reading the file keeps the later of two records with one time.
    QVERIFY(sameBars(CandleHistoryFile::read(path).toList(),
                     {bar(100), bar(160), CandleStick{220, 3, 4, 2, 3.5}, CandleStick{280, 5, 6, 4, 5.5}}));
}

void TestChartManager::candlesOfUnknownSeriesInsertNothing()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    // candles() on a series never seen is only a lookup.
    QVERIFY(manager.candles("EURUSD", 60).isEmpty());
    // Had the lookup inserted an empty series, this finished bar would still be refused,
    // but a reply must then start the series normally.
    manager.appendCandleStick("EURUSD", 60, 100, 1, 1, 1, 1);
    QVERIFY(manager.candles("EURUSD", 60).isEmpty());
    manager.updateChartHistoryFromServer(reply("EURUSD", 60, {bar(100)}));
    // The reply starts the series; other periods of the symbol and other symbols stay empty.
    QCOMPARE(manager.candles("EURUSD", 60).size(), 1);
    QVERIFY(manager.candles("EURUSD", 5).isEmpty());
    QVERIFY(manager.candles("GBPUSD", 60).isEmpty());
}

void TestChartManager::accountLoadsItsFiles()
{
    // Three planted files: EURUSD 60 in order, GBPUSD 5 out of order with a repeated time, and an
    // empty EMPTY 5.
    writeFile(historyFile(Account, "EURUSD", 60), records({bar(100), bar(160)}));
    writeFile(historyFile(Account, "GBPUSD", 5), records({bar(300), bar(200), bar(300, 4)}));
    writeFile(historyFile(Account, "EMPTY", 5), QByteArray());

    ChartManager manager(nullptr);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    manager.setAccount(Account, Server);
    // Loading may finish after setAccount returns, so the test waits for two signals, then for
    // file threads and queued events, so that a late third signal would still be counted.
    QVERIFY(TestHelpers::waitForSignals(ready, 2));
    manager.waitForFileThreads();
    QCoreApplication::processEvents();

    // One signal per non-empty file; the empty file loads nothing and signals nothing.
    QCOMPARE(ready.count(), 2);
    QVERIFY(sameBars(manager.candles("EURUSD", 60), {bar(100), bar(160)}));
    // GBPUSD records 300, 200, 300 (base 4) are sorted and the later of the two 300 records wins.
    QVERIFY(sameBars(manager.candles("GBPUSD", 5), {bar(200), bar(300, 4)}));
    QVERIFY(manager.candles("EMPTY", 5).isEmpty());
}

void TestChartManager::fileNamesOnLoad_data()
{
    // Each row is a file name planted in the account folder and the series it should load as; an
    // empty symbol means the file is skipped.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("symbol"); // empty: not loaded
    QTest::addColumn<int>("period");

    // A name is split at its last underscore, so EUR_USD_60 is EUR_USD at 60. A period that is not
    // a number loads as 0. %2F decodes to a slash, but the lower-case %2f is not what the encoding
    // writes, so that file is skipped.
    QTest::newRow("ordinary") << "EURUSD_60"
                              << "EURUSD" << 60;
    QTest::newRow("underscore in the symbol") << "EUR_USD_60"
                                              << "EUR_USD" << 60;
    QTest::newRow("period not a number") << "EURUSD_abc"
                                         << "EURUSD" << 0;
    QTest::newRow("no underscore") << "EURUSD60"
                                   << "" << 0;
    QTest::newRow("empty symbol") << "_60"
                                  << "" << 0;
    QTest::newRow("encoded separator") << "EUR%2FUSD_15"
                                       << "EUR/USD" << 15;
    QTest::newRow("not our encoding") << "EUR%2fUSD_15"
                                      << "" << 0;
}

void TestChartManager::fileNamesOnLoad()
{
    QFETCH(QString, fileName);
    QFETCH(QString, symbol);
    QFETCH(int, period);

    // The name is written as given, not through ChartPaths, so names the manager would never write
    // can be planted.
    writeFile(ChartPaths::historyFolder(Server, Account) + '/' + fileName, records({bar(100)}));
    ChartManager manager(nullptr);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    manager.setAccount(Account, Server);
    manager.waitForFileThreads();
    QCoreApplication::processEvents();

    // For skipped names, no signal is the whole check.
    if (symbol.isEmpty()) {
        QCOMPARE(ready.count(), 0);
        return;
    }
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toString(), symbol);
    QCOMPARE(ready.at(0).at(1).toInt(), period);
    QCOMPARE(manager.candles(symbol, period).size(), 1);
}

void TestChartManager::sameAccountKeepsCache()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    manager.updateChartHistoryFromServer(reply("EURUSD", 60, {bar(100)}));
    // Setting the same login and server again keeps the cache; a different login drops it.
    manager.setAccount(Account, Server);
    QCOMPARE(manager.candles("EURUSD", 60).size(), 1);
    manager.setAccount(OtherAccount, Server);
    QVERIFY(manager.candles("EURUSD", 60).isEmpty());
}

void TestChartManager::truncatedFinalRecordIgnored()
{
    // A good bar at 160 followed by the first 20 bytes of a second record at
    // 160: read as zeros that record would replace the good bar.
    QByteArray bytes = records({bar(100), bar(160)});
    // Twenty bytes is half of a 40-byte record: the time 160 and part of the prices.
    bytes += records({CandleStick{160, 0, 0, 0, 0}}).left(20);
    const QString path = historyFile(Account, "EURUSD", 60);
    writeFile(path, bytes);

    // Read directly, the part record is ignored and 160 keeps base 1; the manager's loader must
    // agree.
    QVERIFY(sameBars(CandleHistoryFile::read(path).toList(), {bar(100), bar(160)}));
    ChartManager manager(nullptr);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    manager.setAccount(Account, Server);
    QVERIFY(TestHelpers::waitForSignals(ready, 1));
    QVERIFY(sameBars(manager.candles("EURUSD", 60), {bar(100), bar(160)}));
}

void TestChartManager::appendAfterTruncatedRecordStaysAligned()
{
    const QString path = historyFile(Account, "EURUSD", 60);
    // Two whole records plus 13 stray bytes.
    writeFile(path, records({bar(100), bar(160)}) + QByteArray(13, '\x7f'));
    ChartManager manager(nullptr);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    manager.setAccount(Account, Server);
    QVERIFY(TestHelpers::waitForSignals(ready, 1));

    manager.appendCandleStick("EURUSD", 60, 220, 2, 3, 1, 2.5);
    manager.waitForFileThreads();
    // Three whole records and nothing more: the stray bytes were cut before 220 was added. Had
    // they stayed, the new record would start 13 bytes past a record boundary and be read wrongly.
    QCOMPARE(QFileInfo(path).size(), qint64(3 * CandleHistoryFile::RecordSize));
    QVERIFY(sameBars(CandleHistoryFile::read(path).toList(), {bar(100), bar(160), CandleStick{220, 2, 3, 1, 2.5}}));
}

void TestChartManager::oversizedFileNeitherReadNorRewritten()
{
    // Larger than one vector of bars can hold: reading it whole would abort
    // the program. Sparse, so it takes no room on the disk.
    const qint64 size = qint64(55000000) * CandleHistoryFile::RecordSize;
    const QString path = historyFile(Account, "EURUSD", 60);
    writeFile(path, records({bar(100)}));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(size));
    }
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // st_blocks counts 512-byte blocks actually used; more than 1 MiB means this file system
    // filled the hole, so the test is skipped.
    if (qint64(info.st_blocks) * 512 > 1024 * 1024)
        QSKIP("no sparse files here");

    // Reading refuses the oversized file and returns no bars.
    QVERIFY(CandleHistoryFile::readRecords(path).isEmpty());
    ChartManager manager(nullptr);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    manager.setAccount(Account, Server);
    manager.waitForFileThreads();
    QCoreApplication::processEvents();
    // Nothing loads from it, so no signal.
    QCOMPARE(ready.count(), 0);

    // A reply still fills the cache, but the file must keep its size and its first record,
    // bar(100), untouched.
    manager.updateChartHistoryFromServer(reply("EURUSD", 60, {bar(160), bar(220), bar(280)}));
    manager.waitForFileThreads();
    QCOMPARE(manager.candles("EURUSD", 60).size(), 3);
    QCOMPARE(QFileInfo(path).size(), size);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(CandleHistoryFile::RecordSize), records({bar(100)}));
}

void TestChartManager::earlyReplyKeepsFileBars()
{
    // The reply is stored before the loader reaches the file: neither the
    // cache nor the rewritten file may lose the older bars of the file.
    QList<CandleStick> old;
    for (int i = 1; i <= 100; ++i)
        old << bar(i * 60);
    const QString path = historyFile(Account, "EURUSD", 1);
    writeFile(path, records(old));

    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    QList<CandleStick> fresh;
    for (int i = 95; i <= 105; ++i)
        fresh << bar(i * 60, 3.0);
    manager.updateChartHistoryFromServer(reply("EURUSD", 1, fresh));
    manager.waitForFileThreads();
    QCoreApplication::processEvents();

    // Trace: the file holds times 60 to 6000, the reply 5700 to 6300 with base 3. The file bars
    // before 5700 are the first 94, 60 to 5640, and the reply wins from 5700 on.
    const QList<CandleStick> expected = old.mid(0, 94) + fresh;
    QVERIFY(sameBars(manager.candles("EURUSD", 1), expected));
    // The rewritten file is the same list less its newest bar, 6300.
    QVERIFY(sameBars(CandleHistoryFile::read(path).toList(), expected.mid(0, expected.size() - 1)));
}

void TestChartManager::earlierAccountLoadDropped()
{
    // Fifty files for the first account, each to be loaded by setAccount.
    for (int i = 0; i < 50; ++i)
        writeFile(historyFile(Account, QString("SYM%1").arg(i), 60), records({bar(100), bar(160)}));

    ChartManager manager(nullptr);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    manager.setAccount(Account, Server);
    // Changing account at once means any load still going for the first account must deliver
    // nothing: no signal and no bars.
    manager.setAccount(OtherAccount, Server);
    manager.waitForFileThreads();
    QCoreApplication::processEvents();

    QCOMPARE(ready.count(), 0);
    for (int i = 0; i < 50; ++i)
        QVERIFY(manager.candles(QString("SYM%1").arg(i), 60).isEmpty());

    // Back to the first account: its files load again.
    manager.setAccount(Account, Server);
    // All fifty load again, one signal each.
    QVERIFY(TestHelpers::waitForSignals(ready, 50));
    QCOMPARE(manager.candles("SYM7", 60).size(), 2);
}

void TestChartManager::noFileWorkOutlivesManager()
{
    const QString path = historyFile(Account, "EURUSD", 1);
    QList<CandleStick> bars;
    // 200,000 bars at times 0, 60, ... up to 199,999 * 60.
    for (int i = 0; i < 200000; ++i)
        bars << bar(i * 60);
    {
        // The manager is destroyed at the end of this block with the large rewrite and the append
        // possibly still pending, and no waitForFileThreads call.
        auto manager = std::make_unique<ChartManager>(nullptr);
        manager->setAccount(Account, Server);
        QJsonObject big = reply("EURUSD", 1, bars);
        manager->updateChartHistoryFromServer(big);
        manager->appendCandleStick("EURUSD", 1, 200000 * 60, 1, 1, 1, 1);
    }
    // The manager waited: the rewrite and the append are complete now.
    QCOMPARE(QFileInfo(path).size(), qint64(200000) * CandleHistoryFile::RecordSize);
    const QVector<CandleStick> onDisk = CandleHistoryFile::readRecords(path);
    QCOMPARE(onDisk.constLast().time, qint64(200000) * 60);
    QCOMPARE(onDisk.at(199998).time, qint64(199998) * 60);
}

void TestChartManager::rewriteIsAtomic()
{
    // A hard link keeps the file's old contents when the rewrite goes to a
    // new file that is renamed over it; a rewrite in place would change both.
    const QString path = historyFile(Account, "EURUSD", 60);
    writeFile(path, records({bar(100), bar(160)}));
    // A second name for the same file, made with the POSIX link call.
    const QString link = path + ".link";
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);

    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    manager.updateChartHistoryFromServer(reply("EURUSD", 60, {bar(160, 5), bar(220, 5), bar(280, 5)}));
    manager.waitForFileThreads();

    // The path shows the new contents, all but the newest 280, while the link still shows the two
    // old records.
    QVERIFY(sameBars(CandleHistoryFile::read(path).toList(), {bar(100), bar(160, 5), bar(220, 5)}));
    QVERIFY(sameBars(CandleHistoryFile::read(link).toList(), {bar(100), bar(160)}));
}

void TestChartManager::symbolNamesStayInsideAccountFolder_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::newRow("parent folders") << "../../../escape";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("slash") << "EUR/USD";
    QTest::newRow("backslash") << "EUR\\USD";
    QTest::newRow("drive") << "C:\\Windows";
    QTest::newRow("refused characters") << "A*B?C\"D<E>F|G";
    QTest::newRow("control character") << QString("EUR") + QChar(0x01) + "USD";
    QTest::newRow("percent") << "100%";
    QTest::newRow("absolute") << "/etc/passwd";
}

void TestChartManager::symbolNamesStayInsideAccountFolder()
{
    QFETCH(QString, symbol);
    const QString historyFolder = ChartPaths::historyFolder(Server, Account);
    {
        ChartManager manager(nullptr);
        manager.setAccount(Account, Server);
        manager.updateChartHistoryFromServer(reply(symbol, 60, {bar(100), bar(160)}));
        manager.appendCandleStick(symbol, 60, 220, 1, 1, 1, 1);
        // A settings file is written too, so both the history and the settings name of the symbol
        // are checked.
        manager.setChartObjects(symbol, 60, {ChartObjectData{1, 1.0, 2, 2.0, "Trend 1"}}, true);
    }
    // The same folder as configRoot(); the scan starts one level higher, so a file that climbed
    // out of the server folder is found as well.
    const QString root = QFileInfo(QFileInfo(ChartPaths::historyFolder(Server, Account)).path()).path();
    QStringList files;
    QDirIterator it(QFileInfo(root).path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // Exactly two files anywhere: one history file and one settings file, each in its account
    // folder.
    QCOMPARE(files.size(), 2);
    for (const QString& file : files) {
        const QString folder = QFileInfo(file).path();
        QVERIFY2(folder == historyFolder || folder == ChartPaths::settingsFolder(Server, Account), qPrintable(file));
    }

    // And it loads back under its own name.
    ChartManager manager(nullptr);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    manager.setAccount(Account, Server);
    QVERIFY(TestHelpers::waitForSignals(ready, 1));
    QCOMPARE(ready.at(0).at(0).toString(), symbol);
    // The reply saved only 100, its newest bar 160 left out; the append at 220 was saved after it.
    QCOMPARE(times(manager.candles(symbol, 60)), (QList<qint64>{100, 220})); // all but the newest, then the append
    QCOMPARE(manager.chartObjects(symbol, 60).size(), 1);
}

void TestChartManager::noFilesWithoutAccount()
{
    ChartManager manager(nullptr);
    // No account yet: bars are held but there is no folder to write them to.
    manager.updateChartHistoryFromServer(reply("EURUSD", 60, {bar(100), bar(160)}));
    manager.appendCandleStick("EURUSD", 60, 220, 1, 1, 1, 1);
    // An empty server name gives an empty history folder, so this account has no folder either.
    manager.setAccount(Account, QString());
    manager.updateChartHistoryFromServer(reply("EURUSD", 60, {bar(100), bar(160)}));
    manager.waitForFileThreads();
    // No folder was made at all, yet the cache holds the two bars.
    QVERIFY(!QFileInfo::exists(configRoot()));
    QCOMPARE(manager.candles("EURUSD", 60).size(), 2);
}

void TestChartManager::requestThroughTradeClient()
{
    TradeServerPeer peer;
    QVERIFY(peer.listen());
    TradeClient client;
    ChartManager manager(&client);
    // The manager receives replies only through this connection.
    connect(&client, &TradeClient::chartHistoryReceived, &manager, &ChartManager::onChartHistoryReply);
    QSignalSpy login(&client, &TradeClient::loginSuccess);
    QVERIFY(client.connectToServer(peer.url(), Account, "secret", Server));
    QVERIFY(TestHelpers::waitForSignals(login, 1, 10000));
    manager.setAccount(Account, Server);

    // Drops the login traffic so the first frame seen is the history request.
    peer.clearFrames();
    manager.requestChartHistory("EURUSD", 60, 1700000000, -1);
    QVERIFY(TestHelpers::waitUntil([&] { return !peer.requests().isEmpty(); }, 10000));
    const QJsonObject request = peer.requests().constFirst();
    QCOMPARE(request.value("req_code").toInt(), 3);
    QCOMPARE(request.value("symbol").toString(), QString("EURUSD"));
    QCOMPARE(request.value("interval").toInt(), 60);
    // from and login are read as 64-bit values, since toInt does not return values beyond int
    // range.
    QCOMPARE(request.value("from").toVariant().toLongLong(), qint64(1700000000));
    QCOMPARE(request.value("to").toInt(), -1);
    QCOMPARE(request.value("login").toVariant().toLongLong(), Account);

    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    // The peer pushes a reply for the asked series; it reaches the manager through
    // chartHistoryReceived.
    peer.push(reply("EURUSD", 60, {bar(100), bar(160)}));
    QVERIFY(TestHelpers::waitForSignals(ready, 1, 10000));
    QCOMPARE(manager.candles("EURUSD", 60).size(), 2);
}

void TestChartManager::requestRefused_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("interval");
    QTest::addColumn<qint64>("from");
    QTest::newRow("empty symbol") << "" << 60 << qint64(0);
    QTest::newRow("interval 0") << "EURUSD" << 0 << qint64(0);
    QTest::newRow("negative interval") << "EURUSD" << -1 << qint64(0);
    QTest::newRow("negative from") << "EURUSD" << 60 << qint64(-1);
}

void TestChartManager::requestRefused()
{
    QFETCH(QString, symbol);
    QFETCH(int, interval);
    QFETCH(qint64, from);

    ChartManager withoutClient(nullptr);
    // Without a TradeClient a request has nowhere to go and must simply return.
    withoutClient.requestChartHistory("EURUSD", 60, 0, -1); // no client: nothing, no crash

    TradeServerPeer peer;
    QVERIFY(peer.listen());
    TradeClient client;
    ChartManager manager(&client);
    QSignalSpy login(&client, &TradeClient::loginSuccess);
    QVERIFY(client.connectToServer(peer.url(), Account, "secret", Server));
    QVERIFY(TestHelpers::waitForSignals(login, 1, 10000));
    peer.clearFrames();

    manager.requestChartHistory(symbol, interval, from, -1);
    // MARK is valid and sent after the refused one: since frames go out in order, once MARK
    // arrives an earlier frame would already be there, so seeing exactly one request, MARK, shows
    // the refused one was never sent, with no timeout to wait out.
    manager.requestChartHistory("MARK", 60, 0, -1); // the next request that does go out
    QVERIFY(TestHelpers::waitUntil([&] { return !peer.requests().isEmpty(); }, 10000));
    QCOMPARE(peer.requests().size(), 1);
    QCOMPARE(peer.requests().constFirst().value("symbol").toString(), QString("MARK"));
}

QTEST_GUILESS_MAIN(TestChartManager)
#include "tst_chartmanager.moc"
