/*
 * Checks that each request builder produces exactly the expected JSON, compared as compact text.
 * QJsonObject keeps its keys sorted, so the expected strings list fields alphabetically, and any
 * extra, missing or differently typed field changes the text and fails the row. Also checks the
 * mapping of close-all mode words to sub-types and that compactText leaves no whitespace.
 */
#include "Protocol.h"
#include "ProtocolRequests.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace ProtocolRequests;
namespace OT = Protocol::OrderType;

namespace {
// Compact output with sorted keys makes the text comparable byte for byte.
QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
} // namespace

class TestProtocolRequests : public QObject
{
    Q_OBJECT

private slots:
    void builders_data();
    void builders();
    void closeAllModes_data();
    void closeAllModes();
    void compactTextHasNoWhitespace();
};

void TestProtocolRequests::builders_data()
{
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QByteArray>("expected");

    // The id is beyond 32 bits and the password's space is sent as is.
    QTest::newRow("login") << login(5000000001, QStringLiteral("pa ss"))
                           << QByteArray(R"({"id":5000000001,"password":"pa ss","req_code":1,"type":3})");
    // Leaving the end time out sends "to" as -1.
    QTest::newRow("chart history") << chartHistory(QStringLiteral("EURUSD"), 60, 1000)
                                   << QByteArray(
                                          R"({"from":1000,"interval":60,"req_code":3,"symbol":"EURUSD","to":-1})");
    // A negative start time is sent as 0.
    QTest::newRow("chart history never from a negative time")
        << chartHistory(QStringLiteral("EURUSD"), 40000, -5, 10)
        << QByteArray(R"({"from":0,"interval":40000,"req_code":3,"symbol":"EURUSD","to":10})");
    QTest::newRow("trade history") << tradeHistory(0, -1) << QByteArray(R"({"from":0,"req_code":5,"to":-1})");
    QTest::newRow("one-click buy") << oneClickOrder(OT::Buy, QStringLiteral("EURUSD"), 1000)
                                   << QByteArray(
                                          R"({"order_type":0,"req_code":4,"symbol":"EURUSD","type":0,"volume":1000})");
    // 4294967297 is 2^32 + 1, so the ticket must survive as a 64-bit number.
    QTest::newRow("close position") << closePosition(4294967297)
                                    << QByteArray(R"({"order_id":4294967297,"req_code":4,"type":4})");
    QTest::newRow("delete order") << deletePendingOrder(12) << QByteArray(R"({"order_id":12,"req_code":4,"type":3})");
    QTest::newRow("account data after login")
        << accountData(77) << QByteArray(R"({"is_last":1,"login":77,"req_code":4,"type":5})");
    // The refresh request is the same as accountData without is_last.
    QTest::newRow("account data from the ticket")
        << accountDataRefresh(77) << QByteArray(R"({"login":77,"req_code":4,"type":5})");
    QTest::newRow("close all losses") << closeAll(77, Protocol::CloseAllMode::Loss)
                                      << QByteArray(R"({"login":77,"req_code":4,"sub_type":2,"type":9})");
    // Stop loss and take profit of 0 are left out of a market order.
    QTest::newRow("ticket market order without sl and tp")
        << ticketMarketOrder(OT::Sell, QStringLiteral("XAUUSD"), 20000, 1900.5, 0, 0)
        << QByteArray(R"({"order_type":1,"price":1900.5,"req_code":4,"symbol":"XAUUSD","type":0,"volume":20000})");
    QTest::newRow("ticket market order with sl and tp")
        << ticketMarketOrder(OT::Buy, QStringLiteral("XAUUSD"), 100, 1900.5, 1800, 2000)
        << QByteArray(
               R"({"order_type":0,"price":1900.5,"req_code":4,"sl":1800,"symbol":"XAUUSD","tp":2000,"type":0,"volume":100})");

    PendingOrderForm plain;
    plain.orderType = OT::BuyLimit;
    plain.price = 1.05;
    plain.volume = 10000;
    plain.symbol = QStringLiteral("EURUSD");
    // A pending order always sends sl, tp, order_id and t_time, even at 0, but no s_price or
    // exp_mins.
    QTest::newRow("ticket pending order: sl and tp always, no s_price, no exp_mins")
        << ticketPendingOrder(plain)
        << QByteArray(
               R"({"order_id":0,"order_type":2,"price":1.05,"req_code":4,"sl":0,"symbol":"EURUSD","t_time":0,"tp":0,"type":0,"volume":10000})");

    PendingOrderForm modify = plain;
    modify.tradeType = Protocol::TradeType::ModifyPending;
    modify.orderId = 99;
    modify.orderType = OT::SellStopLimit;
    modify.stopLimitPrice = 1.2;
    modify.expiryKind = Protocol::ExpiryKind::Specified;
    modify.expiryMinutes = 90;
    // Modifying sets type 1; a stop-limit adds s_price, and a specified expiry sends t_time 2 with
    // exp_mins.
    QTest::newRow("ticket modify stop-limit with expiry")
        << ticketPendingOrder(modify)
        << QByteArray(
               R"({"exp_mins":90,"order_id":99,"order_type":7,"price":1.05,"req_code":4,"s_price":1.2,"sl":0,"symbol":"EURUSD","t_time":2,"tp":0,"type":1,"volume":10000})");
    // The order id repeats the position id, 5.
    QTest::newRow("close by") << closeBy(
        5, 6) << QByteArray(R"({"order_id":5,"position_by_id":6,"position_id":5,"req_code":4,"type":10})");
    // A zero stop loss is left out while the nonzero take profit is sent.
    QTest::newRow("script market order") << scriptMarketOrder(
        OT::Sell, QStringLiteral("EURUSD"), 100, 0,
        1.0) << QByteArray(R"({"order_type":1,"req_code":4,"symbol":"EURUSD","tp":1,"type":0,"volume":100})");
    // For a plain limit the 1.25 stop-limit price is dropped, and with no expiry t_time is 0.
    QTest::newRow("script pending limit, no expiry")
        << scriptPendingOrder(OT::SellLimit, QStringLiteral("EURUSD"), 100, 1.3, 1.25, 0, 0, std::nullopt)
        << QByteArray(
               R"({"order_type":3,"price":1.3,"req_code":4,"symbol":"EURUSD","t_time":0,"type":0,"volume":100})");
    QTest::newRow("script pending stop-limit with expiry")
        << scriptPendingOrder(OT::BuyStopLimit, QStringLiteral("EURUSD"), 100, 1.3, 1.25, 1.2, 1.4, 15)
        << QByteArray(
               R"({"exp_mins":15,"order_type":6,"price":1.3,"req_code":4,"s_price":1.25,"sl":1.2,"symbol":"EURUSD","t_time":2,"tp":1.4,"type":0,"volume":100})");
}

void TestProtocolRequests::builders()
{
    QFETCH(QJsonObject, request);
    QFETCH(QByteArray, expected);
    QCOMPARE(json(request), expected);
}

void TestProtocolRequests::closeAllModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("subType");
    // Mode words match without regard to case.
    QTest::newRow("profit") << QStringLiteral("profit") << 1;
    QTest::newRow("PROFIT") << QStringLiteral("PROFIT") << 1;
    QTest::newRow("Loss") << QStringLiteral("Loss") << 2;
    QTest::newRow("all") << QStringLiteral("all") << 0;
    // An unknown word falls back to 0, the same as "all".
    QTest::newRow("anything else") << QStringLiteral("winners") << 0;
}

void TestProtocolRequests::closeAllModes()
{
    QFETCH(QString, mode);
    QFETCH(int, subType);
    QCOMPARE(closeAllModeFromText(mode), subType);
}

void TestProtocolRequests::compactTextHasNoWhitespace()
{
    // Sub-type 0 is not sent, which the test relies on only for the login field.
    const QString text = compactText(closeAll(77, 0));
    QVERIFY(!text.contains(QLatin1Char(' ')));
    QVERIFY(!text.contains(QLatin1Char('\n')));
    QVERIFY(text.contains(QLatin1String("\"login\":77")));
}

QTEST_GUILESS_MAIN(TestProtocolRequests)
#include "tst_protocolrequests.moc"
