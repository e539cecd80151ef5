/*
 * Exercises timeZoneFromOffset and the two formatting helpers with Qt Test. The data-driven test
 * passes offset strings through timeZoneFromOffset and checks the offset at the epoch. The other
 * tests compare formatted text for given epoch seconds, including a default-constructed invalid
 * zone, which still formats as UTC.
 */
#include "ServerTime.h"

#include <QTest>

class TestServerTime : public QObject
{
    Q_OBJECT

private slots:
    void offsets_data();
    void offsets();
    void formatting();
    void invalidZoneStillFormats();
};

void TestServerTime::offsets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::newRow("+03:00") << QStringLiteral("+03:00") << 10800;
    QTest::newRow("+05:30") << QStringLiteral("+05:30") << 19800;
    // The sign covers the minutes too: -(3×3600 + 30×60) = -12600, and -00:30 keeps its sign
    // despite zero hours.
    QTest::newRow("-03:30") << QStringLiteral("-03:30") << -12600;
    QTest::newRow("-00:30") << QStringLiteral("-00:30") << -1800;
    QTest::newRow("-05:00") << QStringLiteral("-05:00") << -18000;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("UTC") << QStringLiteral("UTC") << 0;
    QTest::newRow("garbage") << QStringLiteral("abcdefg") << 0;
    // Unreadable minutes leave the hour part: 2×3600 = 7200.
    QTest::newRow("minutes unreadable") << QStringLiteral("+02:xx") << 7200;
    // These rows pin a 14-hour limit: +14:00 gives 50400, while +15:00 falls back to 0.
    QTest::newRow("beyond 14 hours falls back to UTC") << QStringLiteral("+15:00") << 0;
    QTest::newRow("+14:00 still allowed") << QStringLiteral("+14:00") << 50400;
}

void TestServerTime::offsets()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    const QTimeZone zone = timeZoneFromOffset(text);
    // Every row, garbage included, must still yield a valid zone.
    QVERIFY(zone.isValid());
    QCOMPARE(zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)), seconds);
    QVERIFY(!formatServerDateTime(0, zone).isEmpty());
}

void TestServerTime::formatting()
{
    QCOMPARE(formatServerDateTime(0, timeZoneFromOffset(QStringLiteral("+03:00"))),
             QStringLiteral("1970-01-01 03:00:00"));
    QCOMPARE(formatServerTime(3600, timeZoneFromOffset(QString())), QStringLiteral("01:00:00"));
    // 1700000000 is 22:13:20 UTC; subtracting 19800 seconds gives 16:43:20.
    QCOMPARE(formatServerDateTime(1700000000, timeZoneFromOffset(QStringLiteral("-05:30"))),
             QStringLiteral("2023-11-14 16:43:20"));
}

void TestServerTime::invalidZoneStillFormats()
{
    QCOMPARE(formatServerTime(3600, QTimeZone()), QStringLiteral("01:00:00"));
    QCOMPARE(formatServerDateTime(0, QTimeZone()), QStringLiteral("1970-01-01 00:00:00"));
}

QTEST_GUILESS_MAIN(TestServerTime)
#include "tst_servertime.moc"
