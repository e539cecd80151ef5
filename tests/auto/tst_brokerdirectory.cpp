// Reading the broker directory's answer: which servers are offered, and
// which answers are no directory at all (and so must change nothing).
#include "BrokerDirectory.h"

#include <QTest>

// Each test hands BrokerDirectory::parse a reply body with the same two further arguments, true
// and 59. In the rows, servers whose brokerId is 59 are kept and those with 60 are dropped.
class TestBrokerDirectory : public QObject
{
    Q_OBJECT

private slots:
    void keptServers_data();
    void keptServers();
    void sameServerOfTwoBrokers();
    void unusableAnswersAreNoDirectory_data();
    void unusableAnswersAreNoDirectory();
};

void TestBrokerDirectory::keptServers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("kept"); // "name:address" in reply order

    QTest::newRow("one broker, two servers")
        << QByteArray(R"([{"servers":[{"name":"Live","ipaddr":"10.0.0.5","brokerId":59},
                                      {"name":"Demo","ipaddr":"10.0.0.6:9100","brokerId":59}]}])")
        << QStringList{"Live:10.0.0.5", "Demo:10.0.0.6:9100"};
    // A broker's isSuspend drops every server it lists, even one with the matching brokerId, while
    // the next broker's servers still count.
    QTest::newRow("suspended broker offers none of its servers")
        << QByteArray(R"([{"isSuspend":true,"servers":[{"name":"Live","ipaddr":"10.0.0.5","brokerId":59}]},
                          {"servers":[{"name":"Demo","ipaddr":"10.0.0.6","brokerId":59}]}])")
        << QStringList{"Demo:10.0.0.6"};
    // isSuspend also works per server, inside a broker that is itself not suspended.
    QTest::newRow("suspended server is skipped") << QByteArray(
        R"([{"isSuspend":false,"servers":[{"name":"Live","ipaddr":"10.0.0.5","brokerId":59,"isSuspend":true},
                                                        {"name":"Demo","ipaddr":"10.0.0.6","brokerId":59}]}])")
                                                 << QStringList{"Demo:10.0.0.6"};
    QTest::newRow("another broker's server is skipped")
        << QByteArray(R"([{"servers":[{"name":"Live","ipaddr":"10.0.0.5","brokerId":60},
                                      {"name":"Demo","ipaddr":"10.0.0.6","brokerId":59}]}])")
        << QStringList{"Demo:10.0.0.6"};
    // A broker with no servers key is skipped without harm, unlike a servers value that is no
    // array, which rejects the whole answer.
    QTest::newRow("broker without servers")
        << QByteArray(R"([{"name":"Quiet"},{"servers":[{"name":"Demo","ipaddr":"10.0.0.6","brokerId":59}]}])")
        << QStringList{"Demo:10.0.0.6"};
    // A well-formed directory that offers nothing withdraws every server.
    QTest::newRow("every broker suspended")
        << QByteArray(R"([{"isSuspend":true,"servers":[{"name":"Live","ipaddr":"10.0.0.5","brokerId":59}]}])")
        << QStringList{};
}

// Checks the kept servers in reply order and the states map built beside them.
void TestBrokerDirectory::keptServers()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, kept);
    const std::optional<BrokerDirectory> directory = BrokerDirectory::parse(body, true, 59);
    QVERIFY(directory);
    QStringList servers;
    for (const BrokerServer& server : directory->servers) {
        QVERIFY(!server.isSuspend);
        // The expected strings are compared against stateKey's result, so stateKey must join name
        // and address as written in the rows.
        servers << BrokerDirectory::stateKey(server.name, server.address);
    }
    QCOMPARE(servers, kept);
    // The same size means states holds no key beyond the kept servers.
    QCOMPARE(directory->states.size(), kept.size());
    // value(key, true) defaults to true, so a key missing from states fails just as a kept server
    // marked true would.
    for (const QString& key : kept)
        QCOMPARE(directory->states.value(key, true), false);
}

// The same server listed by two brokers: servers keeps both entries, while states, keyed by name
// and address, holds one.
void TestBrokerDirectory::sameServerOfTwoBrokers()
{
    const QByteArray body = R"([{"servers":[{"name":"Live","ipaddr":"10.0.0.5","brokerId":59}]},
                                {"servers":[{"name":"Live","ipaddr":"10.0.0.5","brokerId":59}]}])";
    const std::optional<BrokerDirectory> directory = BrokerDirectory::parse(body, true, 59);
    QVERIFY(directory);
    QCOMPARE(directory->servers.size(), 2);
    QCOMPARE(directory->states.size(), 1);
}

// Each of these bodies must make parse return no directory at all. "[]" is rejected here, while a
// non-empty array whose brokers are all suspended gives a directory with no servers.
void TestBrokerDirectory::unusableAnswersAreNoDirectory_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty body") << QByteArray();
    QTest::newRow("not json") << QByteArray("<html>maintenance</html>");
    QTest::newRow("truncated") << QByteArray(R"([{"servers":[{"name":"Live","ipaddr":"10.0)");
    QTest::newRow("an object") << QByteArray(R"({"servers":[]})");
    QTest::newRow("no brokers") << QByteArray("[]");
    QTest::newRow("broker that is no object") << QByteArray("[1]");
    QTest::newRow("servers that are no array") << QByteArray(R"([{"servers":"Live"}])");
    // One bad entry rejects the whole answer, even after a valid server of the right broker.
    QTest::newRow("server that is no object")
        << QByteArray(R"([{"servers":[{"name":"Demo","ipaddr":"10.0.0.6","brokerId":59},"Live"]}])");
}

void TestBrokerDirectory::unusableAnswersAreNoDirectory()
{
    QFETCH(QByteArray, body);
    // An empty optional is how parse reports that the body is no directory.
    QVERIFY(!BrokerDirectory::parse(body, true, 59));
}

QTEST_GUILESS_MAIN(TestBrokerDirectory)
#include "tst_brokerdirectory.moc"
