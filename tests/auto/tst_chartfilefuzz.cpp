// Hostile chart files: settings files (".csf") and the drawn-object
// counters of the program's settings store (Client.conf), with ids, counts
// and sizes at the integer limits and random damage. Whatever they hold, a
// chart window puts back what is whole, never computes an id past its bound
// (the sanitizer build checks), keeps a damaged file aside with one journal
// line and loses no entry that was whole.

#include "AccountPaths.h"
#include "ChartManager.h"
#include "ChartObjectCounter.h"
#include "ChartPaths.h"
#include "ChartSession.h"
#include "ChartSettingsFile.h"
#include "Logger.h"
#include "MetaTypes.h"
#include "SymbolChartWidget.h"
#include "TestHelpers.h"
#include "TradeReplies.h"

#include <QDataStream>
#include <QDir>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <limits>

namespace {

const QString Server = QStringLiteral("Fuzz-Server");
const qint64 Account = 7001;
const qint32 IntMax = std::numeric_limits<qint32>::max();
const qint32 IntMin = std::numeric_limits<qint32>::min();

// Builds the path of the settings file that a chart window for this symbol and period reads, so
// each row writes exactly where the chart will look.
QString settingsPath(const QString& symbol, int period)
{
    return ChartPaths::settingsFolder(Server, Account) + '/' + ChartPaths::settingsFileName(symbol, period);
}

// Any count a file may claim; this one means "the true count".
const qint64 TrueCount = std::numeric_limits<qint64>::min();

// A settings file as the format lays it out; the counts may lie.
QByteArray csf(const QList<ChartObjectData>& objects, const QList<double>& levels = {}, qint64 objectCount = TrueCount,
               qint64 colorCount = 1)
{
    // Writes a colour count, one colour string, an object count, then x1, y1, x2, y2 and the name
    // of each object, then a level count and the levels. Exactly one colour string is always
    // written, so any colorCount other than 1 makes a reader expect colours that are not there.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Uses the format's own stream version, so the doubles and strings are encoded as
    // ChartSettingsFile reads them.
    out.setVersion(ChartSettingsFile::StreamVersion);
    out << qint32(colorCount) << QStringLiteral("#ff102030");
    // TrueCount is the qint64 minimum, so no qint32 value a caller passes, such as IntMin, IntMax
    // or -1, can be mistaken for it. With IntMax and two objects, the file promises far more
    // records than follow.
    out << qint32(objectCount == TrueCount ? objects.size() : objectCount);
    for (const ChartObjectData& o : objects)
        out << qint32(o.x1) << o.y1 << qint32(o.x2) << o.y2 << o.name;
    out << qint32(levels.size());
    for (double level : levels)
        out << level;
    return bytes;
}

ChartObjectData line(const QString& name)
{
    // Only the name varies between objects, so each row differs only in the kind and id spelled in
    // the name.
    return {3, 1.1, 9, 1.12, name};
}

// The restored order need not match the file order, so both sides of each comparison are sorted.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList namesOf(const QList<ChartObjectData>& objects)
{
    QStringList names;
    for (const ChartObjectData& object : objects)
        names << object.name;
    return names;
}

// Journal lines that speak of `text`.
int journalLinesAbout(const QSignalSpy& journal, const QString& text)
{
    // Takes the third argument of each logMessage emission as its text. The bool from contains
    // adds 0 or 1, so the result counts matching lines rather than occurrences.
    int found = 0;
    for (const QList<QVariant>& entry : journal)
        found += entry.at(2).toString().contains(text);
    return found;
}

bool keptAside(const QString& path)
{
    const QFileInfo info(path);
    // True when the folder holds at least one file named as the file plus ".damaged-" and any
    // suffix; this does not check how many such files there are.
    return !QDir(info.path()).entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files).isEmpty();
}

// Objects (not their Fibonacci labels, which are never saved) a chart shows.
QStringList savedKinds(const QStringList& shown)
{
    // In the "ids at the bound" row, the chart shows three names, but the rewritten file is
    // expected to hold only the two that are not labels.
    QStringList saved;
    for (const QString& name : shown) {
        if (!name.startsWith(QLatin1String("Fibonacci Label")))
            saved << name;
    }
    return saved;
}

void clickAtCentre(SymbolChartWidget& chart, int state)
{
    // Sets the draw mode directly on the widget, then sends a press with the left button held and
    // a release with no buttons, as a real click would.
    chart.drawState = state;
    const QPoint at(chart.width() / 2, chart.height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, chart.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &event);
    }
}

} // namespace

class TestChartFileFuzz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void settingsFiles_data();
    void settingsFiles();
    void randomlyDamagedSettingsFiles();
    void storedCounters_data();
    void storedCounters();

private:
    // A manager on the fuzz account with bars cached for `symbol`, so that
    // a chart window puts its saved objects back at once.
    std::unique_ptr<ChartManager> managerWithBars(const QString& symbol);
};

void TestChartFileFuzz::initTestCase()
{
    // Runs once before every test function.
    registerMetaTypes();
}

void TestChartFileFuzz::init()
{
    // Runs before each data row, so no file or stored counter from an earlier row reaches the next
    // one.
    QDir(AccountPaths::accountFolder(Server, Account)).removeRecursively();
    QSettings(QStringLiteral("Orvanta"), QStringLiteral("Client")).clear();
}

std::unique_ptr<ChartManager> TestChartFileFuzz::managerWithBars(const QString& symbol)
{
    auto manager = std::make_unique<ChartManager>(nullptr);
    manager->setAccount(Account, Server);
    // Caches 40 bars of period 60 for the symbol before any chart window opens.
    manager->updateChartHistoryFromServer(TradeReplies::chartHistory(symbol, 60, risingBars(1699999200, 60, 40)));
    return manager;
}

void TestChartFileFuzz::settingsFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("shown"); // the chart's objects once restored
    QTest::addColumn<int>("shownCount");    // for the rows too long to list
    QTest::addColumn<bool>("damaged");

    const auto row = [](const char* name, const QByteArray& content, const QStringList& shown, bool damaged) {
        // shownCount is taken from the list, so only the rows appended below give a count without
        // names.
        QTest::newRow(name) << content << shown << shown.size() << damaged;
    };
    row("whole file", csf({line("Horizontal Line 3"), line("Trend Line 5")}, {1.1}),
        {"Horizontal Line 3", "Trend Line 5"}, false);
    // These ids are kept: the file is not damaged and the Fibonacci object's label shows with the
    // next id, 999999998.
    row("ids at the bound", csf({line("Horizontal Line 999999999"), line("Fibonacci 999999997 (50%)")}),
        {"Horizontal Line 999999999", "Fibonacci 999999997 (50%)", "Fibonacci Label 999999998 (50%)"}, false);
    // An id past the bound drops just that object; the rest is restored, and the file counts as
    // damaged.
    row("Fibonacci id at the int limit", csf({line("Fibonacci 2147483647 (23.6%)"), line("Vertical Line 4")}),
        {"Vertical Line 4"}, true);
    row("line id at the int limit", csf({line("Horizontal Line 2147483647"), line("Vertical Line 4")}),
        {"Vertical Line 4"}, true);
    row("id past the bound", csf({line("Trend Line 1000000000"), line("Vertical Line 4")}), {"Vertical Line 4"}, true);
    // The digits exceed any integer type, so reading the id must fail without wrapping round.
    row("id past every integer", csf({line("Trend Line 99999999999999999999"), line("Vertical Line 4")}),
        {"Vertical Line 4"}, true);
    row("id at the negative limit", csf({line("Vertical Line -2147483648"), line("Trend Line 2")}), {"Trend Line 2"},
        true);
    // Ids start at 1, which matches the objectId >= 1 check below.
    row("id 0", csf({line("Horizontal Line 0"), line("Trend Line 2")}), {"Trend Line 2"}, true);
    row("price not a number", csf({{1, qQNaN(), 2, 1.1, "Trend Line 2"}, line("Vertical Line 4")}), {"Vertical Line 4"},
        true);
    row("infinite price", csf({{1, 1.1, 2, qInf(), "Trend Line 2"}, line("Vertical Line 4")}), {"Vertical Line 4"},
        true);
    row("name past the length cap", csf({line("Trend Line 2" + QString(300, ' ')), line("Vertical Line 4")}),
        {"Vertical Line 4"}, true);
    row("level not a number", csf({line("Vertical Line 4")}, {qQNaN(), 1.2}), {"Vertical Line 4"}, true);
    // A negative count restores nothing, not even the object whose bytes follow.
    row("negative object count", csf({line("Vertical Line 4")}, {}, -1), {}, true);
    row("object count at the negative limit", csf({line("Vertical Line 4")}, {}, IntMin), {}, true);
    // Both objects are restored, and the reader then runs out of data, which marks the file as
    // damaged.
    row("object count at the int limit", csf({line("Vertical Line 4"), line("Trend Line 5")}, {}, IntMax),
        {"Vertical Line 4", "Trend Line 5"}, true);
    row("colour count at the int limit", csf({line("Vertical Line 4")}, {}, TrueCount, IntMax), {}, true);
    row("cut inside an object", csf({line("Vertical Line 4"), line("Trend Line 5")}).chopped(20), {"Vertical Line 4"},
        true);
    row("empty file", QByteArray(), {}, true);

    QList<ChartObjectData> many;
    // Makes MaxObjects + 5 objects. x wraps modulo 200 and each price differs, so the objects are
    // distinct yet stay on the bars.
    for (int i = 1; i <= ChartSettingsFile::MaxObjects + 5; ++i)
        many.append({i % 200, 1.1, i % 200 + 3, 1.1 + i * 1e-5, QStringLiteral("Trend Line %1").arg(i)});
    // Names are not listed; exactly MaxObjects objects are expected on the chart, and the
    // rewritten file is still compared below.
    QTest::newRow("more objects than the cap")
        << csf(many, {1.5}) << QStringList() << ChartSettingsFile::MaxObjects << true;
    QByteArray huge = csf({line("Vertical Line 4")});
    // A valid file followed by MaxFileBytes zero bytes, so it exceeds the cap by the valid part's
    // length. Nothing is restored.
    huge.append(QByteArray(int(ChartSettingsFile::MaxFileBytes), '\0'));
    QTest::newRow("larger than the size cap") << huge << QStringList() << 0 << true;
}

void TestChartFileFuzz::settingsFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, shown);
    QFETCH(int, shownCount);
    QFETCH(bool, damaged);
    const QString symbol = QStringLiteral("EURUSD");
    const QString path = settingsPath(symbol, 60);
    // The file is written before the manager and the chart exist, because the chart reads it when
    // constructed.
    QVERIFY(TestHelpers::writeFileBytes(path, content));

    // The spy is attached before anything opens the file, so no journal line is missed.
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    auto manager = managerWithBars(symbol);
    QStringList restored;
    {
        SymbolChartWidget chart(manager.get(), symbol, 60);
        const QMap<QCPAbstractItem*, QString> objects = chart.currentObjects();
        QCOMPARE(objects.size(), shownCount);
        restored = objects.values();
        if (!shown.isEmpty())
            QCOMPARE(sorted(restored), sorted(shown));
        for (QCPAbstractItem* item : objects.keys())
            QVERIFY(chart.objectId(item) >= 1 && chart.objectId(item) <= ChartObjectData::MaxId + 1);
    } // closing saves

    // A damaged file yields exactly one journal line naming its path, and a whole file yields
    // none.
    QCOMPARE(journalLinesAbout(journal, path), damaged ? 1 : 0);
    QCOMPARE(keptAside(path), damaged);
    // What was whole is in the new file, which reads whole.
    ChartSettingsFile::Content now;
    // read succeeds even on damage; the damage field, not the return value, tells whether the file
    // was whole.
    QVERIFY(ChartSettingsFile::read(path, &now));
    QCOMPARE(now.damage, QString());
    QCOMPARE(sorted(namesOf(now.objects)), sorted(savedKinds(restored)));
}

// Seeded random damage to a file with ids near the bound: flipped bytes,
// cuts, integer limits written over counts and lengths, trailing garbage.
void TestChartFileFuzz::randomlyDamagedSettingsFiles()
{
    // The base file holds an id at the bound, a Fibonacci object, a line with its own coordinates
    // and two levels.
    const QByteArray base = csf({line("Horizontal Line 999999999"),
                                 line("Fibonacci 41 (61.8%)"),
                                 line("Vertical Line 7"),
                                 {2, 1.2, 30, 1.3, "Trend Line 8"}},
                                {1.1, 1.15});
    // Values that are written over one 4-byte word of the file, whether that word is a count, a
    // length or part of a number.
    const qint32 limits[] = {IntMax, IntMin, -1, 0, 0x7ffffff0, ChartObjectData::MaxId, ChartObjectData::MaxId + 1};
    // A fixed seed makes every run's damage repeat exactly, so a failing run number can be
    // reproduced.
    QRandomGenerator random(20261214);
    auto manager = managerWithBars(QStringLiteral("EURUSD"));
    for (int run = 0; run < 150; ++run) {
        QByteArray bytes = base;
        // Picks one of four kinds of damage for each run.
        switch (random.bounded(4)) {
        case 0:
            for (int i = 0, n = 1 + random.bounded(8); i < n; ++i)
                bytes[random.bounded(bytes.size())] = char(random.bounded(256));
            break;
        case 1:
            // The new length ranges from 0 to size - 1, so at least one byte is always lost.
            bytes.truncate(random.bounded(bytes.size()));
            break;
        case 2: {
            const qint32 value = limits[random.bounded(int(std::size(limits)))];
            // bounded(size - 4) is at most size - 5, and clearing the low two bits rounds down to
            // a multiple of 4. The word always fits inside the file, and offset 0, the colour
            // count, can be hit.
            const int at = random.bounded(bytes.size() - 4) & ~3;
            QByteArray word;
            // Written with a default stream; a qint32 is encoded the same way as in csf.
            QDataStream(&word, QIODevice::WriteOnly) << value;
            bytes.replace(at, 4, word);
            break;
        }
        default:
            // One to 64 random bytes are appended after the valid end.
            for (int i = 0, n = 1 + random.bounded(64); i < n; ++i)
                bytes.append(char(random.bounded(256)));
        }
        // A symbol per run: nothing cached from the runs before.
        const QString symbol = QStringLiteral("FZ%1").arg(run);
        const QString path = settingsPath(symbol, 60);
        QVERIFY(TestHelpers::writeFileBytes(path, bytes));
        ChartSettingsFile::Content read;
        // The damaged file is read first to learn whether the reader finds damage; the file must
        // be kept aside exactly when it does.
        QVERIFY(ChartSettingsFile::read(path, &read));
        // Caches bars for this run's fresh symbol, so its chart restores objects at once.
        manager->updateChartHistoryFromServer(TradeReplies::chartHistory(symbol, 60, risingBars(1699999200, 60, 40)));
        {
            SymbolChartWidget chart(manager.get(), symbol, 60);
            // The bound leaves room for one unsaved label beside each of up to MaxObjects objects.
            QVERIFY(chart.currentObjects().size() <= 2 * ChartSettingsFile::MaxObjects);
            // Whatever ids the damage produced, the counter stays from 0 to MaxId + 1.
            QVERIFY(chart.objectCounter() >= 0 && chart.objectCounter() <= ChartObjectData::MaxId + 1);
        }
        QCOMPARE(keptAside(path), !read.damage.isEmpty());
        ChartSettingsFile::Content now;
        QVERIFY(ChartSettingsFile::read(path, &now));
        // The message names the run and the damage text, so a failure can be traced back to its
        // input.
        QVERIFY2(now.damage.isEmpty(), qPrintable(QStringLiteral("run %1: %2").arg(run).arg(now.damage)));
    }
}

void TestChartFileFuzz::storedCounters_data()
{
    // Each row sets the stored counter, the ids saved in the chart's file, and the name the next
    // drawn line must get.
    QTest::addColumn<QVariant>("stored"); // the Client.conf entry; invalid for none
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("drawn");
    QTest::addColumn<bool>("damaged");

    QTest::newRow("none") << QVariant() << QStringList() << "Horizontal Line 1" << false;
    QTest::newRow("12") << QVariant("12") << QStringList() << "Horizontal Line 13" << false;
    QTest::newRow("0") << QVariant("0") << QStringList() << "Horizontal Line 1" << false;
    // At the bound the counter starts again from 1, and this is not damage, so no journal line is
    // written.
    QTest::newRow("at the bound") << QVariant("999999999") << QStringList() << "Horizontal Line 1" << false;
    QTest::newRow("at the bound with ids in use")
        << QVariant("999999999") << QStringList{"Vertical Line 1", "Vertical Line 3"} << "Horizontal Line 4" << false;
    QTest::newRow("saved id at the bound")
        << QVariant() << QStringList{"Vertical Line 999999999", "Trend Line 2"} << "Horizontal Line 3" << false;
    QTest::newRow("int limit") << QVariant("2147483647") << QStringList() << "Horizontal Line 1" << true;
    QTest::newRow("int limit with saved lines")
        << QVariant("2147483647") << QStringList{"Trend Line 5"} << "Horizontal Line 6" << true;
    QTest::newRow("negative limit") << QVariant("-2147483648") << QStringList() << "Horizontal Line 1" << true;
    QTest::newRow("-1") << QVariant("-1") << QStringList() << "Horizontal Line 1" << true;
    QTest::newRow("past every integer") << QVariant("99999999999999999999") << QStringList() << "Horizontal Line 1"
                                        << true;
    QTest::newRow("not a number") << QVariant("many") << QStringList() << "Horizontal Line 1" << true;
}

// Drawing a line takes the next id from the stored counter: within bounds,
// and a damaged counter is reset with one journal line.
void TestChartFileFuzz::storedCounters()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, saved);
    QFETCH(QString, drawn);
    QFETCH(bool, damaged);
    // A symbol per row: ids handed out in this process count for their symbol.
    static int row = 0;
    const QString symbol = QStringLiteral("CNT%1").arg(++row);
    if (stored.isValid())
        QSettings(QStringLiteral("Orvanta"), QStringLiteral("Client")).setValue(symbol + "_objects", stored);
    QList<ChartObjectData> records;
    for (const QString& name : saved)
        records.append({4, 1.1, 4, 1.2, name});
    // The file is written even for an empty list, holding zero objects.
    QVERIFY(TestHelpers::writeFileBytes(settingsPath(symbol, 60), csf(records)));

    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    auto manager = managerWithBars(symbol);
    {
        SymbolChartWidget chart(manager.get(), symbol, 60);
        // The chart is sized, shown and replotted first, so the axes map pixels and the click
        // lands inside the plot.
        chart.resize(800, 600);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
        const QStringList before = chart.currentObjects().values();
        clickAtCentre(chart, SymbolChartWidget::DrawHorizontalLine);
        QStringList added = chart.currentObjects().values();
        // Removes the names that were present before the click, leaving only what the click drew;
        // exactly one new line is expected.
        for (const QString& name : before)
            added.removeOne(name);
        QCOMPARE(added, QStringList{drawn});
    }
    QCOMPARE(journalLinesAbout(journal, QStringLiteral("drawn-object counter of %1").arg(symbol)), damaged ? 1 : 0);
    int counter = -1;
    // After drawing, the stored counter parses as a valid id, even in rows that started damaged or
    // absent.
    QCOMPARE(ChartObjectData::readId(
                 QSettings(QStringLiteral("Orvanta"), QStringLiteral("Client")).value(symbol + "_objects").toString(),
                 &counter),
             ChartObjectData::IdState::Valid);
    // ChartObjectCounter reports the same value that the settings store now holds.
    QCOMPARE(ChartObjectCounter::stored(symbol), counter);
}

QTEST_MAIN(TestChartFileFuzz)
#include "tst_chartfilefuzz.moc"
