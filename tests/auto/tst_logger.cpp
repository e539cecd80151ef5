#include "Logger.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

QString todaysLog(const QString& folder)
{
    return QDir(folder).filePath(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log"));
}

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

private:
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
    QTest::newRow("plain") << QStringLiteral("Network") << QStringLiteral("Connected") << QStringLiteral("\tNetwork\tConnected");
    QTest::newRow("empty title") << QString() << QStringLiteral("m") << QStringLiteral("\t\tm");
    QTest::newRow("line break escaped") << QStringLiteral("T") << QStringLiteral("a\nb\r\nc") << QStringLiteral("\tT\ta\\nb\\r\\nc");
    QTest::newRow("tab in title escaped") << QStringLiteral("A\tB") << QStringLiteral("m\tn") << QStringLiteral("\tA\\tB\tm\\tn");
}

void TestLogger::lineFormat()
{
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, tail);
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
    logger.log(QStringLiteral("Terminal"), QString());
    logger.shutdown();
    QCOMPARE(spy.count(), 0);
    QVERIFY(!QFile::exists(todaysLog(m_folder)));
}

void TestLogger::writesEverythingInOrderAsUtf8()
{
    Logger logger(m_folder);
    logger.start();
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
    logger.shutdown();
    const QStringList lines = logLines(m_folder);
    QCOMPARE(lines.size(), 2 * perThread);
    for (const QString& line : lines) {
        const QStringList columns = line.split(QLatin1Char('\t'));
        QCOMPARE(columns.size(), 3);
        QVERIFY(columns.at(2).endsWith(columns.at(1)));
    }
}

void TestLogger::unwritableFolderStillAnnounces()
{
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
    helper.start(QStringLiteral(VELMARIX_HELPER_DIR "/logger_exit_helper"), {QStringLiteral("20000")});
    QVERIFY(helper.waitForFinished(30000));
    QCOMPARE(helper.exitCode(), 0);
    const QStringList lines = logLines(QStringLiteral("Logs"));
    QCOMPARE(lines.size(), 20000);
    QVERIFY(lines.last().endsWith(QStringLiteral("\tTerminal\tline 19999")));
}

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
