/*
 * Logger is checked through its two sides: log() emits logMessage and logEntry before it returns,
 * which the tests count at once, while the file lines appear later under the folder given to the
 * constructor, once start() has run, so the tests poll for them or call shutdown() first. Each
 * file line is a timestamp, the title and the message joined by tabs. LogText holds a template
 * with its values, gives an English and a translated form, and can be packed into bytes and
 * unpacked again. A few tests install a translation catalogue and remove it before they end, since
 * translation is looked up when asked for.
 */
#include "Logger.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTranslator>

namespace {

// The file is named after the day the test runs, so writing and reading must fall on the same day.
QString todaysLog(const QString& folder)
{
    return QDir(folder).filePath(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log"));
}

// Splitting on the final newline leaves one empty element; dropping it makes the size equal the
// number of lines written, and an empty file gives an empty list.
QStringList logLines(const QString& folder)
{
    QStringList lines = TestHelpers::readTextFile(todaysLog(folder)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void lineFormat_data();
    void lineFormat();
    void signalCarriesMessageUnchanged();
    void emptyMessageIgnored();
    void longTextIsCapped_data();
    void longTextIsCapped();
    void writesEverythingInOrderAsUtf8();
    void threadsNeverInterleave();
    void unwritableFolderStillAnnounces();
    void queuedLinesWrittenAtExit();
    void templateIsFilledInOnePass_data();
    void templateIsFilledInOnePass();
    void fileKeepsTheEnglishOfATranslatedLine_data();
    void fileKeepsTheEnglishOfATranslatedLine();
    void longValuesAreCappedForTheJournal();
    void packedLineComesBackWhole_data();
    void packedLineComesBackWhole();
    void dateNamesFollowTheLanguage();

private:
    // Counts the init() calls so that each test, and each data row, gets a fresh folder, and lines
    // from an earlier case never add to the counts.
    int m_run = 0;
    QString m_folder;
};

void TestLogger::init()
{
    m_folder = QStringLiteral("Logs%1").arg(++m_run);
}

void TestLogger::lineFormat_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("tail");
    // Every row keeps exactly two tabs in the line: line breaks and tabs in the title or message
    // are written as backslash sequences, so one entry never spans two lines or adds a column.
    QTest::newRow("plain") << QStringLiteral("Network") << QStringLiteral("Connected")
                           << QStringLiteral("\tNetwork\tConnected");
    QTest::newRow("empty title") << QString() << QStringLiteral("m") << QStringLiteral("\t\tm");
    QTest::newRow("line break escaped") << QStringLiteral("T") << QStringLiteral("a\nb\r\nc")
                                        << QStringLiteral("\tT\ta\\nb\\r\\nc");
    QTest::newRow("tab in title escaped")
        << QStringLiteral("A\tB") << QStringLiteral("m\tn") << QStringLiteral("\tA\\tB\tm\\tn");
}

void TestLogger::lineFormat()
{
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, tail);
    // 42 milliseconds must print as three digits, ".042", right after the seconds.
    const QDateTime time(QDate(2026, 3, 25), QTime(9, 5, 7, 42));
    const QString line = Logger::formatLine(time, title, message);
    QCOMPARE(line, QStringLiteral("2026-03-25 09:05:07.042") + tail);
    QCOMPARE(line.count(QLatin1Char('\t')), 2);
}

void TestLogger::signalCarriesMessageUnchanged()
{
    Logger logger(m_folder);
    logger.start();
    QSignalSpy spy(&logger, &Logger::logMessage);
    logger.log(QStringLiteral("Terminal"), QStringLiteral("two\nlines"));
    // The signal carries the raw text with its line break, while the file line holds the escaped
    // form checked below.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Terminal"));
    QCOMPARE(spy.at(0).at(2).toString(), QStringLiteral("two\nlines"));
    QVERIFY(TestHelpers::waitUntil([&] { return logLines(m_folder).size() == 1; }));
    QVERIFY(logLines(m_folder).first().endsWith(QStringLiteral("\tTerminal\ttwo\\nlines")));
}

void TestLogger::longTextIsCapped_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("shownTail"); // what follows the first 2000 characters
    QTest::newRow("1999") << 1999 << QString();
    QTest::newRow("2000") << 2000 << QString();
    QTest::newRow("2001") << 2001 << QStringLiteral(" ... (1 more characters)");
    // 200 * 1024 = 204800 characters; after the first 2000 are kept, 202800 remain and are counted
    // in the tail. The 2000 row shows that a text of exactly 2000 characters gets no tail.
    QTest::newRow("200 KB") << 200 * 1024 << QStringLiteral(" ... (202800 more characters)");
}

// A 200 KB text is one readable journal line, not 200 KB of it: the first
// 2000 characters and the count of the rest, in the file too.
void TestLogger::longTextIsCapped()
{
    QFETCH(int, length);
    QFETCH(QString, shownTail);
    Logger logger(m_folder);
    logger.start();
    QSignalSpy spy(&logger, &Logger::logMessage);
    const QString text = QString(length, QLatin1Char('r'));
    logger.log(QStringLiteral("Trade Info"), text);
    QCOMPARE(spy.count(), 1);
    const QString expected = text.left(2000) + shownTail;
    QCOMPARE(spy.at(0).at(2).toString(), expected);
    QVERIFY(TestHelpers::waitUntil([&] { return logLines(m_folder).size() == 1; }));
    QVERIFY(logLines(m_folder).first().endsWith(QLatin1Char('\t') + expected));
}

void TestLogger::emptyMessageIgnored()
{
    Logger logger(m_folder);
    logger.start();
    QSignalSpy spy(&logger, &Logger::logMessage);
    // A null message gives no signal, and after shutdown() no file was created for it.
    logger.log(QStringLiteral("Terminal"), QString());
    logger.shutdown();
    QCOMPARE(spy.count(), 0);
    QVERIFY(!QFile::exists(todaysLog(m_folder)));
}

void TestLogger::writesEverythingInOrderAsUtf8()
{
    Logger logger(m_folder);
    logger.start();
    // 2000 lines must all reach the file within 2000 ms, so the writer has to drain its queue in
    // batches. The non-ASCII text checks that each line reads back byte for byte as UTF-8.
    const int count = 2000;
    for (int i = 0; i < count; ++i)
        logger.log(QStringLiteral("Trade Info"), QStringLiteral("Ümit € %1").arg(i));
    // Everything queued goes out on the next ticks, not one line per tick.
    QVERIFY(TestHelpers::waitUntil([&] { return logLines(m_folder).size() == count; }, 2000));
    const QStringList lines = logLines(m_folder);
    for (int i = 0; i < count; ++i)
        QVERIFY2(lines.at(i).endsWith(QStringLiteral("\tTrade Info\tÜmit € %1").arg(i)), qPrintable(lines.at(i)));
}

void TestLogger::threadsNeverInterleave()
{
    Logger logger(m_folder);
    logger.start();
    const int perThread = 500;
    // The threads are created but not started; title and perThread are copied into each one, while
    // the logger is shared by reference.
    auto writer = [&](const QString& title) {
        return QThread::create([&logger, title, perThread] {
            for (int i = 0; i < perThread; ++i)
                logger.log(title, QStringLiteral("message number %1 from %2").arg(i).arg(title));
        });
    };
    QThread* a = writer(QStringLiteral("Network"));
    QThread* b = writer(QStringLiteral("Script"));
    a->start();
    b->start();
    a->wait();
    b->wait();
    delete a;
    delete b;
    // After shutdown() the file is read straight away, so shutdown must have written every queued
    // line.
    logger.shutdown();
    const QStringList lines = logLines(m_folder);
    QCOMPARE(lines.size(), 2 * perThread);
    for (const QString& line : lines) {
        const QStringList columns = line.split(QLatin1Char('\t'));
        QCOMPARE(columns.size(), 3);
        // Each message ends with its own title, so a line spliced from two writes would fail
        // either this check or the count of three columns.
        QVERIFY(columns.at(2).endsWith(columns.at(1)));
    }
}

void TestLogger::unwritableFolderStillAnnounces()
{
    // A plain file named "blocker" means the folder "blocker/Logs" can never be created, which is
    // how the logger is made to fail.
    QFile blocker(QStringLiteral("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Logger logger(QStringLiteral("blocker/Logs"));
    logger.start();
    QVERIFY(logger.wait(2000)); // the thread gives up at once
    QSignalSpy spy(&logger, &Logger::logMessage);
    logger.log(QStringLiteral("Terminal"), QStringLiteral("still shown"));
    QCOMPARE(spy.count(), 1);
    QVERIFY(!QFile::exists(QStringLiteral("blocker/Logs")));
}

void TestLogger::queuedLinesWrittenAtExit()
{
    QProcess helper;
    // The helper inherits this process's working directory, so its "Logs" folder is read below. It
    // logs the given number of lines and exits; all 20000 must be on disk, the last one numbered
    // 19999.
    helper.start(QStringLiteral(VELMARIX_HELPER_DIR "/logger_exit_helper"), {QStringLiteral("20000")});
    QVERIFY(helper.waitForFinished(30000));
    QCOMPARE(helper.exitCode(), 0);
    const QStringList lines = logLines(QStringLiteral("Logs"));
    QCOMPARE(lines.size(), 20000);
    QVERIFY(lines.last().endsWith(QStringLiteral("\tTerminal\tline 19999")));
}

void TestLogger::templateIsFilledInOnePass_data()
{
    QTest::addColumn<LogText>("text");
    QTest::addColumn<QString>("english");
    // The rows fix the substitution rules: values go in a single pass, so a value holding "%2" is
    // not substituted again; a placeholder with no value stays; a percent sign not followed by a
    // number stays; a tail numbers its values from %1; a plain text substitutes nothing; and
    // withLineAt replaces one value with the English of a nested text.
    QTest::newRow("values in place") << LogText("%1 login to %2 successfully ", {"5001", "Test-Server"})
                                     << "5001 login to Test-Server successfully ";
    QTest::newRow("a value holding a placeholder stays as it is")
        << LogText("Request refused: %1 (%2)", {"100%2 sure", "x"}) << "Request refused: 100%2 sure (x)";
    QTest::newRow("a placeholder without a value stays") << LogText("%1 and %2", {"one"}) << "one and %2";
    QTest::newRow("a percent sign that is no placeholder") << LogText("50% of %1", {"it"}) << "50% of it";
    QTest::newRow("no values") << LogText("Started") << "Started";
    QTest::newRow("a tail numbers its own values")
        << LogText("Connected to %1", {"S"}).followedBy(" (%1 more since the last report)", {"7"})
        << "Connected to S (7 more since the last report)";
    QTest::newRow("a plain text with a tail")
        << LogText::plain("100% %1").followedBy(" (%1 more since the last report)", {"2"})
        << "100% %1 (2 more since the last report)";
    QTest::newRow("a plain text") << LogText::plain("print(%1)") << "print(%1)";
    QTest::newRow("a line put in") << LogText("Trade replication server failed to start: %1", {"old"})
                                          .withLineAt(0, LogText("No address to listen on"))
                                   << "Trade replication server failed to start: No address to listen on";
}

void TestLogger::templateIsFilledInOnePass()
{
    QFETCH(LogText, text);
    QFETCH(QString, english);
    QCOMPARE(text.english(), english);
    QCOMPARE(text.translated(), english); // no catalogue installed
}

void TestLogger::fileKeepsTheEnglishOfATranslatedLine_data()
{
    QTest::addColumn<LogText>("text");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("turkish");
    QTest::newRow("template") << LogText("Connected to %1", {"Test-Server"}) << "Connected to Test-Server"
                              << "Test-Server sunucusuna bağlanıldı";
    // withWordAt(1) has value 1 translated along with the template, while value 0 goes in as it
    // is; the next row shows that an unmarked value stays untranslated.
    QTest::newRow("a word of the program put in")
        << LogText("Ignored a price of %1: %2", {"EURUSD", "negative volume"}).withWordAt(1)
        << "Ignored a price of EURUSD: negative volume"
        << "EURUSD için bir fiyat yok sayıldı: negatif hacim";
    QTest::newRow("a server's text put in stays")
        << LogText("Trade failed: %1", {"no money"}) << "Trade failed: no money"
        << "İşlem başarısız: no money";
    QTest::newRow("with a tail")
        << LogText("Ignored a malformed price reply (%1)", {"negative volume"})
               .withWordAt(0)
               .followedBy(" (%1 more since the last report)", {"3"})
        << "Ignored a malformed price reply (negative volume) (3 more since the last report)"
        << "Bozuk bir fiyat yanıtı yok sayıldı (negatif hacim) (son bildirimden bu yana 3 tane daha)";
    // The nested line has a value of its own, filled in before it is placed into the outer
    // template.
    QTest::newRow("a line of the program put in, with a value of its own")
        << LogText("Trade replication server failed to start: %1", {QString()})
               .withLineAt(0, LogText("\"%1\" is not a numeric loopback address (use 127.0.0.1, ::1 or localhost)",
                                      {"example.org"}))
        << "Trade replication server failed to start: \"example.org\" is not a numeric loopback address (use "
           "127.0.0.1, ::1 or localhost)"
        << QString::fromUtf8("Çoğaltma sunucusu başlatılamadı: \"example.org\" sayısal bir geri döngü adresi değil "
                             "(127.0.0.1, ::1 ya da localhost kullanın)");
}

// With Turkish installed the journal's copy reads in Turkish, while the
// signal for the file and the file itself keep the English.
void TestLogger::fileKeepsTheEnglishOfATranslatedLine()
{
    QFETCH(LogText, text);
    QFETCH(QString, english);
    QFETCH(QString, turkish);
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral(":/translations/translations-turkish.qm")));
    QCoreApplication::installTranslator(&catalogue);
    Logger logger(m_folder);
    logger.start();
    QSignalSpy lines(&logger, &Logger::logMessage);
    QSignalSpy entries(&logger, &Logger::logEntry);
    logger.log(QStringLiteral("Network"), text);
    QCOMPARE(lines.count(), 1);
    QCOMPARE(lines.at(0).at(2).toString(), english);
    QCOMPARE(entries.count(), 1);
    const LogText kept = entries.at(0).at(2).value<LogText>();
    QCOMPARE(kept.english(), english);
    QCOMPARE(kept.translated(), turkish);
    QCoreApplication::removeTranslator(&catalogue);
    // The kept entry is translated each time translated() is called, so once the catalogue is
    // removed the same object reads in English.
    QCOMPARE(kept.translated(), english);
    QVERIFY(TestHelpers::waitUntil([&] { return logLines(m_folder).size() == 1; }));
    QVERIFY2(logLines(m_folder).first().endsWith(QStringLiteral("\tNetwork\t") + english),
             qPrintable(logLines(m_folder).first()));
}

// The journal keeps every value of a line: each is capped as a whole line
// would be, so a 200 KB server text is not kept whole on screen.
void TestLogger::longValuesAreCappedForTheJournal()
{
    Logger logger(m_folder);
    // start() is never called here: logEntry is emitted anyway, and only the journal's values are
    // checked.
    QSignalSpy entries(&logger, &Logger::logEntry);
    const QString reason(200 * 1024, QLatin1Char('z'));
    logger.log(QStringLiteral("Trade Info"), LogText("Trade failed: %1 - %2", {reason, reason}));
    QCOMPARE(entries.count(), 1);
    const LogText kept = entries.at(0).at(2).value<LogText>();
    QCOMPARE(kept.args().size(), 2);
    for (const QString& value : kept.args())
        QCOMPARE(value, reason.left(2000) + QStringLiteral(" ... (202800 more characters)"));
    logger.shutdown();
}

namespace {

LogText lineWithLoneSurrogate()
{
    // 0xd800 is a high surrogate with no low surrogate after it, so the value is not valid UTF-16.
    return LogText("Trade failed: %1 - %2", {QStringLiteral("a") + QChar(0xd800), QStringLiteral("b")});
}

} // namespace

void TestLogger::packedLineComesBackWhole_data()
{
    QTest::addColumn<LogText>("text");
    QTest::newRow("plain") << LogText::plain(QString::fromUtf8("Ümit € \xf0\x9f\x93\x88"));
    QTest::newRow("plain, empty") << LogText::plain(QString());
    QTest::newRow("plain with a lone surrogate") << LogText::plain(QStringLiteral("x") + QChar(0xdc00));
    QTest::newRow("template") << LogText("%1 login to %2 successfully ", {"5001", QString::fromUtf8("Sunucu-Ç")});
    QTest::newRow("template with a lone surrogate") << lineWithLoneSurrogate();
    QTest::newRow("word and tail") << LogText("Ignored a malformed price reply (%1)", {"negative volume"})
                                          .withWordAt(0)
                                          .followedBy(" (%1 more since the last report)", {"3"});
    QTest::newRow("line put in") << LogText("Trade replication server failed to start: %1", {"?"})
                                        .withLineAt(0,
                                                    LogText("Refused to listen on %1: the replication stream has no "
                                                            "authentication and is served on loopback addresses only "
                                                            "(127.0.0.1, ::1)",
                                                            {"10.0.0.1"}));
    QTest::newRow("line with a lone surrogate put in")
        << LogText("Trade replication server failed to start: %1", {"?"}).withLineAt(0, lineWithLoneSurrogate());
}

// The journal keeps a line packed: it comes back the same in English and
// in Turkish, and a damaged array (cut anywhere) reads as some line, never
// past its end.
void TestLogger::packedLineComesBackWhole()
{
    QFETCH(LogText, text);
    const QByteArray bytes = text.packed();
    QCOMPARE(LogText::unpacked(bytes).english(), text.english());
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral(":/translations/translations-turkish.qm")));
    QCoreApplication::installTranslator(&catalogue);
    QCOMPARE(LogText::unpacked(bytes).translated(), text.translated());
    QCoreApplication::removeTranslator(&catalogue);
    // Only a plain text with valid UTF-16 packs to one leading byte plus its UTF-8 bytes; "Ümit €
    // " and the emoji give 14 UTF-8 bytes, so 15 in all, and the empty plain text packs to 1 byte.
    if (!text.source() && QStringView(text.english()).isValidUtf16())
        QCOMPARE(bytes.size(), 1 + text.english().toUtf8().size());
    // Every prefix, from zero bytes up to one byte short of the whole, is unpacked and translated.
    // The results are not compared; the loop has only to finish.
    for (int size = 0; size < bytes.size(); ++size)
        LogText::unpacked(bytes.left(size)).translated();
}

// A custom history period names its dates as Qt's text form does, with
// the week day and month in the chosen language.
void TestLogger::dateNamesFollowTheLanguage()
{
    const QLocale before;
    // The C locale makes Qt::TextDate give English day and month names for the English form; the
    // previous default is restored at the end.
    QLocale::setDefault(QLocale::c());
    const QDate date(2026, 12, 14);
    // The second date lies seven months before the first, on the same day of the month, so it
    // falls on a different week day and month name.
    const LogText line = LogText("Requested period: Custom date from %1 to %2", {"", ""})
                             .withLineAt(0, LogText::textDate(date))
                             .withLineAt(1, LogText::textDate(date.addMonths(-7)));
    QCOMPARE(line.english(), QStringLiteral("Requested period: Custom date from ") + date.toString(Qt::TextDate)
                                 + QStringLiteral(" to ") + date.addMonths(-7).toString(Qt::TextDate));
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral(":/translations/translations-turkish.qm")));
    QCoreApplication::installTranslator(&catalogue);
    QCOMPARE(line.translated(),
             QString::fromUtf8("İstenen dönem: Özel tarih, 14 Ara 2026 Pzt ile 14 May 2026 Per arası"));
    QCoreApplication::removeTranslator(&catalogue);
    QLocale::setDefault(before);
}

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
