/*
 * Tests how ChartManager keeps each account's chart settings (colours, drawn objects and price
 * levels) in files under a folder per server and login. Most tests first write a file with
 * settingsBytes, which builds the bytes by hand with QDataStream. They then drive a ChartManager
 * through setAccount, the set/load/write/save calls and the chartColors/chartObjects getters, and
 * check the result either as raw bytes or through ChartSettingsFile::read. Colours are held per
 * symbol, while objects and levels are held per symbol and period. cleanup deletes both accounts'
 * folders after every test function and data row, so no file carries over.
 */
#include "ChartColorRole.h"
#include "ChartManager.h"
#include "ChartPaths.h"
#include "ChartSettingsFile.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTest>
#include <unistd.h>

namespace {
// The server name and the two logins choose the folders through ChartPaths::settingsFolder, and
// cleanup deletes the folders of both logins.
const QString Server = QStringLiteral("Velmarix-Demo");
const qint64 Account = 1001;
const qint64 OtherAccount = 2002;

// Builds the path the manager uses for one chart: the account's settings folder, then the file
// name ChartPaths gives for the symbol and period, for example EURUSD at 60.
QString settingsFile(qint64 login, const QString& symbol, int period)
{
    return ChartPaths::settingsFolder(Server, login) + '/' + ChartPaths::settingsFileName(symbol, period);
}

// Returns empty bytes when the file cannot be opened, so a missing file and an empty one compare
// alike; tests that must tell them apart use QFileInfo::exists.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// mkpath comes first because cleanup removed the account folders. QVERIFY only returns from this
// helper, so a failed open marks the test failed but the caller goes on running.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A settings file as the format describes it, built by hand.
QByteArray settingsBytes(const QStringList& colorNames, const QList<ChartObjectData>& objects,
                         const QList<double>& levels)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The version is pinned so these bytes can be compared byte for byte with what the manager
    // writes, as fileLayoutMatchesDataStream does.
    out.setVersion(QDataStream::Qt_5_0);
    out << qint32(colorNames.size());
    for (const QString& name : colorNames)
        out << name;
    out << qint32(objects.size());
    // Each object is stored as qint32 x1, double y1, qint32 x2, double y2 and then the name, all
    // in QDataStream's default big-endian order.
    for (const ChartObjectData& o : objects)
        out << qint32(o.x1) << o.y1 << qint32(o.x2) << o.y2 << o.name;
    out << qint32(levels.size());
    for (double level : levels)
        out << level;
    return bytes;
}

// A negative x, a tiny negative price and a name with non-ASCII UTF-8 bytes test sign, precision
// and string encoding on a round trip.
QList<ChartObjectData> twoObjects()
{
    return {ChartObjectData{10, 1.2345, 20, 1.3456, "Trend Line 1"},
            ChartObjectData{-3, 0.1, 7, -2.5e-7, QString::fromUtf8("Fibo \xc3\xa9 2")}};
}

// Placement is checked by ChartObjectData::samePlacement, and names are then compared pair by pair
// at equal indices.
bool sameObjectsAndNames(const QList<ChartObjectData>& a, const QList<ChartObjectData>& b)
{
    if (!ChartObjectData::samePlacement(a, b))
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).name != b.at(i).name)
            return false;
    }
    return true;
}
} // namespace

class TestChartManagerSettings : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void defaultsWithoutFile();
    void colorsCompletedFromDefaults_data();
    void colorsCompletedFromDefaults();
    void secondPeriodKeepsSymbolColours();
    void objectsDifferingOnlyInNamesChangeNothing();
    void setListsSaveOnlyOnChange();
    void saveWithNothingCachedWritesNothing();
    void saveKeepsWhatItNeverLoaded_data();
    void saveKeepsWhatItNeverLoaded();
    void roundTrip();
    void fileLayoutMatchesDataStream();
    void truncatedFileKeepsWholeEntries_data();
    void truncatedFileKeepsWholeEntries();
    void hugeCountStopsAtEnd();
    void missingFileOrFolder();
    void settingsDoNotCarryOverAccounts();
    void rewriteIsAtomic();
    void colorNames_data();
    void colorNames();
};

// Removes the parent of each account's settings folder, so files written by one test or data row
// never reach the next.
void TestChartManagerSettings::cleanup()
{
    QDir(QFileInfo(ChartPaths::settingsFolder(Server, Account)).path()).removeRecursively();
    QDir(QFileInfo(ChartPaths::settingsFolder(Server, OtherAccount)).path()).removeRecursively();
}

// With no file on disk, chartColors falls back to the eight default colours in role order, and
// objects come back empty. A ChartColorRole value cast to int indexes that list.
void TestChartManagerSettings::defaultsWithoutFile()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    const QList<ChartColor> expected{ChartColor::fromRgb(0, 0, 0),       ChartColor::fromRgb(255, 255, 255),
                                     ChartColor::fromRgb(255, 255, 255), ChartColor::fromRgb(0, 200, 200),
                                     ChartColor::fromRgb(220, 38, 38),   ChartColor::fromRgb(70, 70, 70),
                                     ChartColor::fromRgb(0, 200, 200),   ChartColor::fromRgb(220, 38, 38)};
    QCOMPARE(ChartManager::defaultColors(), expected);
    QCOMPARE(manager.chartColors("EURUSD", 60), expected);
    QVERIFY(manager.chartObjects("EURUSD", 60).isEmpty());
    QCOMPARE(ChartManager::defaultColors().at(int(ChartColorRole::BearOutline)), ChartColor::fromRgb(220, 38, 38));
}

// A stored name that parses overrides the default at its index. An invalid name, or an index past
// the stored count, takes the default. For example, "invalid at 2" gives red, red, d[2], red and
// then d[4] to d[7].
void TestChartManagerSettings::colorsCompletedFromDefaults_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QList<ChartColor>>("expected");

    const QList<ChartColor> d = ChartManager::defaultColors();
    const ChartColor red = ChartColor::fromRgb(255, 0, 0);
    // Alpha 128 is written as "#800000ff" in #aarrggbb form.
    const ChartColor blue = ChartColor::fromRgb(0, 0, 255, 128);
    QTest::newRow("three colours") << QStringList{"#ffff0000", "#800000ff", "#ffff0000"}
                                   << (QList<ChartColor>{red, blue, red} + d.mid(3));
    QTest::newRow("invalid at 2") << QStringList{"#ffff0000", "#ffff0000", "not a colour", "#ffff0000"}
                                  << (QList<ChartColor>{red, red, d.at(2), red} + d.mid(4));
    // Six-digit names read as opaque, and keywords match without regard to case ("Blue").
    QTest::newRow("six digits and a keyword")
        << QStringList{"#ff0000", "Blue"} << (QList<ChartColor>{red, ChartColor::fromRgb(0, 0, 255)} + d.mid(2));
    // Ten names, eight of them empty: the empty ones take the defaults. The entries past the eight
    // roles are kept as read, including an invalid ChartColor for "bad", rather than dropped.
    QTest::newRow("extra colours kept") << (QStringList() << ""
                                                          << ""
                                                          << ""
                                                          << ""
                                                          << ""
                                                          << ""
                                                          << ""
                                                          << ""
                                                          << "#ffff0000"
                                                          << "bad")
                                        << (d + QList<ChartColor>{red, ChartColor()});
}

void TestChartManagerSettings::colorsCompletedFromDefaults()
{
    QFETCH(QStringList, stored);
    QFETCH(QList<ChartColor>, expected);
    // Only colours are stored; the object and level sections have counts of zero.
    writeFile(settingsFile(Account, "EURUSD", 60), settingsBytes(stored, {}, {}));
    ChartManager manager(nullptr);
    // There is no loadChartSettings call: chartColors reads the file itself when nothing is
    // cached.
    manager.setAccount(Account, Server);
    QCOMPARE(manager.chartColors("EURUSD", 60), expected);
}

// Colours belong to the symbol, so after H1 is loaded, M5's green file colour is not shown.
// Objects and levels still come from each period's own file.
void TestChartManagerSettings::secondPeriodKeepsSymbolColours()
{
    writeFile(settingsFile(Account, "EURUSD", 60), settingsBytes({"#ffff0000"}, twoObjects(), {1.5}));
    writeFile(settingsFile(Account, "EURUSD", 5), settingsBytes({"#ff00ff00"}, twoObjects().mid(1), {2.5, 3.5}));
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);

    QVERIFY(manager.loadChartSettings("EURUSD", 60));
    QVERIFY(manager.loadChartSettings("EURUSD", 5));

    QCOMPARE(manager.chartColors("EURUSD", 5).at(0), ChartColor::fromRgb(255, 0, 0));
    QVERIFY(sameObjectsAndNames(manager.chartObjects("EURUSD", 60), twoObjects()));
    QVERIFY(sameObjectsAndNames(manager.chartObjects("EURUSD", 5), twoObjects().mid(1)));

    // Levels of each period reach its own file again.
    QVERIFY(manager.writeChartSettings("EURUSD", 5));
    // Read straight from disk: the M5 write kept M5's own levels and stored the symbol's red over
    // the green that M5's file held.
    ChartSettingsFile::Content content;
    QVERIFY(ChartSettingsFile::read(settingsFile(Account, "EURUSD", 5), &content));
    QCOMPARE(content.levels, (QList<double>{2.5, 3.5}));
    QCOMPARE(content.colors.at(0), ChartColor::fromRgb(255, 0, 0)); // the symbol's colours
}

// Passing true as the last argument writes at once. A list whose placement matches but whose names
// differ counts as unchanged, so the cached names stay and the file is not rewritten.
void TestChartManagerSettings::objectsDifferingOnlyInNamesChangeNothing()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    manager.setChartObjects("EURUSD", 60, twoObjects(), true);
    const QString path = settingsFile(Account, "EURUSD", 60);
    const QByteArray before = fileBytes(path);
    // The first call must have written a file, or the byte comparison at the end would prove
    // nothing.
    QVERIFY(!before.isEmpty());

    QList<ChartObjectData> renamed = twoObjects();
    renamed[0].name = "Renamed";
    manager.setChartObjects("EURUSD", 60, renamed, true);

    QCOMPARE(manager.chartObjects("EURUSD", 60).at(0).name, QString("Trend Line 1"));
    QCOMPARE(fileBytes(path), before);
}

// With false, the set calls only cache and nothing is written until saveChartSettings. With true,
// a save happens only when the new list differs from the cached one.
void TestChartManagerSettings::setListsSaveOnlyOnChange()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    const QString path = settingsFile(Account, "EURUSD", 60);

    manager.setPriceLevels("EURUSD", 60, {1.1, 1.2}, false);
    manager.setChartColors("EURUSD", 60, ChartManager::defaultColors(), false);
    QVERIFY(!QFileInfo::exists(path));
    manager.saveChartSettings("EURUSD", 60);
    QVERIFY(QFileInfo::exists(path));

    QFile::remove(path);
    manager.setChartColors("EURUSD", 60, ChartManager::defaultColors(), true); // equal: nothing
    QVERIFY(!QFileInfo::exists(path));
    QList<ChartColor> changed = ChartManager::defaultColors();
    // Changing one role makes the list differ, so this call writes the file.
    changed[int(ChartColorRole::Grid)] = ChartColor::fromRgb(1, 2, 3);
    manager.setChartColors("EURUSD", 60, changed, true);
    QVERIFY(QFileInfo::exists(path));
    QFile::remove(path);
    manager.setPriceLevels("EURUSD", 60, {1.1, 1.2}, true); // equal: nothing
    QVERIFY(!QFileInfo::exists(path));
    manager.setPriceLevels("EURUSD", 60, {1.1}, true);
    QVERIFY(QFileInfo::exists(path));
}

// With nothing cached, writeChartSettings still returns true, and neither it nor saveChartSettings
// creates the account folder.
void TestChartManagerSettings::saveWithNothingCachedWritesNothing()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    manager.chartColors("EURUSD", 60); // no file: caches nothing
    QVERIFY(manager.writeChartSettings("EURUSD", 60));
    manager.saveChartSettings("EURUSD", 60);
    QVERIFY(!QFileInfo::exists(ChartPaths::settingsFolder(Server, Account)));

    // Setting an empty list where none was cached changes nothing either.
    manager.setChartObjects("EURUSD", 60, {}, true);
    manager.setPriceLevels("EURUSD", 60, {}, true);
    QVERIFY(!QFileInfo::exists(ChartPaths::settingsFolder(Server, Account)));

    // An entry counts even when its list is empty: a loaded file of empty
    // sections is written again.
    const QString path = settingsFile(Account, "GBPUSD", 5);
    // Three zero counts make twelve bytes. Loading them caches three empty sections, which count
    // as held, so the write recreates the same twelve bytes after the file is removed.
    writeFile(path, settingsBytes({}, {}, {}));
    QVERIFY(manager.loadChartSettings("GBPUSD", 5));
    QFile::remove(path);
    QVERIFY(manager.writeChartSettings("GBPUSD", 5));
    QCOMPARE(fileBytes(path), settingsBytes({}, {}, {}));
}

// Each row changes and saves one section of an M5 file that was never loaded; the other two
// sections must come through from the file unchanged.
void TestChartManagerSettings::saveKeepsWhatItNeverLoaded_data()
{
    QTest::addColumn<QString>("saved"); // the one section this session changes and saves
    QTest::newRow("colours (Default Colors on a chart without bars)") << "colours";
    QTest::newRow("objects") << "objects";
    QTest::newRow("levels") << "levels";
}

// A save writes the sections the manager holds and keeps the file's others:
// what was never loaded is never replaced by nothing.
void TestChartManagerSettings::saveKeepsWhatItNeverLoaded()
{
    QFETCH(QString, saved);
    const QString path = settingsFile(Account, "EURUSD", 5);
    // The file starts with one red colour, two objects and the level 1.5.
    writeFile(path, settingsBytes({"#ffff0000"}, twoObjects(), {1.5}));

    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    QList<ChartColor> expectedColors{ChartColor::fromRgb(255, 0, 0)};
    QList<ChartObjectData> expectedObjects = twoObjects();
    QList<double> expectedLevels{1.5};
    if (saved == "colours") {
        // The symbol's colours came from its H1 chart, so M5's file was never read.
        manager.setChartColors("EURUSD", 60, {ChartColor::fromRgb(0, 0, 255)}, false);
        // Defaults differ from the symbol's blue H1 colours, so saving them is a change. The file
        // takes the defaults, and its unread objects and levels are kept.
        expectedColors = ChartManager::defaultColors();
        manager.setChartColors("EURUSD", 5, expectedColors, true);
    } else if (saved == "objects") {
        expectedObjects = twoObjects().mid(1);
        manager.setChartObjects("EURUSD", 5, expectedObjects, true);
    } else {
        expectedLevels = {2.5};
        manager.setPriceLevels("EURUSD", 5, expectedLevels, true);
    }
    ChartSettingsFile::Content content;
    QVERIFY(ChartSettingsFile::read(path, &content));
    // The rewritten file must read back with no damage reported.
    QCOMPARE(content.damage, QString());
    QCOMPARE(content.colors, expectedColors);
    QVERIFY(sameObjectsAndNames(content.objects, expectedObjects));
    QCOMPARE(content.levels, expectedLevels);
}

// One manager writes and a fresh one reads, so the checked values come from the file and not from
// a cache.
void TestChartManagerSettings::roundTrip()
{
    QList<ChartColor> colors = ChartManager::defaultColors();
    colors[0] = ChartColor::fromRgb(12, 34, 56, 78);
    colors[5] = ChartColor(); // invalid: read back as invalid, shown as the default
    // These levels include a value with a long binary expansion and one near the top of the double
    // range, to show doubles survive the trip.
    const QList<double> levels{1.23456, -0.5, 1e300, 0.1 + 0.2};
    {
        ChartManager manager(nullptr);
        manager.setAccount(Account, Server);
        manager.setChartColors("EURUSD", 60, colors, false);
        manager.setChartObjects("EURUSD", 60, twoObjects(), false);
        manager.setPriceLevels("EURUSD", 60, levels, false);
        QVERIFY(manager.writeChartSettings("EURUSD", 60));
    }
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    QVERIFY(manager.loadChartSettings("EURUSD", 60));
    // chartColors shows the default where the file holds an invalid colour, while the raw file
    // content keeps it invalid.
    QList<ChartColor> shown = colors;
    shown[5] = ChartManager::defaultColors().at(5);
    QCOMPARE(manager.chartColors("EURUSD", 60), shown);
    QVERIFY(sameObjectsAndNames(manager.chartObjects("EURUSD", 60), twoObjects()));

    ChartSettingsFile::Content content;
    QVERIFY(ChartSettingsFile::read(settingsFile(Account, "EURUSD", 60), &content));
    QCOMPARE(content.levels, levels);
    QCOMPARE(content.colors, colors);
}

// Ties the manager's output to the hand-built format byte for byte.
void TestChartManagerSettings::fileLayoutMatchesDataStream()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    manager.setChartColors("EURUSD", 60, ChartManager::defaultColors(), false);
    manager.setChartObjects("EURUSD", 60, twoObjects(), false);
    manager.setPriceLevels("EURUSD", 60, {1.5, 2.5}, false);
    QVERIFY(manager.writeChartSettings("EURUSD", 60));

    const QByteArray bytes = fileBytes(settingsFile(Account, "EURUSD", 60));
    // The defaults are written in lowercase #aarrggbb form.
    const QStringList names{"#ff000000", "#ffffffff", "#ffffffff", "#ff00c8c8",
                            "#ffdc2626", "#ff464646", "#ff00c8c8", "#ffdc2626"};
    QCOMPARE(bytes, settingsBytes(names, twoObjects(), {1.5, 2.5}));
    // Spot checks of the layout itself: count 8, then "#ff000000" as 9 UTF-16 units.
    QCOMPARE(bytes.left(8).toHex(), QByteArray("0000000800000012"));
    // Before these bytes, 0x12 is the string's byte length: 9 UTF-16 units × 2 = 18. Then 0x0023
    // and 0x0066 are its first two units, big-endian.
    QCOMPARE(bytes.mid(8, 4).toHex(), QByteArray("00230066"));
}

// The whole file holds one colour, two objects and two levels. The levels section is 4 + 16 = 20
// bytes: cutting 4 leaves one whole level, cutting 12 leaves the count and a partial level so none
// is kept, and cutting 18 splits the count so the section is absent.
void TestChartManagerSettings::truncatedFileKeepsWholeEntries_data()
{
    QTest::addColumn<int>("cut"); // bytes cut off the end
    QTest::addColumn<int>("objects");
    QTest::addColumn<bool>("hasLevels");
    QTest::addColumn<int>("levels");

    // Levels section: count (4) + 2 doubles (16).
    QTest::newRow("half a level") << 4 << 2 << true << 1;
    QTest::newRow("no level whole") << 12 << 2 << true << 0;
    QTest::newRow("level count cut") << 18 << 2 << false << 0;
    // The second name has 8 UTF-16 units, so with its length it takes 20 bytes. Cutting 30 removes
    // the 20-byte levels section and 10 bytes of that name, so only the first object survives.
    QTest::newRow("inside the last object name") << 30 << 1 << false << 0;
}

void TestChartManagerSettings::truncatedFileKeepsWholeEntries()
{
    QFETCH(int, cut);
    QFETCH(int, objects);
    QFETCH(bool, hasLevels);
    QFETCH(int, levels);

    const QByteArray whole = settingsBytes({"#ffff0000"}, twoObjects(), {1.5, 2.5});
    const QString path = settingsFile(Account, "EURUSD", 60);
    writeFile(path, whole.left(whole.size() - cut));

    ChartSettingsFile::Content content;
    QVERIFY(ChartSettingsFile::read(path, &content));
    QCOMPARE(content.colors, QList<ChartColor>{ChartColor::fromRgb(255, 0, 0)});
    QVERIFY(sameObjectsAndNames(content.objects, twoObjects().mid(0, objects)));
    QCOMPARE(content.hasLevels, hasLevels);
    QCOMPARE(content.levels, (QList<double>{1.5, 2.5}.mid(0, levels)));

    // Levels the manager held survive a file whose level section is gone.
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    // The levels are cached before loading and not saved. If the file has a levels section,
    // loading replaces them; if not, 9.5 is kept and written back.
    manager.setPriceLevels("EURUSD", 60, {9.5}, false);
    QVERIFY(manager.loadChartSettings("EURUSD", 60));
    QVERIFY(manager.writeChartSettings("EURUSD", 60));
    ChartSettingsFile::Content rewritten;
    QVERIFY(ChartSettingsFile::read(path, &rewritten));
    QCOMPARE(rewritten.levels, hasLevels ? content.levels : QList<double>{9.5});
    QVERIFY(sameObjectsAndNames(rewritten.objects, content.objects));
}

// The count claims 0x7fffffff colours but only one follows. Reading stops at the end of the data,
// keeps the one colour and reports no object section.
void TestChartManagerSettings::hugeCountStopsAtEnd()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(0x7fffffff) << QString("#ffff0000");
    const QString path = settingsFile(Account, "EURUSD", 60);
    writeFile(path, bytes);
    ChartSettingsFile::Content content;
    QVERIFY(ChartSettingsFile::read(path, &content));
    QCOMPARE(content.colors.size(), 1);
    QVERIFY(!content.hasObjects);

    // A string that claims more bytes than the file holds.
    QByteArray lying;
    QDataStream liar(&lying, QIODevice::WriteOnly);
    // The length prefix claims 0x7ffffff0 bytes with none following. The string is not kept, so
    // colours are empty, yet read still returns true.
    liar << qint32(1) << quint32(0x7ffffff0);
    writeFile(path, lying);
    ChartSettingsFile::Content none;
    QVERIFY(ChartSettingsFile::read(path, &none));
    QVERIFY(none.colors.isEmpty());
}

// loadChartSettings fails in three cases: with no account, with no folder, and with a folder but
// no file.
void TestChartManagerSettings::missingFileOrFolder()
{
    ChartManager manager(nullptr);
    QVERIFY(!manager.loadChartSettings("EURUSD", 60)); // no account
    manager.setAccount(Account, Server);
    QVERIFY(!manager.loadChartSettings("EURUSD", 60)); // no folder
    QDir().mkpath(ChartPaths::settingsFolder(Server, Account));
    QVERIFY(!manager.loadChartSettings("EURUSD", 60)); // no file
}

// setAccount drops the first account's cache. Writing with nothing cached for the second account
// creates no file, and the second account's own files are read on demand.
void TestChartManagerSettings::settingsDoNotCarryOverAccounts()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    QList<ChartColor> mine = ChartManager::defaultColors();
    mine[0] = ChartColor::fromRgb(1, 2, 3);
    manager.setChartColors("EURUSD", 60, mine, false);
    manager.setChartObjects("EURUSD", 60, twoObjects(), false);
    manager.setPriceLevels("EURUSD", 60, {1.5}, false);

    manager.setAccount(OtherAccount, Server);
    QCOMPARE(manager.chartColors("EURUSD", 60), ChartManager::defaultColors());
    QVERIFY(manager.chartObjects("EURUSD", 60).isEmpty());
    QVERIFY(manager.writeChartSettings("EURUSD", 60));
    // The first account's cached settings must not turn up under the second account's folder.
    QVERIFY(!QFileInfo::exists(settingsFile(OtherAccount, "EURUSD", 60)));

    // The second account's own file is what it sees.
    writeFile(settingsFile(OtherAccount, "GBPUSD", 5), settingsBytes({"#ff0000ff"}, {}, {}));
    QCOMPARE(manager.chartColors("GBPUSD", 5).at(0), ChartColor::fromRgb(0, 0, 255));
}

// A hard link keeps the old file's data. After the rewrite, the path shows new bytes and the link
// the old ones, which holds only if the manager writes a new file and renames it over the path.
// Writing in place would change both. ::link comes from POSIX unistd.h.
void TestChartManagerSettings::rewriteIsAtomic()
{
    ChartManager manager(nullptr);
    manager.setAccount(Account, Server);
    manager.setChartObjects("EURUSD", 60, twoObjects(), true);
    const QString path = settingsFile(Account, "EURUSD", 60);
    const QByteArray before = fileBytes(path);
    const QString link = path + ".link";
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);

    manager.setChartObjects("EURUSD", 60, twoObjects().mid(1), true);
    QVERIFY(fileBytes(path) != before);
    QCOMPARE(fileBytes(link), before);
}

// Each row gives a name, whether it parses, and the expected ARGB value; rows that do not parse
// carry 0, which is never compared.
void TestChartManagerSettings::colorNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("argb");

    QTest::newRow("#aarrggbb") << "#80ff0000" << true << 0x80ff0000u;
    // A six-digit name gets alpha ff, and hex digits match in either case.
    QTest::newRow("#rrggbb opaque") << "#00FF7f" << true << 0xff00ff7fu;
    QTest::newRow("keyword") << "white" << true << 0xffffffffu;
    // Keyword matching ignores case and blanks, so "Light Gray" is found.
    QTest::newRow("keyword, case and blanks") << "Light Gray" << true << 0xffd3d3d3u;
    QTest::newRow("transparent") << "transparent" << true << 0x00000000u;
    // Only six or eight hex digits after '#' are accepted. Non-hex characters and a leading sign
    // are refused.
    QTest::newRow("three digits") << "#abc" << false << 0u;
    QTest::newRow("seven digits") << "#1234567" << false << 0u;
    QTest::newRow("not hex") << "#gg0000" << false << 0u;
    QTest::newRow("sign") << "#+12345" << false << 0u;
    QTest::newRow("unknown keyword") << "blurple" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
}

// A valid colour must round-trip through name(). An invalid one has an empty name.
void TestChartManagerSettings::colorNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QFETCH(uint, argb);
    const ChartColor color = ChartColor::fromName(name);
    QCOMPARE(color.isValid(), valid);
    if (!valid) {
        QVERIFY(color.name().isEmpty());
        return;
    }
    QCOMPARE(color.argb(), quint32(argb));
    QCOMPARE(ChartColor::fromName(color.name()), color);
    // The name is lowercase hex padded to eight digits, so transparent gives "#00000000".
    QCOMPARE(color.name(), QString("#%1").arg(argb, 8, 16, QLatin1Char('0')));
}

// The tests run with no GUI application object, since nothing here draws.
QTEST_GUILESS_MAIN(TestChartManagerSettings)
#include "tst_chartmanagersettings.moc"
