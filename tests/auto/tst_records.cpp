/*
 * Tests the readers that turn server JSON into TickData, Position, PendingOrder, SymbolInfo,
 * CandleStick, LoginReply, TradeHistoryReply and TradeResponse values. The tests pin unit scaling,
 * key precedence, results for missing or wrongly typed keys, and which fields take part in
 * equality. A table of texts fixes which objects FastJsonObject takes, and every text it takes
 * must match QJsonDocument member by member and kind by kind. The ShownText tests show that each
 * server text a record keeps is capped as it is read, that capping is idempotent and bounded by
 * the cap plus its note, and that plain() replaces control characters.
 */
#include "CandleStick.h"
#include "FastJsonObject.h"
#include "LoginReply.h"
#include "PendingOrder.h"
#include "Position.h"
#include "ShownText.h"
#include "SymbolInfo.h"
#include "TickData.h"
#include "TradeHistoryReply.h"
#include "TradeResponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <limits>

namespace {
// Malformed input gives an empty object, because QJsonDocument::fromJson returns a null document
// on error. Every caller here passes text that parses.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void tickReader_data();
    void tickReader();
    void tickReaderFullObject();
    void flatReaderAgreesOrRefuses_data();
    void flatReaderAgreesOrRefuses();
    void positionPrice_data();
    void positionPrice();
    void positionReadsEveryKey();
    void positionEquality();
    void pendingOrderReader();
    void symbolReader();
    void symbolEquality();
    void candleReader();
    void loginReader_data();
    void loginReader();
    void serverTextsAreCapped_data();
    void serverTextsAreCapped();
    void cappingTwiceKeepsTheTrueCount();
    void textLikeTheCapsNoteStaysWithinTheCap_data();
    void textLikeTheCapsNoteStaysWithinTheCap();
    void plainTextShowsNoControls_data();
    void plainTextShowsNoControls();
};

void TestRecords::tickReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("volume");
    QTest::addColumn<int>("digits");
    QTest::addColumn<qint64>("timestamp");

    // Volume is scaled by 1/10000: 25000 reads as 2.5 and 1000 as 0.1.
    QTest::newRow("volume in 1/10000 lot") << QByteArray(R"({"volume":25000,"digits":5})") << 2.5 << 5 << qint64(0);
    QTest::newRow("digits missing") << QByteArray(R"({"volume":1000})") << 0.1 << 0 << qint64(0);
    // digits must be an integer within int range. Both 2.5 and 2^32 read as 0, as does a missing
    // key.
    QTest::newRow("digits with a fraction") << QByteArray(R"({"digits":2.5})") << 0.0 << 0 << qint64(0);
    QTest::newRow("digits beyond 32 bits") << QByteArray(R"({"digits":4294967296})") << 0.0 << 0 << qint64(0);
    QTest::newRow("64-bit volume") << QByteArray(R"({"volume":3000000000})") << 300000.0 << 0 << qint64(0);
    // A number given as a string is not converted, so the volume reads as 0.
    QTest::newRow("volume as text") << QByteArray(R"({"volume":"25000"})") << 0.0 << 0 << qint64(0);
    // A fractional timestamp is rounded, not truncated: 1700000000.6 reads as 1700000001.
    QTest::newRow("timestamp rounds") << QByteArray(R"({"timestamp":1700000000.6})") << 0.0 << 0 << qint64(1700000001);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; as a double it becomes ...992.
    // Both readers must therefore keep the integer digits. 1e30 is beyond qint64 and reads as 0.
    QTest::newRow("timestamp beyond 2^53 keeps digits")
        << QByteArray(R"({"timestamp":9007199254740993})") << 0.0 << 0 << qint64(9007199254740993LL);
    QTest::newRow("timestamp absurd") << QByteArray(R"({"timestamp":1e30})") << 0.0 << 0 << qint64(0);
}

void TestRecords::tickReader()
{
    QFETCH(QByteArray, json);
    QFETCH(double, volume);
    QFETCH(int, digits);
    QFETCH(qint64, timestamp);
    const QString text = QString::fromUtf8(json);
    FastJsonObject flat;
    // Every row must be taken by the flat reader. Each tick is then read once from each source,
    // and both readings must satisfy the same row.
    QVERIFY(flat.read(text));
    for (const TickData& tick :
         {TickData::fromJson(QJsonDocument::fromJson(json).object()), TickData::fromJson(flat)}) {
        QCOMPARE(tick.volume, volume);
        QCOMPARE(tick.digits, digits);
        QCOMPARE(tick.timestamp, timestamp);
        // No key in these rows sets last, so it stays 0 in both readings.
        QCOMPARE(tick.last, 0.0);
    }
}

void TestRecords::tickReaderFullObject()
{
    const TickData t = TickData::fromJson(parse(
        R"({"res_code":2,"symbol":"EURUSD","timestamp":1700000000,"server_time":1700010800,"tm_ms":1700000000123,)"
        R"("bid":1.1,"ask":1.2,"volume":0,"digits":5,"bid_high":1.3,"bid_low":1.0,"ask_high":1.4,"ask_low":1.05,)"
        R"("min_vol":100,"max_vol":2147483648,"step_vol":100})"));
    QCOMPARE(t.symbol, QStringLiteral("EURUSD"));
    QCOMPARE(t.serverTime, qint64(1700010800));
    QCOMPARE(t.timeMsc, qint64(1700000000123));
    QCOMPARE(t.bid, 1.1);
    QCOMPARE(t.ask, 1.2);
    QCOMPARE(t.bidHigh, 1.3);
    QCOMPARE(t.bidLow, 1.0);
    QCOMPARE(t.askHigh, 1.4);
    QCOMPARE(t.askLow, 1.05);
    // The volume bounds use the same 1/10000 scale as volume, so 100 becomes 0.01.
    QCOMPARE(t.minVolume, 0.01);
    QCOMPARE(t.maxVolume, 214748.3648); // 2^31 units: the 32-bit read lost these
    QCOMPARE(t.stepVolume, 0.01);
    // A quote has no key for openPrice or path, so both keep their defaults.
    QCOMPARE(t.openPrice, 0.0);
    QVERIFY(t.path.isEmpty());
}

// The straight reader takes a text only to read it exactly as a document
// would: every member the same value of the same kind.
void TestRecords::flatReaderAgreesOrRefuses_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("taken");

    QTest::newRow("a quote") << QByteArray(R"({"res_code":2,"symbol":"EURUSD","bid":1.10003,"ask":1.10015,)"
                                           R"("digits":5,"timestamp":1700000000,"tm_ms":1700000000123})")
                             << true;
    QTest::newRow("spaces everywhere") << QByteArray(" {\t\"a\" :\r\n-0.5e-3 , \"b\":\"x y\"\n} \n") << true;
    QTest::newRow("empty") << QByteArray("{}") << true;
    QTest::newRow("literals") << QByteArray(R"({"t":true,"f":false,"n":null})") << true;
    QTest::newRow("integers and doubles")
        << QByteArray(R"({"i":-42,"z":0,"big":999999999999999999,"e":1E3,"f":2.50,"neg0":-0,"tiny":1e-300})") << true;
    QTest::newRow("escape in a string") << QByteArray(R"({"symbol":"EUR\u0055SD"})") << false;
    QTest::newRow("escape in a key") << QByteArray(R"({"sym\nbol":"EURUSD"})") << false;
    QTest::newRow("not ASCII") << QByteArray("{\"symbol\":\"EUR\xc3\xa9\"}") << false;
    // Only flat objects with scalar members are taken. A nested object or an array as a value
    // refuses the whole text.
    QTest::newRow("nested object") << QByteArray(R"({"res_code":2,"o":{"a":1}})") << false;
    QTest::newRow("array") << QByteArray(R"({"res_code":8,"array":[]})") << false;
    // A repeated key is refused rather than resolved, because the document keeps only one of the
    // two values.
    QTest::newRow("repeated key") << QByteArray(R"({"bid":1,"bid":2})") << false;
    QTest::newRow("text after") << QByteArray(R"({"bid":1} x)") << false;
    QTest::newRow("two objects") << QByteArray(R"({"bid":1}{"bid":2})") << false;
    QTest::newRow("trailing comma") << QByteArray(R"({"bid":1,})") << false;
    QTest::newRow("cut short") << QByteArray(R"({"bid":1.)") << false;
    QTest::newRow("leading zero") << QByteArray(R"({"bid":01})") << false;
    QTest::newRow("bare fraction") << QByteArray(R"({"bid":.5})") << false;
    QTest::newRow("plus sign") << QByteArray(R"({"bid":+1})") << false;
    // 9223372036854775808 is one past the qint64 maximum and is refused. The 19-digit row below
    // shows that both qint64 limits themselves are taken.
    QTest::newRow("integer beyond 18 digits") << QByteArray(R"({"t":9223372036854775808})") << false;
    QTest::newRow("double out of range") << QByteArray(R"({"bid":1e400})") << false;
    QTest::newRow("an array, not an object") << QByteArray("[1]") << false;
    QTest::newRow("misspelt literal") << QByteArray(R"({"t":tru})") << false;
    QTest::newRow("19-digit integer") << QByteArray(R"({"t":9223372036854775807,"u":-9223372036854775808})") << true;
    // 2e-324 rounds to zero as a double and is refused. 1e-310 is a nonzero subnormal and is
    // taken.
    QTest::newRow("rounds to zero") << QByteArray(R"({"bid":2e-324})") << false;
    QTest::newRow("subnormal") << QByteArray(R"({"bid":1e-310})") << true;
    // res_code plus MaxMembers generated keys makes MaxMembers + 1 members, one more than the
    // reader takes.
    QByteArray many = "{\"res_code\":2";
    for (int i = 0; i < FastJsonObject::MaxMembers; ++i)
        many += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    QTest::newRow("more members than a quote has") << many + "}" << false;
    // The symbol value alone is MaxTextLength characters, so with the braces, key and quotes the
    // text exceeds the limit.
    QTest::newRow("longer than a quote is")
        << QByteArray("{\"symbol\":\"" + QByteArray(FastJsonObject::MaxTextLength, 'x') + "\"}") << false;
    // An empty text is refused rather than read as an empty object.
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestRecords::flatReaderAgreesOrRefuses()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, taken);
    const QString text = QString::fromUtf8(json);
    FastJsonObject flat;
    QCOMPARE(flat.read(text), taken);
    if (!taken) {
        // A refused text must leave the reader with no members.
        QCOMPARE(flat.size(), 0);
        return;
    }
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(flat.size(), object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Taken texts are ASCII only, so converting their keys to Latin-1 keeps them intact.
        const QByteArray key = it.key().toLatin1();
        const QJsonValue value = flat.value(QLatin1String(key));
        QCOMPARE(value, it.value());
        // Values must also match in kind: an integer member must read as an integer, not as an
        // equal double.
        QCOMPARE(value.toVariant().userType(), it.value().toVariant().userType());
    }
    // A key the text lacks must read as undefined, as QJsonObject::value gives.
    QVERIFY(flat.value(QLatin1String("absent")).isUndefined());
}

void TestRecords::positionPrice_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("closePrice");
    // price_o takes precedence over price, and price_c fills closePrice. With neither
    // opening-price key present, price is 0.
    QTest::newRow("both prices: price_o wins") << QByteArray(R"({"price":1.1,"price_o":1.2})") << 1.2 << 0.0;
    QTest::newRow("price only") << QByteArray(R"({"price":1.1})") << 1.1 << 0.0;
    QTest::newRow("neither") << QByteArray(R"({"price_c":1.3})") << 0.0 << 1.3;
}

void TestRecords::positionPrice()
{
    QFETCH(QByteArray, json);
    QFETCH(double, price);
    QFETCH(double, closePrice);
    const Position p = Position::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(p.price, price);
    QCOMPARE(p.closePrice, closePrice);
}

void TestRecords::positionReadsEveryKey()
{
    // login and ticket exceed 32 bits, and volume is 2^31 units, which scales to 214748.3648. All
    // three must therefore be read as 64-bit integers.
    const Position p = Position::fromJson(parse(
        R"({"login":5000000001,"symbol":"XAUUSD","ticket":4294967297,"time":10,"type":"sell","volume":2147483648,)"
        R"("price":1900.5,"sl":1950,"tp":1800,"csize":100,"digits":2,"profit":-12.5,"time_c":20,"swap":-1.5,)"
        R"("fee":0.5,"r_profit":1.25})"));
    QCOMPARE(p.login, qint64(5000000001));
    QCOMPARE(p.ticket, qint64(4294967297));
    QCOMPARE(p.symbol, QStringLiteral("XAUUSD"));
    QCOMPARE(p.type, QStringLiteral("sell"));
    QVERIFY(p.isSell());
    QCOMPARE(p.volume, 214748.3648);
    QCOMPARE(p.openTime, qint64(10));
    QCOMPARE(p.closeTime, qint64(20));
    QCOMPARE(p.sl, 1950.0);
    QCOMPARE(p.tp, 1800.0);
    QCOMPARE(p.contractSize, 100.0);
    QCOMPARE(p.digits, 2);
    QCOMPARE(p.profit, -12.5);
    QCOMPARE(p.swap, -1.5);
    // The fee key fills fee. commission has no key here and stays 0.
    QCOMPARE(p.fee, 0.5);
    QCOMPARE(p.profitRate, 1.25);
    QCOMPARE(p.commission, 0.0);
}

void TestRecords::positionEquality()
{
    Position a = Position::fromJson(parse(R"({"ticket":1,"symbol":"EURUSD","type":"buy","volume":10000,"price":1.1})"));
    Position b = a;
    b.profit = 99;
    b.currentPrice = 1.5;
    // profit and currentPrice are left out of equality, so changing them keeps a and b equal.
    // Changing swap does not.
    QVERIFY(a == b);
    b.swap = -1;
    QVERIFY(a != b);
}

void TestRecords::pendingOrderReader()
{
    const PendingOrder o = PendingOrder::fromJson(
        parse(R"({"login":7,"symbol":"EURUSD","ticket":3000000000,"time":11,"type":6,"volume":5000,"price":1.2,)"
              R"("s_price":1.19,"sl":1.1,"tp":1.3,"digits":5})"));
    QCOMPARE(o.login, qint64(7));
    // ticket fills order, s_price fills triggerPrice, and volume 5000 scales to 0.5. dealer and
    // state have no key and stay 0.
    QCOMPARE(o.order, qint64(3000000000));
    QCOMPARE(o.time, qint64(11));
    QCOMPARE(o.type, 6);
    QCOMPARE(o.volume, 0.5);
    QCOMPARE(o.price, 1.2);
    QCOMPARE(o.triggerPrice, 1.19);
    QCOMPARE(o.sl, 1.1);
    QCOMPARE(o.tp, 1.3);
    QCOMPARE(o.digits, 5);
    QCOMPARE(o.dealer, qint64(0));
    QCOMPARE(o.state, 0);
}

void TestRecords::symbolReader()
{
    const SymbolInfo s = SymbolInfo::fromJson(
        parse(R"({"path":"Forex\\Majors","symbol":"EURUSD","desc":"Euro vs Dollar","digits":5,"c_size":100000,)"
              R"("min_vol":100,"max_vol":3000000000,"step_vol":100})"));
    QCOMPARE(s.name, QStringLiteral("EURUSD"));
    QCOMPARE(s.path, QStringLiteral("Forex\\Majors"));
    QCOMPARE(s.description, QStringLiteral("Euro vs Dollar"));
    QCOMPARE(s.digits, 5);
    QCOMPARE(s.contractSize, 100000.0);
    // Symbol volumes are kept as raw integers with no 1/10000 scaling, and 3000000000 needs 64
    // bits. shown is true after a read.
    QCOMPARE(s.volumeMax, qint64(3000000000));
    QVERIFY(s.shown);

    const SymbolInfo bare = SymbolInfo::fromJson(parse(R"({"symbol":"X"})"));
    // Missing keys read as 0 here, unlike the defaults that a default-constructed SymbolInfo
    // carries (checked below), so fromJson does not start from those defaults.
    QCOMPARE(bare.contractSize, 0.0);
    QCOMPARE(bare.volumeMin, qint64(0));
    QCOMPARE(bare.volumeMax, qint64(0));
    QCOMPARE(bare.volumeStep, qint64(0));

    const SymbolInfo byDefault;
    QCOMPARE(byDefault.contractSize, 100000.0);
    QCOMPARE(byDefault.volumeMin, qint64(100));
    QCOMPARE(byDefault.volumeMax, qint64(100000));
    QCOMPARE(byDefault.volumeStep, qint64(100));
}

void TestRecords::symbolEquality()
{
    SymbolInfo a = SymbolInfo::fromJson(parse(R"({"symbol":"EURUSD","digits":5})"));
    SymbolInfo b = a;
    b.shown = false;
    b.spread = 7;
    b.baseCurrency = QStringLiteral("EUR");
    // shown, spread and baseCurrency are ignored by equality, while volumeStep is compared.
    QVERIFY(a == b);
    b.volumeStep = 1;
    QVERIFY(a != b);
}

void TestRecords::candleReader()
{
    const CandleStick c =
        CandleStick::fromJson(parse(R"({"datetime":1700000000,"open":1.1,"high":1.3,"low":1.0,"close":1.2})"));
    // The candle's time comes from the datetime key.
    QCOMPARE(c.time, qint64(1700000000));
    QCOMPARE(c.open, 1.1);
    QCOMPARE(c.high, 1.3);
    QCOMPARE(c.low, 1.0);
    QCOMPARE(c.close, 1.2);
}

void TestRecords::loginReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("login");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("currency");

    QTest::newRow("every key") << QByteArray(R"({"login":5001,"name":"A B","group":"demo","currency":"EUR"})")
                               << qint64(5001) << "A B"
                               << "demo"
                               << "EUR";
    // A login given as a string of digits is parsed as a number, and deposit_currency fills
    // currency when currency is absent.
    QTest::newRow("login as digits, deposit currency")
        << QByteArray(R"({"login":"9000000001","deposit_currency":"USD"})") << qint64(9000000001) << ""
        << ""
        << "USD";
    // When both currency keys are present, currency wins over deposit_currency.
    QTest::newRow("own currency first") << QByteArray(R"({"currency":"JPY","deposit_currency":"USD"})") << qint64(0)
                                        << ""
                                        << ""
                                        << "JPY";
    // A login string with a non-digit reads as 0. Name, group and currency values of the wrong
    // JSON type read as empty.
    QTest::newRow("login not a number, keys of the wrong kind")
        << QByteArray(R"({"login":"12a","name":5,"group":[],"currency":null})") << qint64(0) << ""
        << ""
        << "";
}

void TestRecords::loginReader()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, login);
    const LoginReply reply = LoginReply::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(reply.login, login);
    // QTEST compares against the named column of the current row.
    QTEST(reply.accountName, "name");
    QTEST(reply.group, "group");
    QTEST(reply.currency, "currency");
}

void TestRecords::serverTextsAreCapped_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("key");
    QTest::newRow("account name") << "login"
                                  << "name";
    QTest::newRow("account group") << "login"
                                   << "group";
    QTest::newRow("account currency") << "login"
                                      << "currency";
    QTest::newRow("deposit currency") << "login"
                                      << "deposit_currency";
    QTest::newRow("symbol description") << "symbol"
                                        << "desc";
    QTest::newRow("symbol path") << "symbol"
                                 << "path";
    QTest::newRow("position symbol") << "position"
                                     << "symbol";
    QTest::newRow("position side") << "position"
                                   << "type";
    QTest::newRow("order symbol") << "order"
                                  << "symbol";
    QTest::newRow("closed position symbol") << "history position"
                                            << "symbol";
    QTest::newRow("closed position side") << "history position"
                                          << "type";
    QTest::newRow("deal symbol") << "history deal"
                                 << "symbol";
    QTest::newRow("deal comment") << "history deal"
                                  << "comment";
    QTest::newRow("history order symbol") << "history order"
                                          << "symbol";
    QTest::newRow("trade response symbol") << "trade response"
                                           << "symbol";
    QTest::newRow("trade response message") << "trade response"
                                            << "msg";
}

// Every text a reply carries to the screen is capped where it is read, as
// the trade responses' reasons are: a 2 MB text from the server is kept,
// shown and laid out as ShownText::MaxChars characters and a count.
void TestRecords::serverTextsAreCapped()
{
    QFETCH(QString, record);
    QFETCH(QString, key);
    // The text is 2,000,000 x characters followed by a 10-character markup tail, 2,000,010 in all.
    // The tail lies wholly beyond the cap and must not reach the result.
    const QString huge = QString(2 * 1000 * 1000, QLatin1Char('x')) + QStringLiteral("<b>end</b>");
    const QJsonObject object{{key, huge}};
    // The object is wrapped as the only element of the named list. If the list is not read,
    // value(0) gives an empty record, so the comparison fails instead of indexing out of range.
    const auto history = [&](const char* list) {
        return TradeHistoryReply::fromJson(QJsonObject{{QLatin1String(list), QJsonArray{object}}});
    };
    QString read;
    if (record == QLatin1String("login")) {
        const LoginReply reply = LoginReply::fromJson(object);
        read = key == QLatin1String("name") ? reply.accountName
                                            : (key == QLatin1String("group") ? reply.group : reply.currency);
    } else if (record == QLatin1String("symbol")) {
        const SymbolInfo symbol = SymbolInfo::fromJson(object);
        read = key == QLatin1String("desc") ? symbol.description : symbol.path;
    } else if (record == QLatin1String("position")) {
        const Position position = Position::fromJson(object);
        read = key == QLatin1String("symbol") ? position.symbol : position.type;
    } else if (record == QLatin1String("order")) {
        read = PendingOrder::fromJson(object).symbol;
    } else if (record == QLatin1String("history position")) {
        const TradeHistoryReply::ClosedPosition position = history("positions").positions.value(0);
        read = key == QLatin1String("symbol") ? position.symbol : position.type;
    } else if (record == QLatin1String("history deal")) {
        const TradeHistoryReply::Deal deal = history("deals").deals.value(0);
        read = key == QLatin1String("symbol") ? deal.symbol : deal.comment;
    } else if (record == QLatin1String("history order")) {
        read = history("orders").orders.value(0).symbol;
    } else {
        const TradeResponse response = TradeResponse::fromJson(object);
        read = key == QLatin1String("symbol") ? response.symbol : response.message;
    }
    // With MaxChars of 1000, as the next test fixes, the note reads 1999010 more characters.
    QCOMPARE(read, ShownText::capped(huge));
    QVERIFY(read.endsWith(QStringLiteral(" ... (%1 more characters)").arg(huge.size() - ShownText::MaxChars)));
}

// A text capped where it was read and capped again where it is shown (a
// window title) still says how much of the original was left out.
void TestRecords::cappingTwiceKeepsTheTrueCount()
{
    const QString huge(2 * 1000 * 1000, QLatin1Char('N'));
    const QString once = ShownText::capped(huge);
    // 2,000,000 minus the 1000 kept characters leaves 1999000 in the note.
    QCOMPARE(once, QString(ShownText::MaxChars, QLatin1Char('N')) + QStringLiteral(" ... (1999000 more characters)"));
    // The note already carries the original's count. Capping the capped text again, or making a
    // title from it, keeps that count instead of counting the note itself.
    QCOMPARE(ShownText::capped(once), once);
    QCOMPARE(ShownText::forTitle(once), once);
    // A text that only looks capped beyond its cap is capped as any other.
    const QString longer = once + QStringLiteral("!");
    // The extra ! means the text no longer ends in a note, so it is capped like any other text:
    // 1031 characters less 1000 leaves 31.
    QCOMPARE(ShownText::capped(longer),
             huge.left(ShownText::MaxChars) + QStringLiteral(" ... (%1 more characters)").arg(longer.size() - 1000));
    const QString zero = huge.left(ShownText::MaxChars) + QStringLiteral(" ... (0 more characters)");
    // Capping never writes a count of 0, so this note is not taken as a true one. The text is 1000
    // + 24 characters, so the note says 24 more.
    QCOMPARE(ShownText::capped(zero), huge.left(ShownText::MaxChars) + QStringLiteral(" ... (24 more characters)"));
}

void TestRecords::textLikeTheCapsNoteStaysWithinTheCap_data()
{
    QTest::addColumn<QString>("count"); // written where the note's count goes
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<bool>("keptAsIs"); // a true note of a capped text
    const int cap = ShownText::MaxChars;
    // A note is kept only when its count is positive decimal digits with no sign, blanks or
    // leading zeros, within qint64. The largest-count row is kept even though the text is far
    // shorter, so the count is not checked against the length.
    QTest::newRow("true count") << "7" << cap << true;
    QTest::newRow("largest count") << "9223372036854775807" << cap << true;
    QTest::newRow("true count, small cap") << "7" << 10 << true;
    QTest::newRow("100,000 zeros before the count") << QString(100000, '0') + "7" << cap << false;
    QTest::newRow("100,000 zeros, small cap") << QString(100000, '0') + "7" << 10 << false;
    QTest::newRow("one zero before the count") << "07" << cap << false;
    QTest::newRow("plus sign") << "+7" << cap << false;
    QTest::newRow("blank before") << " 7" << cap << false;
    QTest::newRow("blank after") << "7 " << cap << false;
    QTest::newRow("100,000 blanks before") << QString(100000, ' ') + "7" << cap << false;
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << cap << false;
    QTest::newRow("100,000 digits") << QString(100000, '9') << cap << false;
    QTest::newRow("negative") << "-7" << cap << false;
    QTest::newRow("zero") << "0" << cap << false;
    QTest::newRow("hexadecimal") << "0x7" << cap << false;
    // Only ASCII digits count. A digit from another script makes the note ordinary text.
    QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0667)) << cap << false;
    QTest::newRow("no count") << "" << cap << false;
}

// A text from outside that already ends in something like the cap's own
// note ("... (N more characters)") is kept as it is only when that note is
// the one capping would write; any other is capped as any long text is, so
// the result never passes the cap and its note, whatever the text.
void TestRecords::textLikeTheCapsNoteStaysWithinTheCap()
{
    QFETCH(QString, count);
    QFETCH(int, maxChars);
    QFETCH(bool, keptAsIs);
    const QString head(maxChars, QLatin1Char('N'));
    const QString text = head + QStringLiteral(" ... (") + count + QStringLiteral(" more characters)");
    // The note with the largest qint64 count is the longest capping can write, so it bounds the
    // result's length.
    const QString longestNote = QStringLiteral(" ... (%1 more characters)").arg(std::numeric_limits<qint64>::max());
    const QString capped = ShownText::capped(text, maxChars);
    QVERIFY2(capped.size() <= maxChars + longestNote.size(), qPrintable(QString::number(capped.size())));
    // For a note that is not kept, take count 07 with a cap of 1000. The text is 1000 + 25
    // characters long, so the expected note says 25 more characters.
    const QString expected =
        keptAsIs ? text : head + QStringLiteral(" ... (%1 more characters)").arg(text.size() - maxChars);
    QCOMPARE(capped, expected);
    // plain applies the same capping, so a text and its capped form show alike.
    QCOMPARE(ShownText::plain(text, maxChars), ShownText::plain(expected, maxChars));
    // Capping again changes nothing.
    QCOMPARE(ShownText::capped(capped, maxChars), capped);
}

void TestRecords::plainTextShowsNoControls_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<bool>("replaced");
    // Each listed character is a C0 or C1 control, DEL, a line or paragraph separator, or a
    // bidirectional embedding, override or isolate control.
    const QList<QPair<const char*, char16_t>> controls{{"NUL", 0x0000},
                                                       {"tab", 0x0009},
                                                       {"line feed", 0x000A},
                                                       {"unit separator", 0x001F},
                                                       {"DEL", 0x007F},
                                                       {"C1 first", 0x0080},
                                                       {"next line", 0x0085},
                                                       {"CSI", 0x009B},
                                                       {"C1 last", 0x009F},
                                                       {"line separator", 0x2028},
                                                       {"paragraph separator", 0x2029},
                                                       {"LRE", 0x202A},
                                                       {"RLO", 0x202E},
                                                       {"LRI", 0x2066},
                                                       {"PDI", 0x2069}};
    // Rows are named after their character, so a failure names the character.
    for (const auto& [name, code] : controls)
        QTest::newRow(name) << QString(QChar(code)) << true;
    // Printable non-ASCII characters, including the no-break space, stay as they are.
    QTest::newRow("no-break space") << QString(QChar(0x00A0)) << false;
    QTest::newRow("e acute") << QString(QChar(0x00E9)) << false;
    QTest::newRow("Arabic letter") << QString(QChar(0x0639)) << false;
    QTest::newRow("pound sign") << QStringLiteral("\u00a3") << false;
}

// Nothing in a text from outside can end or reorder the line it is shown
// in: every control (C0, DEL, C1), separator and direction control becomes
// U+FFFD; printable text stays as it is.
void TestRecords::plainTextShowsNoControls()
{
    QFETCH(QString, character);
    QFETCH(bool, replaced);
    // The character sits between two words, so a dropped character, or a replacement longer than
    // one character, shows in the comparison.
    const QString text = QStringLiteral("Demo") + character + QStringLiteral("Server");
    const QString expected = QStringLiteral("Demo") + (replaced ? QString(QChar::ReplacementCharacter) : character)
                             + QStringLiteral("Server");
    QCOMPARE(ShownText::plain(text), expected);
    // forTitle must replace the same characters as plain.
    QCOMPARE(ShownText::forTitle(text), expected);
}

// Runs the slots under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
