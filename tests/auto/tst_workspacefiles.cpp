/*
 * Exercises WorkspaceFiles, which keeps one folder of files for each forAccount name and account
 * number: a login line, a symbol list, chart lines, layout and window-state blobs, and a JSON list
 * of shown symbols. Most tests either write through WorkspaceFiles and check the raw bytes with
 * TestHelpers, or write raw bytes and read them back, which pins both the file format and the
 * parser. WorkspaceChart's line parser and restore selection are tested apart from the disk.
 */
#include "AccountPaths.h"
#include "Logger.h"
#include "WorkspaceFiles.h"
#include "TestHelpers.h"

#include <QSignalSpy>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestWorkspaceFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void loginFileCarriesNoPassword();
    void loginFileFields_data();
    void loginFileFields();
    void blankingKeepsLoginAndAddress();
    void symbolsRoundTrip();
    void chartLine_data();
    void chartLine();
    void chartsRoundTripSkippingUnusableLines();
    void restoreSelection_data();
    void restoreSelection();
    void binaryFilesRoundTripExactly();
    void shownSymbols_data();
    void shownSymbols();
    void missingFilesReadAsNothing();
    void unverifiedWindowStateIsNotRead_data();
    void unverifiedWindowStateIsNotRead();
    void everyFileIsOwnerOnly();
    void refusedServerWritesNothing();
    void oversizedFileNeitherReadNorLost_data();
    void oversizedFileNeitherReadNorLost();
};

void TestWorkspaceFiles::init()
{
    // Qt Test calls init before every test function and every data row. Removing the whole
    // configuration folder means no case sees another's files, and refusedServerWritesNothing can
    // check that the folder never comes back.
    QDir(AccountPaths::configDir()).removeRecursively();
}

void TestWorkspaceFiles::loginFileCarriesNoPassword()
{
    const WorkspaceFiles files = WorkspaceFiles::forAccount("Live", 5001);
    QVERIFY(files.writeLogin(5001, "ws://10.0.0.5:9001"));
    // Written as "account;password;address" with the middle field left empty.
    QCOMPARE(TestHelpers::readFileBytes(files.folder() + "/login"), QByteArray("5001;;ws://10.0.0.5:9001"));
    const WorkspaceFiles::LoginFile read = files.readLogin();
    QVERIFY(read.opened);
    QVERIFY(read.password.isEmpty());
    QCOMPARE(read.serverAddress, QString("ws://10.0.0.5:9001"));
}

void TestWorkspaceFiles::loginFileFields_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("address");
    // Only a first line of exactly three ';' fields gives a password and address. The first field
    // is not checked against the account ("abc" passes). "\r\n" ends the first line. Two or four
    // fields give both values empty.
    QTest::newRow("three fields") << QByteArray("999;pw;ws://h:9001") << "pw"
                                  << "ws://h:9001";
    QTest::newRow("first field ignored") << QByteArray("abc;pw;h") << "pw"
                                         << "h";
    QTest::newRow("only first line") << QByteArray("1;pw;h\r\nmore;x;y") << "pw"
                                     << "h";
    QTest::newRow("two fields") << QByteArray("1;pw") << ""
                                << "";
    QTest::newRow("four fields") << QByteArray("1;p;w;h") << ""
                                 << "";
    QTest::newRow("empty") << QByteArray() << ""
                           << "";
}

void TestWorkspaceFiles::loginFileFields()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, password);
    QFETCH(QString, address);
    const WorkspaceFiles files = WorkspaceFiles::forAccount("Live", 1);
    QVERIFY(TestHelpers::writeFileBytes(files.folder() + "/login", content));
    const WorkspaceFiles::LoginFile read = files.readLogin();
    // opened only means the file was read. Content that does not parse, even an empty file, still
    // reads as opened.
    QVERIFY(read.opened);
    QCOMPARE(read.password, password);
    QCOMPARE(read.serverAddress, address);
}

void TestWorkspaceFiles::blankingKeepsLoginAndAddress()
{
    const WorkspaceFiles files = WorkspaceFiles::forAccount("Live", 12);
    QVERIFY(TestHelpers::writeFileBytes(files.folder() + "/login", "12;old-clear-text;ws://10.0.0.5:9001"));
    QVERIFY(files.blankLoginPassword());
    // Only the middle field is cleared; the account and address bytes stay as they were.
    QCOMPARE(TestHelpers::readFileBytes(files.folder() + "/login"), QByteArray("12;;ws://10.0.0.5:9001"));
}

void TestWorkspaceFiles::symbolsRoundTrip()
{
    const WorkspaceFiles files = WorkspaceFiles::forAccount("Live", 3);
    QVERIFY(files.writeSymbols({"EURUSD", "XAUUSD"}));
    // Written one symbol per line with a final newline. Reading splits on any whitespace and drops
    // empty entries, so "EURUSD\n\n  GBPUSD\tUSDJPY \n" gives three symbols.
    QCOMPARE(TestHelpers::readFileBytes(files.folder() + "/symbols"), QByteArray("EURUSD\nXAUUSD\n"));
    QVERIFY(TestHelpers::writeFileBytes(files.folder() + "/symbols", "EURUSD\n\n  GBPUSD\tUSDJPY \n"));
    QCOMPARE(*files.readSymbols(), (QStringList{"EURUSD", "GBPUSD", "USDJPY"}));
}

void TestWorkspaceFiles::chartLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("oneClick");
    QTest::addColumn<int>("period");
    // Fields: symbol, one-click flag, four integers, period. The period is read only when there
    // are exactly seven fields and defaults to 1 otherwise ("six fields", "eight fields"). A
    // period that is not an integer, or is beyond int range, reads as 0. Fewer than six fields, or
    // an empty symbol, make the line unusable.
    QTest::newRow("seven fields") << "EURUSD,1,0,0,640,480,15" << true << "EURUSD" << true << 15;
    QTest::newRow("six fields") << "EURUSD,0,0,0,640,480" << true << "EURUSD" << false << 1;
    QTest::newRow("eight fields") << "EURUSD,1,0,0,640,480,15,x" << true << "EURUSD" << true << 1;
    QTest::newRow("period not a number") << "EURUSD,1,0,0,640,480,H1" << true << "EURUSD" << true << 0;
    QTest::newRow("five fields") << "EURUSD,1,0,0,640" << false << "" << false << 0;
    QTest::newRow("no symbol") << ",1,0,0,640,480,15" << false << "" << false << 0;
    // One-click is on only for the text "1"; "true" reads as off.
    QTest::newRow("one-click only for 1") << "EURUSD,true,0,0,640,480,60" << true << "EURUSD" << false << 60;
    QTest::newRow("fields at the int limits") << "EURUSD,1,2147483647,-2147483648,2147483647,-2147483648,2147483647"
                                              << true << "EURUSD" << true << 2147483647;
    QTest::newRow("period at the negative limit")
        << "EURUSD,0,0,0,1,1,-2147483648" << true << "EURUSD" << false << int(-2147483647 - 1);
    QTest::newRow("period past every integer")
        << "EURUSD,0,0,0,1,1,99999999999999999999" << true << "EURUSD" << false << 0;
}

void TestWorkspaceFiles::chartLine()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    const std::optional<WorkspaceChart> chart = WorkspaceChart::fromLine(line);
    QCOMPARE(chart.has_value(), valid);
    if (!valid)
        return;
    QTEST(chart->symbol, "symbol");
    QTEST(chart->oneClickTradingVisible, "oneClick");
    QTEST(chart->period, "period");
}

void TestWorkspaceFiles::chartsRoundTripSkippingUnusableLines()
{
    const WorkspaceFiles files = WorkspaceFiles::forAccount("Live", 4);
    const QList<WorkspaceChart> charts{
        {"EURUSD", true, 1, 2, 300, 200, 60}, {"", false, 0, 0, 1, 1, 5}, {"XAUUSD", false, 0, 0, 640, 480, 43200}};
    QVERIFY(files.writeCharts(charts));
    QCOMPARE(TestHelpers::readFileBytes(files.folder() + "/charts"),
             QByteArray("EURUSD,1,1,2,300,200,60\nXAUUSD,0,0,0,640,480,43200\n"));
    // The chart with an empty symbol is not written, so it cannot come back. The other two keep
    // their order and every field.
    QCOMPARE(*files.readCharts(), (QList<WorkspaceChart>{charts.at(0), charts.at(2)}));
}

void TestWorkspaceFiles::restoreSelection_data()
{
    QTest::addColumn<QStringList>("lines");   // "symbol,period"
    QTest::addColumn<QStringList>("symbols"); // the account's symbol list
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<int>("unknown");
    QTest::addColumn<int>("beyond");
    QTest::addColumn<int>("badPeriods");

    // The periods the terminal accepts are 1, 5, 15, 30, 60, 240, 1440, 10080, 40000 and 43200;
    // both of the last two count as monthly.
    QTest::newRow("all known") << QStringList{"EURUSD,60", "EURUSD,5", "XAUUSD,240"} << QStringList{"EURUSD", "XAUUSD"}
                               << QStringList{"EURUSD,60", "EURUSD,5", "XAUUSD,240"} << 0 << 0 << 0;
    // "../x" is not in the symbol list, so it counts as unknown like "NOPE": 2 unknown, 1 chosen.
    QTest::newRow("unknown symbols left out") << QStringList{"EURUSD,60", "../x,60", "NOPE,5"} << QStringList{"EURUSD"}
                                              << QStringList{"EURUSD,60"} << 2 << 0 << 0;
    QTest::newRow("no list known yet") << QStringList{"EURUSD,60", "NOPE,5"} << QStringList()
                                       << QStringList{"EURUSD,60", "NOPE,5"} << 0 << 0 << 0;
    // A repeated symbol and period is restored once and counted under none of the three counters.
    QTest::newRow("the same window twice")
        << QStringList{"EURUSD,60", "EURUSD,60"} << QStringList{"EURUSD"} << QStringList{"EURUSD,60"} << 0 << 0 << 0;
    QTest::newRow("every period the terminal has")
        << QStringList{"EURUSD,1",   "EURUSD,5",    "EURUSD,15",    "EURUSD,30",    "EURUSD,60",
                       "EURUSD,240", "EURUSD,1440", "EURUSD,10080", "EURUSD,40000", "XAUUSD,43200"}
        << QStringList{"EURUSD", "XAUUSD"}
        << QStringList{"EURUSD,1",   "EURUSD,5",    "EURUSD,15",    "EURUSD,30",    "EURUSD,60",
                       "EURUSD,240", "EURUSD,1440", "EURUSD,10080", "EURUSD,40000", "XAUUSD,43200"}
        << 0 << 0 << 0;
    // A line whose period no toolbar offers, or that is no number (0), is
    // damaged: it would open titled as another period.
    QTest::newRow("periods the terminal does not have")
        << QStringList{"EURUSD,7", "EURUSD,0", "EURUSD,-60", "EURUSD,39999", "EURUSD,60", "NOPE,7"}
        << QStringList{"EURUSD"} << QStringList{"EURUSD,60"} << 0 << 0 << 5;
    // Monthly is one of two numbers, not any number above them: a period
    // read here is sent to the server as the history interval.
    QTest::newRow("monthly periods the terminal does not have")
        << QStringList{"EURUSD,2147483647", "EURUSD,40001", "EURUSD,43201", "EURUSD,100000", "EURUSD,40000"}
        << QStringList{"EURUSD"} << QStringList{"EURUSD,40000"} << 0 << 0 << 4;
    QStringList many, first;
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("SYM%1,60").arg(i);
    for (int i = 0; i < WorkspaceChart::MaxRestored; ++i)
        first << many.at(i);
    // With no symbol list every line passes, and only the first MaxRestored are kept. The rest,
    // 300 - MaxRestored, are counted in beyondLimit.
    QTest::newRow("300 lines") << many << QStringList() << first << 0 << 300 - WorkspaceChart::MaxRestored << 0;
}

void TestWorkspaceFiles::restoreSelection()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, symbols);
    QFETCH(QStringList, chosen);
    QList<WorkspaceChart> saved;
    for (const QString& line : lines)
        saved.append({line.section(',', 0, 0), false, 0, 0, 1, 1, line.section(',', 1, 1).toInt()});
    const WorkspaceChart::Selection selection = WorkspaceChart::selectForRestore(saved, symbols);
    QStringList got;
    for (const WorkspaceChart& chart : selection.charts)
        got << QStringLiteral("%1,%2").arg(chart.symbol).arg(chart.period);
    QCOMPARE(got, chosen);
    QTEST(selection.unknownSymbols, "unknown");
    QTEST(selection.beyondLimit, "beyond");
    QTEST(selection.unknownPeriods, "badPeriods");
}

void TestWorkspaceFiles::binaryFilesRoundTripExactly()
{
    const WorkspaceFiles files = WorkspaceFiles::forAccount("Live", 5);
    // The length is given because the literal holds a NUL at its fifth byte, and QByteArray would
    // stop there without it. The CR and LF bytes show that no newline translation happens.
    QByteArray bytes("\x01\xd9\xd0\xcb\x00\x03\n\r\n\x00", 10);
    QVERIFY(files.writeLayout(bytes));
    QVERIFY(files.writeWindowState(bytes + "state"));
    QCOMPARE(*files.readLayout(), bytes);
    QCOMPARE(*files.readWindowState(), bytes + "state");
}

void TestWorkspaceFiles::shownSymbols_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("symbols");
    QTest::newRow("array") << QByteArray("[\"EURUSD\", \"GBPUSD\"]") << QStringList{"EURUSD", "GBPUSD"};
    QTest::newRow("non-string element") << QByteArray("[\"EURUSD\", 5]") << QStringList{"EURUSD", ""};
    // Only a top-level array is read. An element that is not a string reads as an empty string,
    // and any other JSON or non-JSON text gives an empty list.
    QTest::newRow("object") << QByteArray("{\"a\": 1}") << QStringList();
    QTest::newRow("not json") << QByteArray("EURUSD") << QStringList();
}

void TestWorkspaceFiles::shownSymbols()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, symbols);
    const WorkspaceFiles files = WorkspaceFiles::forAccount("Live", 6);
    QVERIFY(TestHelpers::writeFileBytes(files.folder() + "/shown_symbols.json", content));
    QCOMPARE(files.readShownSymbols(), symbols);
}

void TestWorkspaceFiles::missingFilesReadAsNothing()
{
    const WorkspaceFiles files = WorkspaceFiles::forAccount("Live", 7);
    // Every optional-returning reader gives no value, and readLogin reports it did not open,
    // instead of returning a default-looking record.
    QVERIFY(!files.exists());
    QVERIFY(!files.readLogin().opened);
    QVERIFY(!files.readSymbols());
    QVERIFY(!files.readCharts());
    QVERIFY(!files.readLayout());
    QVERIFY(!files.readWindowState());
    QVERIFY(files.readShownSymbols().isEmpty());
}

void TestWorkspaceFiles::unverifiedWindowStateIsNotRead_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("one byte changed") << "flip";
    QTest::newRow("cut short") << "truncate";
    QTest::newRow("no checksum (older version)") << "no-sum";
    QTest::newRow("checksum of other bytes") << "other-sum";
}

void TestWorkspaceFiles::unverifiedWindowStateIsNotRead()
{
    QFETCH(QString, damage);
    const WorkspaceFiles files = WorkspaceFiles::forAccount("Live", 10);
    // 210 bytes: 10 fixed bytes, including NULs, and 200 'x'. The first read proves the undamaged
    // file and its checksum pass with `problem` left empty.
    const QByteArray state = QByteArray("\x00\x00\x00\xff\x00\x00\x00\x00\xfd\x00", 10) + QByteArray(200, 'x');
    QVERIFY(files.writeWindowState(state));
    QString problem;
    QCOMPARE(*files.readWindowState(&problem), state);
    QVERIFY(problem.isEmpty());

    const QString path = files.folder() + "/windowState";
    QByteArray bytes = TestHelpers::readFileBytes(path);
    QCOMPARE(bytes, state); // the file keeps saveState's own format
    // "flip" toggles the low bit of byte 9 and "truncate" drops the last byte; both leave the
    // stored checksum unchanged. The other two damage only the ".sha256" file next to the state.
    if (damage == "flip")
        bytes[9] = char(bytes[9] ^ 0x01);
    else if (damage == "truncate")
        bytes.chop(1);
    else if (damage == "no-sum")
        QVERIFY(QFile::remove(path + ".sha256"));
    else
        QVERIFY(TestHelpers::writeFileBytes(path + ".sha256", QByteArray(64, '0')));
    QVERIFY(TestHelpers::writeFileBytes(path, bytes));
    // Any mismatch or missing checksum must give no value and a reason in `problem`, so unchecked
    // bytes are never restored.
    QVERIFY(!files.readWindowState(&problem));
    QVERIFY(!problem.isEmpty());
}

void TestWorkspaceFiles::everyFileIsOwnerOnly()
{
    const WorkspaceFiles files = WorkspaceFiles::forAccount("Live", 8);
    QVERIFY(files.writeLogin(8, "ws://h:9001"));
    QVERIFY(files.writeSymbols({"EURUSD"}));
    QVERIFY(files.writeCharts({{"EURUSD", true, 0, 0, 1, 1, 1}}));
    QVERIFY(files.writeLayout("g"));
    QVERIFY(files.writeWindowState("s"));
    QVERIFY(files.writeShownSymbols({"EURUSD"}));
    // QDir::Hidden makes files whose names start with a dot count as well, so a stray file would
    // change the count.
    const QStringList names = QDir(files.folder()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(names.size(), 7); // with the window state's checksum
    // The mask holds every group and other permission plus owner execute: each file may be only
    // read and written by its owner. The folder itself must not be readable by group or others.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                            | QFileDevice::ExeOwner;
    for (const QString& name : names)
        QVERIFY2((QFile::permissions(files.folder() + "/" + name) & others) == 0, qPrintable(name));
    QVERIFY((QFile::permissions(files.folder()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) == 0);
}

void TestWorkspaceFiles::refusedServerWritesNothing()
{
    const WorkspaceFiles files = WorkspaceFiles::forAccount(QString(), 9);
    // An empty first argument makes the WorkspaceFiles invalid. Every write is refused before any
    // folder is created, which init's earlier removal lets the last check see.
    QVERIFY(!files.isValid());
    QVERIFY(!files.writeLogin(9, "h"));
    QVERIFY(!files.writeSymbols({"EURUSD"}));
    QVERIFY(!files.writeShownSymbols({"EURUSD"}));
    QVERIFY(!QFile::exists(AccountPaths::configDir()));
}

void TestWorkspaceFiles::oversizedFileNeitherReadNorLost_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    // 3 GiB, set by QFile::resize, which grows the file without writing its bytes. The two smaller
    // rows sit one byte over the limits the test expects: 65537 bytes for login and 4194305 for
    // windowState.
    const qint64 huge = qint64(3) * 1024 * 1024 * 1024;
    for (const char* name : {"login", "symbols", "charts", "layout", "windowState", "shown_symbols.json"})
        QTest::newRow(name) << QString(name) << huge;
    QTest::newRow("login just over 64 KiB") << "login" << qint64(64 * 1024 + 1);
    QTest::newRow("windowState just over 4 MiB") << "windowState" << qint64(4 * 1024 * 1024 + 1);
}

// A file of absurd size (sparse here, so no gigabytes are written) is not
// read: it reads as nothing, with one journal line, and stays as it is. A
// later save keeps it aside whole before writing the new file.
void TestWorkspaceFiles::oversizedFileNeitherReadNorLost()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    const WorkspaceFiles files = WorkspaceFiles::forAccount("Live", 5001);
    // Creates the account folder first, so the raw write below has somewhere to go.
    QVERIFY(files.writeLogin(5001, "ws://h:9001"));
    const QString path = files.folder() + "/" + name;
    QVERIFY(TestHelpers::writeFileBytes(path, "5001;pw;ws://h:9001\n"));
    QVERIFY(QFile::resize(path, size));
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);

    bool readSomething = true;
    bool wrote = false;
    if (name == "login") {
        readSomething = files.readLogin().opened;
        wrote = files.writeLogin(5001, "ws://h:9001");
    } else if (name == "symbols") {
        readSomething = files.readSymbols().has_value();
        wrote = files.writeSymbols({"EURUSD"});
    } else if (name == "charts") {
        readSomething = files.readCharts().has_value();
        wrote = files.writeCharts({});
    } else if (name == "layout") {
        readSomething = files.readLayout().has_value();
        wrote = files.writeLayout("geometry");
    } else if (name == "windowState") {
        readSomething = files.readWindowState().has_value();
        wrote = files.writeWindowState("state");
    } else {
        // The optional-returning reader tells "not read" apart from an empty list, which
        // readShownSymbols cannot.
        readSomething = files.readShownSymbolSelection().has_value();
        wrote = files.writeShownSymbols({"EURUSD"});
    }
    QVERIFY(!readSomething);
    QVERIFY(journal.count() >= 1);
    // The first journal line's second argument is the source, "Terminal", and its third must name
    // the file.
    QCOMPARE(journal.first().at(1).toString(), QString("Terminal"));
    QVERIFY(journal.first().at(2).toString().contains(name));

    QVERIFY(wrote);
    // The oversized file is renamed with a ".oversized-" suffix and keeps its full size; exactly
    // one such copy is expected. The new file written in its place stays under 1 KiB.
    const QStringList aside = QDir(files.folder()).entryList({name + ".oversized-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(QFileInfo(files.folder() + "/" + aside.first()).size(), size);
    QVERIFY(QFileInfo(path).size() < 1024);
}

QTEST_GUILESS_MAIN(TestWorkspaceFiles)
#include "tst_workspacefiles.moc"
