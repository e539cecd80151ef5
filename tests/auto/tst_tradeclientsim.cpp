#include "MetaTypes.h"
#include "PriceDataBuffer.h"
#include "ProtocolRequests.h"
#include "TestHelpers.h"
#include "TradeClient.h"

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using TestHelpers::waitForSignals;
using TestHelpers::waitUntil;

// The terminal's client against the real simulated broker process.
class TestTradeClientSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void logsInAndReceivesSymbolsAndPrices();
    void answersHistoryAndAccountRequests();
    void refusesToTrade();

private:
    QProcess sim;
    QString url;
};

void TestTradeClientSim::initTestCase()
{
    registerMetaTypes();
    sim.setProgram(QStringLiteral(VELMARIX_SIM));
    sim.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
    sim.start();
    QVERIFY2(sim.waitForStarted(10000), qPrintable(sim.errorString()));
    QVERIFY(waitUntil([&] { return sim.canReadLine(); }, 10000));
    const QString banner = QString::fromUtf8(sim.readLine()).trimmed();
    const QRegularExpressionMatch match = QRegularExpression("127\\.0\\.0\\.1:(\\d+)$").match(banner);
    QVERIFY2(match.hasMatch(), qPrintable(banner));
    url = QStringLiteral("ws://127.0.0.1:%1").arg(match.captured(1));
}

void TestTradeClientSim::cleanupTestCase()
{
    sim.kill();
    sim.waitForFinished(5000);
}

void TestTradeClientSim::logsInAndReceivesSymbolsAndPrices()
{
    TradeClient client;
    PriceDataBuffer buffer;
    buffer.setInterval(100);
    connect(&client, &TradeClient::websocketConnected, &buffer, &PriceDataBuffer::beginTimer);
    connect(&client, &TradeClient::websocketDisconnected, &buffer, &PriceDataBuffer::endTimer);
    client.setPriceDataBuffer(&buffer);
    QSignalSpy success(&client, &TradeClient::loginSuccess);
    QSignalSpy symbols(&client, &TradeClient::symbolListReceived);
    QSignalSpy prices(&client, &TradeClient::symbolPriceReceived);
    QSignalSpy batches(&buffer, &PriceDataBuffer::tickUpdated);

    QVERIFY(client.connectToServer(url, 1001, QStringLiteral("any"), QStringLiteral("Velmarix-Sim")));
    QVERIFY(waitForSignals(success, 1, 10000));
    QVERIFY(client.isLoggedIn());
    QCOMPARE(success.first().at(0).value<QJsonObject>().value("login").toInt(), 1001);

    QVERIFY(waitForSignals(symbols, 1, 10000));
    const QJsonArray list = symbols.first().at(0).value<QJsonObject>().value("array").toArray();
    QVERIFY(list.size() >= 12);
    QStringList names;
    for (const QJsonValue& symbol : list)
        names.append(symbol.toObject().value("symbol").toString());
    QVERIFY(names.contains("EURUSD"));
    QVERIFY(names.contains("XAUUSD"));

    QVERIFY(waitForSignals(prices, 10, 10000));
    const QJsonObject first = prices.first().at(0).value<QJsonObject>();
    QVERIFY(names.contains(first.value("symbol").toString()));
    QVERIFY(first.value("ask").toDouble() > first.value("bid").toDouble());
    QVERIFY(waitForSignals(batches, 1, 5000));
}

void TestTradeClientSim::answersHistoryAndAccountRequests()
{
    TradeClient client;
    QSignalSpy success(&client, &TradeClient::loginSuccess);
    QSignalSpy chart(&client, &TradeClient::chartHistoryReceived);
    QSignalSpy positions(&client, &TradeClient::openPositionsReceived);
    QSignalSpy orders(&client, &TradeClient::pendingOrdersReceived);
    QSignalSpy history(&client, &TradeClient::tradeHistoryReceived);
    QVERIFY(client.connectToServer(url, 1002, QStringLiteral("any"), QStringLiteral("Velmarix-Sim")));
    QVERIFY(waitForSignals(success, 1, 10000));

    const qint64 from = QDateTime::currentSecsSinceEpoch() - 60 * 60 * 100;
    client.sendJson(ProtocolRequests::chartHistory(QStringLiteral("EURUSD"), 60, from));
    client.sendJson(ProtocolRequests::accountData(client.login()));
    client.requestHistory(-7);
    QVERIFY(waitForSignals(chart, 1, 10000));
    const QJsonObject reply = chart.first().at(0).value<QJsonObject>();
    QCOMPARE(reply.value("symbol").toString(), QStringLiteral("EURUSD"));
    const QJsonArray bars = reply.value("array").toArray();
    QVERIFY(bars.size() >= 99 && bars.size() <= 101);
    qint64 previous = 0;
    for (const QJsonValue& value : bars) {
        const QJsonObject bar = value.toObject();
        const qint64 time = bar.value("datetime").toVariant().toLongLong();
        QVERIFY(time > previous && time % 3600 == 0);
        QVERIFY(bar.value("high").toDouble() >= bar.value("low").toDouble());
        previous = time;
    }
    QVERIFY(waitUntil([&] { return positions.count() >= 2 && orders.count() >= 2 && history.count() == 1; }, 10000));
    QVERIFY(positions.last().at(0).value<QJsonObject>().value("array").toArray().isEmpty());
    QVERIFY(orders.last().at(0).value<QJsonObject>().value("array").toArray().isEmpty());
}

void TestTradeClientSim::refusesToTrade()
{
    TradeClient client;
    QSignalSpy success(&client, &TradeClient::loginSuccess);
    QSignalSpy responses(&client, &TradeClient::tradeResponseReceived);
    QVERIFY(client.connectToServer(url, 1003, QStringLiteral("any"), QStringLiteral("Velmarix-Sim")));
    QVERIFY(waitForSignals(success, 1, 10000));
    client.sendJson(ProtocolRequests::oneClickOrder(0, QStringLiteral("EURUSD"), 1000));
    QVERIFY(waitForSignals(responses, 1, 10000));
    const QJsonObject response = responses.first().at(0).value<QJsonObject>();
    QVERIFY(response.value("status").toInt() != 10009);
    QCOMPARE(response.value("symbol").toString(), QStringLiteral("EURUSD"));
}

QTEST_GUILESS_MAIN(TestTradeClientSim)
#include "tst_tradeclientsim.moc"
