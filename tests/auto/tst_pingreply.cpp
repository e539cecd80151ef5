/*
 * Checks three static helpers of PingReply with Qt's data-driven tests: reading the reply time out
 * of raw ping output, picking a colour from a latency, and deciding whether a host string may be
 * passed on. Each `_data` slot fills a table of rows, and QTest runs the slot of the same name
 * once per row, fetching its columns with QFETCH.
 */
#include "PingReply.h"

#include <QTest>

class TestPingReply : public QObject
{
    Q_OBJECT

private slots:
    void replyTime_data();
    void replyTime();
    void colours_data();
    void colours();
    void hosts_data();
    void hosts();
};

void TestPingReply::replyTime_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("ms"); // -1: no reply time
    QTest::newRow("windows") << QByteArray("Reply from 10.0.0.1: bytes=32 time=23ms TTL=57") << 23;
    // A "time<1ms" reply counts as 1 ms rather than 0.
    QTest::newRow("windows below 1 ms") << QByteArray("Reply from 127.0.0.1: bytes=32 time<1ms TTL=128") << 1;
    QTest::newRow("linux") << QByteArray("64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.140 ms") << 0;
    // Fractional times round to the nearest millisecond: 0.140 gives 0 above and 79.6 gives 80
    // here.
    QTest::newRow("linux rounds") << QByteArray("64 bytes from h: icmp_seq=1 ttl=55 time=79.6 ms") << 80;
    QTest::newRow("first match counts") << QByteArray("time=5ms\ntime=900ms") << 5;
    // The explicit length of 17 keeps the zero byte and the text after it inside the array.
    QTest::newRow("stops at a zero byte") << QByteArray("no reply\0time=5ms", 17) << -1;
    QTest::newRow("another language") << QByteArray("Antwort von 10.0.0.1: Bytes=32 Zeit=23ms") << -1;
    QTest::newRow("upper case is not matched") << QByteArray("TIME=23ms") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void TestPingReply::replyTime()
{
    QFETCH(QByteArray, output);
    QFETCH(int, ms);
    const std::optional<int> parsed = PingReply::milliseconds(output);
    // A row's -1 expects no value at all; any other row expects a value equal to it.
    QCOMPARE(parsed.has_value(), ms >= 0);
    if (parsed)
        QCOMPARE(*parsed, ms);
}

void TestPingReply::colours_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("colour");
    QTest::newRow("1") << 1 << QStringLiteral("#1dbf4e");
    // Colours change at 80 and 200 ms, so 79 and 199 are the last values of each band.
    QTest::newRow("79") << 79 << QStringLiteral("#1dbf4e");
    QTest::newRow("80") << 80 << QStringLiteral("#e6b800");
    QTest::newRow("199") << 199 << QStringLiteral("#e6b800");
    QTest::newRow("200") << 200 << QStringLiteral("#d32f2f");
}

void TestPingReply::colours()
{
    QFETCH(int, ms);
    QFETCH(QString, colour);
    QCOMPARE(PingReply::colourFor(ms), colour);
}

void TestPingReply::hosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("address") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("name") << QStringLiteral("trade.example.net") << true;
    QTest::newRow("option") << QStringLiteral("-f") << false;
    // Anything starting with '-' is refused, even with a host after it.
    QTest::newRow("option with host") << QStringLiteral("-c100 127.0.0.1") << false;
    QTest::newRow("blank") << QStringLiteral("  ") << false;
}

void TestPingReply::hosts()
{
    QFETCH(QString, host);
    QFETCH(bool, acceptable);
    QCOMPARE(PingReply::isAcceptableHost(host), acceptable);
}

// Uses QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPingReply)
#include "tst_pingreply.moc"
