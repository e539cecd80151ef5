/*
 * Unit tests for the layers under ChartManager: the fixed-size binary records of
 * CandleHistoryFile, the ordering and merge rules of CandleSeries, and how ChartPaths turns
 * symbols, servers and logins into file and folder names and back. Records are checked byte for
 * byte against QDataStream output of a qint64 time followed by four doubles, so files written by
 * plain QDataStream code read the same way. Every file test works in the one QTemporaryDir member
 * under a name of its own.
 */
#include "CandleHistoryFile.h"
#include "CandleSeries.h"
#include "ChartPaths.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

namespace {
// A valid bar for a positive base: bar(3, 9) is open 9, high 9.5, low 8.5, close 9.25.
CandleStick bar(qint64 time, double base = 1.0)
{
    return CandleStick{time, base, base + 0.5, base - 0.5, base + 0.25};
}

// One bar per time, all with one base, in the order given, which may be out of order or repeated.
QVector<CandleStick> bars(const QList<qint64>& times, double base = 1.0)
{
    QVector<CandleStick> out;
    for (qint64 t : times)
        out << bar(t, base);
    return out;
}

// "time:open" for each bar, to compare merges at a glance.
QStringList describe(const CandleSeries& series)
{
    QStringList out;
    for (const CandleStick& c : series.bars())
        out << QString("%1:%2").arg(c.time).arg(c.open);
    return out;
}
} // namespace

class TestChartManagerFiles : public QObject
{
    Q_OBJECT

private slots:
    void recordsMatchDataStream_data();
    void recordsMatchDataStream();
    void dataStreamFileReads();
    void cutShortFiles_data();
    void cutShortFiles();
    void emptyListLeavesFile();
    void seriesFromRecords_data();
    void seriesFromRecords();
    void merge_data();
    void merge();
    void putNewest();
    void ordinaryNamesUnchanged_data();
    void ordinaryNamesUnchanged();
    void unsafeNamesEncoded_data();
    void unsafeNamesEncoded();
    void parseSplitsAtLastUnderscore_data();
    void parseSplitsAtLastUnderscore();
    void refusedAccountsAndNames();

private:
    // Shared by all file tests and removed with the test object; each test picks its own file name
    // so none reads another's file.
    QTemporaryDir dir;
};

void TestChartManagerFiles::recordsMatchDataStream_data()
{
    QTest::addColumn<int>("version");
    // The layout must not depend on the stream version: the same bytes are expected for each of
    // these.
    QTest::newRow("Qt 5.0") << int(QDataStream::Qt_5_0);
    QTest::newRow("Qt 5.15") << int(QDataStream::Qt_5_15);
    QTest::newRow("default") << int(QDataStream().version());
}

void TestChartManagerFiles::recordsMatchDataStream()
{
    QFETCH(int, version);
    // Edge values: a negative time, the largest double and the smallest denormal, a time of 2^53 +
    // 1 that a double cannot hold exactly, so the time must never pass through a double, negative
    // zero, whose sign bit must survive, and the smallest qint64.
    const QVector<CandleStick> sample{
        CandleStick{-5, -1.5, std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), 0.1},
        CandleStick{Q_INT64_C(9007199254740993), 1.23456789012345, 2, 3, 4},
        CandleStick{std::numeric_limits<qint64>::min(), -0.0, 1e-300, 65536.5, 7}};
    const QString path = dir.filePath("stream");
    QVERIFY(CandleHistoryFile::write(path, sample));

    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    out.setVersion(version);
    for (const CandleStick& c : sample)
        out << c.time << c.open << c.high << c.low << c.close;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
    // Three records in the QDataStream bytes fix RecordSize at 8 bytes of time plus four 8-byte
    // doubles, 40 bytes.
    QCOMPARE(expected.size(), 3 * CandleHistoryFile::RecordSize);
}

void TestChartManagerFiles::dataStreamFileReads()
{
    const QString path = dir.filePath("fromstream");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_5_0);
    // Two records written by hand, fields in the order time, open, high, low, close.
    out << qint64(100) << 1.0 << 2.0 << 0.5 << 1.5 << qint64(160) << 1.5 << 2.5 << 1.0 << 2.0;
    file.close();
    const QVector<CandleStick> read = CandleHistoryFile::readRecords(path);
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(1).time, qint64(160));
    // The fourth value after 160 is low, 1.0, and the fifth of the first record is close, 1.5,
    // which pins the field order.
    QCOMPARE(read.at(1).low, 1.0);
    QCOMPARE(read.at(0).close, 1.5);
}

void TestChartManagerFiles::cutShortFiles_data()
{
    // Lengths of a cut-short last record: one byte, the eight bytes of its time only, and 39, one
    // short of a whole 40-byte record.
    QTest::addColumn<int>("extra"); // bytes of a final record
    QTest::newRow("1 byte") << 1;
    QTest::newRow("time only") << 8;
    QTest::newRow("all but one byte") << 39;
}

void TestChartManagerFiles::cutShortFiles()
{
    QFETCH(int, extra);
    const QString path = dir.filePath(QString("cut%1").arg(extra));
    QVERIFY(CandleHistoryFile::write(path, bars({100, 160, 220})));
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    char record[CandleHistoryFile::RecordSize];
    // The partial record has time 220 and zero prices; read in full it would replace 220:1 as the
    // later duplicate, so 220 keeping base 1 shows it was ignored.
    CandleHistoryFile::encode(CandleStick{220, 0, 0, 0, 0}, record);
    file.write(record, extra);
    file.close();

    const CandleSeries series = CandleHistoryFile::read(path);
    QCOMPARE(describe(series), (QStringList{"100:1", "160:1", "220:1"}));
}

void TestChartManagerFiles::emptyListLeavesFile()
{
    const QString path = dir.filePath("keep");
    QVERIFY(CandleHistoryFile::write(path, bars({100})));
    // Writing an empty list succeeds but leaves the one existing record in place; a missing file
    // reads as no records.
    QVERIFY(CandleHistoryFile::write(path, {}));
    QCOMPARE(CandleHistoryFile::readRecords(path).size(), 1);
    QVERIFY(CandleHistoryFile::readRecords(dir.filePath("missing")).isEmpty());
}

void TestChartManagerFiles::seriesFromRecords_data()
{
    QTest::addColumn<QVector<CandleStick>>("records");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("ascending") << bars({1, 2, 3}) << QStringList{"1:1", "2:1", "3:1"};
    // Trace of "out of order": records 5, 1, 3 (base 2), 1 (base 7) sort by time, and of the two
    // at 1 the later, base 7, wins: 1:7, 3:2, 5:1.
    QTest::newRow("appended duplicate, later wins")
        << (bars({1, 2, 3}) << bar(3, 9)) << QStringList{"1:1", "2:1", "3:9"};
    QTest::newRow("out of order") << (bars({5, 1}) << bar(3, 2) << bar(1, 7)) << QStringList{"1:7", "3:2", "5:1"};
    QTest::newRow("empty") << QVector<CandleStick>() << QStringList();
}

void TestChartManagerFiles::seriesFromRecords()
{
    QFETCH(QVector<CandleStick>, records);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(CandleSeries(records)), expected);
}

void TestChartManagerFiles::merge_data()
{
    QTest::addColumn<QVector<CandleStick>>("cached");
    QTest::addColumn<QVector<CandleStick>>("reply");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("into empty") << QVector<CandleStick>() << bars({1, 2}, 2) << QStringList{"1:2", "2:2"};
    QTest::newRow("all newer") << bars({1, 2}) << bars({3, 4}, 2) << QStringList{"1:1", "2:1", "3:2", "4:2"};
    QTest::newRow("overlap replaces") << bars({1, 2, 3}) << bars({2, 3, 4}, 2)
                                      << QStringList{"1:1", "2:2", "3:2", "4:2"};
    // A reply older than the cache fills in around it: 5 and 20 are added, 10 stays from the
    // cache, and 30 is taken from the reply.
    QTest::newRow("older fills gaps") << bars({10, 30}) << bars({5, 20, 30}, 2)
                                      << QStringList{"5:2", "10:1", "20:2", "30:2"};
    QTest::newRow("inside") << bars({1, 5, 9}) << bars({4, 6}, 2) << QStringList{"1:1", "4:2", "5:1", "6:2", "9:1"};
    QTest::newRow("equal newest") << bars({1, 2}) << bars({2}, 2) << QStringList{"1:1", "2:2"};
    QTest::newRow("nothing new") << bars({1, 2}) << QVector<CandleStick>() << QStringList{"1:1", "2:1"};
}

void TestChartManagerFiles::merge()
{
    QFETCH(QVector<CandleStick>, cached);
    QFETCH(QVector<CandleStick>, reply);
    QFETCH(QStringList, expected);
    CandleSeries series(cached);
    series.merge(CandleSeries(reply));
    QCOMPARE(describe(series), expected);

    // mergeUnder keeps ours on equal times: the reverse roles give the same set of times.
    CandleSeries under(reply);
    under.mergeUnder(CandleSeries(cached));
    // describe includes the open price, so the prices must match as well as the times: the reply's
    // bar wins on equal times either way.
    QCOMPARE(describe(under), expected);
}

void TestChartManagerFiles::putNewest()
{
    CandleSeries series(bars({100, 160}));
    // putNewest refuses a time before the newest, replaces the bar at the newest time and appends
    // a later one, returning whether it took the bar.
    QVERIFY(!series.putNewest(bar(100, 5)));
    QVERIFY(series.putNewest(bar(160, 5)));
    QVERIFY(series.putNewest(bar(220, 6)));
    QCOMPARE(describe(series), (QStringList{"100:1", "160:5", "220:6"}));
    // withoutNewest drops the last bar, and on an empty series returns an empty one.
    QCOMPARE(describe(series.withoutNewest()), (QStringList{"100:1", "160:5"}));
    QVERIFY(CandleSeries().withoutNewest().isEmpty());
}

void TestChartManagerFiles::ordinaryNamesUnchanged_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("history");
    QTest::newRow("plain") << "EURUSD"
                           << "EURUSD_60";
    QTest::newRow("suffix") << "EURUSD.m"
                            << "EURUSD.m_60";
    QTest::newRow("underscore") << "EUR_USD"
                                << "EUR_USD_60";
    QTest::newRow("leading dot") << ".US500"
                                 << ".US500_60";
    QTest::newRow("hash and blank") << "#AAPL US"
                                    << "#AAPL US_60";
    QTest::newRow("non-ASCII") << QString::fromUtf8("\xd0\x97\xd0\x9e\xd0\x9b")
                               << QString::fromUtf8("\xd0\x97\xd0\x9e\xd0\x9b_60");
}

void TestChartManagerFiles::ordinaryNamesUnchanged()
{
    QFETCH(QString, symbol);
    QFETCH(QString, history);
    QCOMPARE(ChartPaths::historyFileName(symbol, 60), history);
    QCOMPARE(ChartPaths::settingsFileName(symbol, 60), history + ".csf");
    QString parsed;
    int period = 0;
    // Parsing the history name gives back the symbol and the period.
    QVERIFY(ChartPaths::parseHistoryFileName(history, &parsed, &period));
    QCOMPARE(parsed, symbol);
    QCOMPARE(period, 60);
}

void TestChartManagerFiles::unsafeNamesEncoded_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("slash") << "EUR/USD"
                           << "EUR%2FUSD";
    QTest::newRow("parent") << "../x"
                            << "..%2Fx";
    QTest::newRow("backslash") << "a\\b"
                               << "a%5Cb";
    QTest::newRow("windows refused") << "a:b*c?d\"e<f>g|h"
                                     << "a%3Ab%2Ac%3Fd%22e%3Cf%3Eg%7Ch";
    QTest::newRow("percent") << "100%"
                             << "100%25";
    QTest::newRow("control") << QString("a") + QChar(0x0a) << "a%0A";
}

void TestChartManagerFiles::unsafeNamesEncoded()
{
    QFETCH(QString, symbol);
    QFETCH(QString, encoded);
    QCOMPARE(ChartPaths::encodeSymbol(symbol), encoded);
    QCOMPARE(ChartPaths::decodeSymbol(encoded), symbol);
    // The encoded name holds no separator, and parsing it decodes the symbol again.
    const QString file = ChartPaths::historyFileName(symbol, 5);
    QVERIFY(!file.contains('/') && !file.contains('\\'));
    QString parsed;
    int period = 0;
    QVERIFY(ChartPaths::parseHistoryFileName(file, &parsed, &period));
    QCOMPARE(parsed, symbol);
    QCOMPARE(period, 5);
}

void TestChartManagerFiles::parseSplitsAtLastUnderscore_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("period");
    QTest::newRow("two underscores") << "A_B_C_15" << true << "A_B_C" << 15;
    QTest::newRow("text period") << "EURUSD_abc" << true << "EURUSD" << 0;
    QTest::newRow("no underscore") << "EURUSD" << false << "" << 0;
    QTest::newRow("nothing before") << "_60" << false << "" << 0;
    QTest::newRow("lower-case escape") << "a%2fb_60" << false << "" << 0;
    QTest::newRow("needless escape") << "%41B_60" << false << "" << 0;
    QTest::newRow("bare percent") << "100%_60" << false << "" << 0;
}

void TestChartManagerFiles::parseSplitsAtLastUnderscore()
{
    QFETCH(QString, fileName);
    QFETCH(bool, accepted);
    QFETCH(QString, symbol);
    QFETCH(int, period);
    QString parsed;
    // Starts at -1 so an expected period of 0 must come from the parser, not be left over.
    int parsedPeriod = -1;
    QCOMPARE(ChartPaths::parseHistoryFileName(fileName, &parsed, &parsedPeriod), accepted);
    if (accepted) {
        QCOMPARE(parsed, symbol);
        QCOMPARE(parsedPeriod, period);
    }
}

void TestChartManagerFiles::refusedAccountsAndNames()
{
    // An empty symbol and a 300-character one both give no file name.
    QVERIFY(ChartPaths::historyFileName(QString(), 60).isEmpty());
    QVERIFY(ChartPaths::historyFileName(QString(300, 'A'), 60).isEmpty());
    // Without a server there is no folder; with one, the layout is server, then login, then
    // ChartHistory or ChartSettings.
    QVERIFY(ChartPaths::historyFolder(QString(), 1001).isEmpty());
    QVERIFY(ChartPaths::historyFolder("Server", 1001).endsWith("/Server/1001/ChartHistory"));
    QVERIFY(ChartPaths::settingsFolder("Server", 1001).endsWith("/Server/1001/ChartSettings"));
    // A server name never climbs out of the configuration folder either.
    const QString folder = ChartPaths::historyFolder("..", 1001);
    QVERIFY(!folder.isEmpty());
    // "..", which would climb out if used as a raw folder name, still yields a folder containing
    // "/config/".
    QVERIFY(QDir::cleanPath(folder).contains("/config/"));
}

QTEST_GUILESS_MAIN(TestChartManagerFiles)
#include "tst_chartmanagerfiles.moc"
