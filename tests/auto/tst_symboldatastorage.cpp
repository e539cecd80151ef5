/*
 * Drives SymbolDataStorage through its public slots with Qt Test and checks both the state it
 * keeps and the signals it sends. Helper functions build server-style JSON replies: symbol lists
 * with res_code 8 and prices with res_code 2. A tick helper builds TickData values directly. Each
 * test fills a fresh store, usually with a symbol list first, and then compares symbols(),
 * marketWatchSymbols(), symbolInfo() and tick() against what QSignalSpy recorded. Data-driven
 * tests pair an X_data slot that declares columns and rows with an X slot that reads them through
 * QFETCH. The last test calls LockProbe from every signal receiver to check that the store holds
 * no lock while it signals.
 */
#include "LockProbe.h"
#include "Logger.h"
#include "SymbolDataStorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
// Builds one element of a list reply in which every field except name and description is fixed, so
// two calls with the same name differ only by description. changedSymbolDetailsRebuild relies on
// this: a new description alone counts as changed details. The path joins a literal "Forex\"
// prefix to the name.
QJsonObject symbolJson(const QString& name, const QString& description = QString())
{
    return QJsonObject{{"symbol", name}, {"desc", description}, {"digits", 5},     {"c_size", 100000},
                       {"min_vol", 100}, {"max_vol", 100000},   {"step_vol", 100}, {"path", "Forex\\" + name}};
}

// Every symbol-list reply here uses res_code 8, and the array goes in unchecked, so callers can
// put malformed elements in it.
QJsonObject listReply(const QJsonArray& array)
{
    return QJsonObject{{"res_code", 8}, {"array", array}};
}

// Each name becomes a symbolJson element with an empty description, kept in the order given.
QJsonObject listReply(const QStringList& names)
{
    QJsonArray array;
    for (const QString& name : names)
        array.append(symbolJson(name));
    return listReply(array);
}

// A minimal price reply with only symbol, bid, ask, digits and timestamp, and no high, low or
// volume fields.
QJsonObject priceReply(const QString& symbol, double bid, double ask, int digits, qint64 time)
{
    return QJsonObject{{"res_code", 2}, {"symbol", symbol}, {"bid", bid},
                       {"ask", ask},    {"digits", digits}, {"timestamp", time}};
}

// A complete, sound quote of EURUSD.
QJsonObject goodPrice()
{
    // malformedPriceKeepsGoodQuote_data changes or removes one key of this object per row, so each
    // row carries exactly one fault. The lows and highs bracket the quote: bid 1.1 lies between
    // 1.0 and 1.3, and ask 1.2 lies between 1.05 and 1.4.
    return QJsonObject{{"res_code", 2},
                       {"symbol", "EURUSD"},
                       {"timestamp", 1700000000},
                       {"server_time", 1700000000},
                       {"tm_ms", 1700000000123LL},
                       {"bid", 1.1},
                       {"ask", 1.2},
                       {"volume", 0},
                       {"digits", 5},
                       {"bid_high", 1.3},
                       {"bid_low", 1.0},
                       {"ask_high", 1.4},
                       {"ask_low", 1.05},
                       {"min_vol", 100},
                       {"max_vol", 100000},
                       {"step_vol", 100}};
}

// Skips JSON and feeds the batch path onUpdatedTicks directly; only symbol, bid and ask vary. An
// empty symbol gives a nameless tick, which the batch tests expect to be dropped.
TickData tick(const QString& symbol, double bid, double ask)
{
    TickData t;
    t.symbol = symbol;
    t.bid = bid;
    t.ask = ask;
    t.timestamp = 1700000000;
    t.digits = 5;
    return t;
}
} // namespace

// QTest runs each private slot as one test function; a slot named X_data supplies the rows for
// slot X.
class TestSymbolDataStorage : public QObject
{
    Q_OBJECT

private slots:
    void listOrdersMajorsFirst();
    void repeatedListChangesNothing();
    void changedSymbolDetailsRebuild();
    void emptyReply_data();
    void emptyReply();
    void namelessElementsSkipped();
    void restoredListReplacedByFirstReply();
    void setSymbolShown_data();
    void setSymbolShown();
    void setSymbolShownRemovesFirstDuplicateOnly();
    void wholeSelectionIsOneChange_data();
    void wholeSelectionIsOneChange();
    void priceReplyIsKeptAndAnnouncedOnlyByItsBatch();
    void batchIsAnnouncedOnceWithItsTicks();
    void lookupsOfUnknownNamesInsertNothing();
    void rebuildDropsTicksOfDroppedSymbols();
    void ticksOnlyForListedSymbols();
    void malformedPriceKeepsGoodQuote_data();
    void malformedPriceKeepsGoodQuote();
    void malformedPricesLoggedNowAndThen();
    void smallestStepIsAPrice();
    void shownSymbolsInNameOrder();
    void clearEmptiesEverything();
    void noLockHeldWhileSignalling_data();
    void noLockHeldWhileSignalling();
};

void TestSymbolDataStorage::listOrdersMajorsFirst()
{
    SymbolDataStorage store;
    QSignalSpy listSpy(&store, &SymbolDataStorage::symbolListChanged);
    QSignalSpy settingSpy(&store, &SymbolDataStorage::symbolSettingChanged);
    QStringList order;
    // Receiver and store live on the same thread, so these connections run at emit time and
    // `order` records which signal fired first.
    connect(&store, &SymbolDataStorage::symbolListChanged, this, [&] { order << "list"; });
    connect(&store, &SymbolDataStorage::symbolSettingChanged, this, [&] { order << "setting"; });

    // The reply order is lowercase eurusd.m, then XGBPUSD, then AUDUSD. The expected market-watch
    // order differs from both that order and the sorted order.
    store.onSymbolListReceived(listReply(QStringList{"eurusd.m", "XGBPUSD", "AUDUSD"}));

    const QStringList expected{"XGBPUSD", "eurusd.m", "AUDUSD"};
    QCOMPARE(store.marketWatchSymbols(), expected);
    QCOMPARE(listSpy.count(), 1);
    QCOMPARE(listSpy.at(0).at(0).toStringList(), expected);
    // One reply that changes the list sends exactly one symbolListChanged, carrying the new list,
    // and then one symbolSettingChanged.
    QCOMPARE(settingSpy.count(), 1);
    QCOMPARE(order, (QStringList{"list", "setting"}));
    // symbols() compares by code point, so uppercase names sort before lowercase ones: AUDUSD,
    // XGBPUSD, eurusd.m.
    QCOMPARE(store.symbols(), (QStringList{"AUDUSD", "XGBPUSD", "eurusd.m"}));
}

void TestSymbolDataStorage::repeatedListChangesNothing()
{
    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"EURUSD", "GBPUSD", "USDJPY"}));
    store.setSymbolShown("USDJPY", false);
    QSignalSpy listSpy(&store, &SymbolDataStorage::symbolListChanged);
    QSignalSpy settingSpy(&store, &SymbolDataStorage::symbolSettingChanged);

    // The same names with the same details in another order must count as no change. The store
    // sends no signal and keeps USDJPY hidden as the user set it.
    store.onSymbolListReceived(listReply(QStringList{"USDJPY", "GBPUSD", "EURUSD"}));

    QCOMPARE(listSpy.count(), 0);
    QCOMPARE(settingSpy.count(), 0);
    QCOMPARE(store.marketWatchSymbols(), (QStringList{"EURUSD", "GBPUSD"}));
    QVERIFY(!store.symbolInfo("USDJPY").shown);
}

void TestSymbolDataStorage::changedSymbolDetailsRebuild()
{
    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"EURUSD", "USDJPY"}));
    store.setSymbolShown("USDJPY", false);
    QSignalSpy listSpy(&store, &SymbolDataStorage::symbolListChanged);
    QSignalSpy settingSpy(&store, &SymbolDataStorage::symbolSettingChanged);

    // Only USDJPY's description differs from the first reply. The test expects a full rebuild:
    // both signals fire once, and USDJPY is shown and listed again despite having been hidden.
    QJsonArray array{symbolJson("EURUSD"), symbolJson("USDJPY", "Dollar vs Yen")};
    store.onSymbolListReceived(listReply(array));

    QCOMPARE(listSpy.count(), 1);
    QCOMPARE(settingSpy.count(), 1);
    QCOMPARE(store.marketWatchSymbols(), (QStringList{"EURUSD", "USDJPY"}));
    QVERIFY(store.symbolInfo("USDJPY").shown);
    QCOMPARE(store.symbolInfo("USDJPY").description, QString("Dollar vs Yen"));
}

void TestSymbolDataStorage::emptyReply_data()
{
    QTest::addColumn<QJsonObject>("reply");
    // Each of the four rows yields no named symbol: the array key is missing, the value is not an
    // array, the array is empty, or its only element lacks "symbol".
    QTest::newRow("no array") << QJsonObject{{"res_code", 8}};
    QTest::newRow("array not an array") << QJsonObject{{"res_code", 8}, {"array", "EURUSD"}};
    QTest::newRow("empty array") << listReply(QJsonArray());
    QTest::newRow("only nameless") << listReply(QJsonArray{QJsonObject{{"digits", 5}}});
}

void TestSymbolDataStorage::emptyReply()
{
    QFETCH(QJsonObject, reply);
    SymbolDataStorage store;
    QSignalSpy listSpy(&store, &SymbolDataStorage::symbolListChanged);
    store.onSymbolListReceived(reply);
    QCOMPARE(listSpy.count(), 0); // held nothing: nothing happens

    store.onSymbolListReceived(listReply(QStringList{"EURUSD"}));
    QSignalSpy settingSpy(&store, &SymbolDataStorage::symbolSettingChanged);
    store.onSymbolListReceived(reply);
    // The count includes the EURUSD reply sent above. So an empty reply signals only when it
    // empties a store that held symbols, and it then sends an empty list.
    QCOMPARE(listSpy.count(), 2);
    QCOMPARE(listSpy.last().at(0).toStringList(), QStringList());
    QCOMPARE(settingSpy.count(), 1);
    QVERIFY(store.symbols().isEmpty());
}

void TestSymbolDataStorage::namelessElementsSkipped()
{
    SymbolDataStorage store;
    // Elements without a name, and the bare number 7, are skipped; the valid EURUSD between them
    // is still kept.
    store.onSymbolListReceived(listReply(QJsonArray{QJsonObject{{"digits", 3}}, symbolJson("EURUSD"), 7}));
    QCOMPARE(store.symbols(), QStringList{"EURUSD"});
}

void TestSymbolDataStorage::restoredListReplacedByFirstReply()
{
    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"EURUSD"}));
    store.clear();
    QSignalSpy listSpy(&store, &SymbolDataStorage::symbolListChanged);
    // With false as the second argument the list is set silently. After clear() it stands until a
    // symbol list arrives.
    store.setMarketWatchSymbols({"USDJPY", "EURUSD"}, false);
    QCOMPARE(listSpy.count(), 0);
    QCOMPARE(store.marketWatchSymbols(), (QStringList{"USDJPY", "EURUSD"}));

    // The first reply replaces the restored list entirely, dropping USDJPY, which the reply does
    // not name, and sends one change.
    store.onSymbolListReceived(listReply(QStringList{"EURUSD"}));
    QCOMPARE(listSpy.count(), 1);
    QCOMPARE(store.marketWatchSymbols(), QStringList{"EURUSD"});

    // With true the list is announced exactly as given, duplicates included, even for a name no
    // reply has carried.
    store.setMarketWatchSymbols({"A", "A"}, true);
    QCOMPARE(listSpy.count(), 2);
    QCOMPARE(listSpy.last().at(0).toStringList(), (QStringList{"A", "A"}));
}

void TestSymbolDataStorage::setSymbolShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<bool>("signal");
    QTest::addColumn<bool>("flag"); // shown flag of the record afterwards

    // Starting list: EURUSD, USDJPY shown; CHFJPY known but not listed.
    QTest::newRow("listed, shown") << "USDJPY" << true << QStringList{"EURUSD", "USDJPY"} << false << true;
    // Hiding a listed, shown symbol removes it from the list and announces only that symbol.
    QTest::newRow("listed, hidden") << "USDJPY" << false << QStringList{"EURUSD"} << true << false;
    QTest::newRow("unlisted known, shown")
        << "CHFJPY" << true << QStringList{"EURUSD", "USDJPY", "CHFJPY"} << true << true;
    // CHFJPY is already hidden and unlisted, so hiding it again changes nothing and sends nothing.
    QTest::newRow("unlisted known, hidden") << "CHFJPY" << false << QStringList{"EURUSD", "USDJPY"} << false << false;
    QTest::newRow("unknown, shown") << "XAUUSD" << true << QStringList{"EURUSD", "USDJPY", "XAUUSD"} << true << true;
    // An unknown name that is hidden changes nothing. Its flag reads true because symbolInfo
    // returns a default record for unknown names.
    QTest::newRow("unknown, hidden") << "XAUUSD" << false << QStringList{"EURUSD", "USDJPY"} << false << true;
}

void TestSymbolDataStorage::setSymbolShown()
{
    QFETCH(QString, name);
    QFETCH(bool, shown);
    QFETCH(QStringList, list);
    QFETCH(bool, signal);
    QFETCH(bool, flag);

    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"CHFJPY", "EURUSD", "USDJPY"}));
    // Hiding CHFJPY leaves it known to the store but absent from the market-watch list, which the
    // "unlisted known" rows need.
    store.setSymbolShown("CHFJPY", false);
    QSignalSpy listSpy(&store, &SymbolDataStorage::symbolListChanged);
    QSignalSpy oneSpy(&store, &SymbolDataStorage::symbolShownChanged);

    store.setSymbolShown(name, shown);

    QCOMPARE(store.marketWatchSymbols(), list);
    // Only the symbol is announced: the whole list is not sent for one name.
    QCOMPARE(listSpy.count(), 0);
    QCOMPARE(oneSpy.count(), signal ? 1 : 0);
    if (signal)
        QCOMPARE(oneSpy.at(0), (QList<QVariant>{name, shown}));
    QCOMPARE(store.symbolInfo(name).shown, flag);
    // Showing an unknown name appends it to the list but does not add it to the known symbols.
    if (name == "XAUUSD")
        QVERIFY(!store.symbols().contains(name));
}

void TestSymbolDataStorage::setSymbolShownRemovesFirstDuplicateOnly()
{
    SymbolDataStorage store;
    store.setMarketWatchSymbols({"A", "B", "A"}, false);
    // Hiding a name listed twice removes only its first entry: {A, B, A} becomes {B, A}.
    store.setSymbolShown("A", false);
    QCOMPARE(store.marketWatchSymbols(), (QStringList{"B", "A"}));
}

// A whole choice of shown symbols leaves the list as a call per symbol in
// ascending order would, and is announced once, only if the list changed.
void TestSymbolDataStorage::wholeSelectionIsOneChange_data()
{
    QTest::addColumn<QStringList>("start"); // the market-watch list before
    QTest::addColumn<QStringList>("shown"); // the choice applied

    // Rows cover both directions and the case of no change. They also include lists holding a
    // duplicate or an unknown name such as XAUUSD, which no reply carries.
    const QStringList all{"AUDUSD", "CHFJPY", "EURUSD", "USDJPY"};
    QTest::newRow("every symbol, all listed") << all << all;
    QTest::newRow("every symbol, none listed") << QStringList() << all;
    QTest::newRow("none") << all << QStringList();
    QTest::newRow("half") << all << QStringList{"CHFJPY", "USDJPY"};
    QTest::newRow("the other half, two listed") << QStringList{"CHFJPY", "USDJPY"} << QStringList{"AUDUSD", "EURUSD"};
    QTest::newRow("duplicates and an unknown name")
        << QStringList{"USDJPY", "XAUUSD", "USDJPY", "EURUSD"} << QStringList{"EURUSD", "AUDUSD", "XAUUSD"};
    QTest::newRow("the choice names unknown symbols only") << QStringList{"EURUSD"} << QStringList{"XAUUSD"};
}

void TestSymbolDataStorage::wholeSelectionIsOneChange()
{
    QFETCH(QStringList, start);
    QFETCH(QStringList, shown);
    const QStringList all{"AUDUSD", "CHFJPY", "EURUSD", "USDJPY"};
    // `stepwise` is the reference: it applies setSymbolShown for each known name in ascending
    // order. `whole` gets the same choice in one setShownSymbols call.
    SymbolDataStorage stepwise;
    SymbolDataStorage whole;
    for (SymbolDataStorage* store : {&stepwise, &whole}) {
        store->onSymbolListReceived(listReply(all));
        // Passing false keeps setup silent, so the spy below counts only what setShownSymbols
        // sends.
        store->setMarketWatchSymbols(start, false);
    }
    // This loop never visits XAUUSD, so an XAUUSD entry stays in stepwise's list, and whole must
    // keep it as well for the comparison to pass.
    for (const QString& name : all)
        stepwise.setSymbolShown(name, shown.contains(name));
    QSignalSpy listSpy(&whole, &SymbolDataStorage::symbolListChanged);

    whole.setShownSymbols(QSet<QString>(shown.cbegin(), shown.cend()));

    QCOMPARE(whole.marketWatchSymbols(), stepwise.marketWatchSymbols());
    QCOMPARE(whole.shownSymbols(), stepwise.shownSymbols());
    // A change is judged against the start list, so a choice that leaves the list as it was must
    // send nothing.
    const bool changed = whole.marketWatchSymbols() != start;
    QCOMPARE(listSpy.count(), changed ? 1 : 0);
    if (changed)
        QCOMPARE(listSpy.at(0).at(0).toStringList(), whole.marketWatchSymbols());
    // Applied again, it says something only if it changes something (a
    // second entry of a hidden name goes, as the first did).
    const QStringList before = whole.marketWatchSymbols();
    // In the duplicates row the first pass removes only the first USDJPY, so the second pass
    // removes the other and sends one more change. In the other rows the second pass sends
    // nothing.
    for (const QString& name : all)
        stepwise.setSymbolShown(name, shown.contains(name));
    whole.setShownSymbols(QSet<QString>(shown.cbegin(), shown.cend()));
    QCOMPARE(whole.marketWatchSymbols(), stepwise.marketWatchSymbols());
    QCOMPARE(listSpy.count(), (changed ? 1 : 0) + (whole.marketWatchSymbols() != before ? 1 : 0));
}

// A raw price reply is kept at once but announced only with its batch, so
// every receiver sees each tick once.
void TestSymbolDataStorage::priceReplyIsKeptAndAnnouncedOnlyByItsBatch()
{
    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"EURUSD"}));
    QSignalSpy spy(&store, &SymbolDataStorage::ticksUpdated);

    // Both raw replies update the stored quote at once but send nothing. The later one wins, so
    // ask reads 1.25.
    store.onSymbolPriceReceived(priceReply("EURUSD", 1.1, 1.2, 5, 100));
    store.onSymbolPriceReceived(priceReply("EURUSD", 1.1, 1.25, 5, 200));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(store.tick("EURUSD").ask, 1.25);

    // Only the batch announces, and it carries the one tick it was given.
    store.onUpdatedTicks({store.tick("EURUSD")});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).value<QList<TickData>>().size(), 1);
}

void TestSymbolDataStorage::batchIsAnnouncedOnceWithItsTicks()
{
    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"EURUSD", "GBPUSD"}));
    QSignalSpy spy(&store, &SymbolDataStorage::ticksUpdated);
    // The nameless tick is dropped, but the repeated EURUSD tick is not merged. Three ticks
    // remain, with GBPUSD third, all sent in one signal.
    store.onUpdatedTicks({tick("EURUSD", 1, 2), tick("", 3, 4), tick("EURUSD", 1, 2), tick("GBPUSD", 5, 6)});
    QCOMPARE(spy.count(), 1);
    const QList<TickData> batch = spy.at(0).at(0).value<QList<TickData>>();
    QCOMPARE(batch.size(), 3);
    QCOMPARE(batch.at(2).symbol, QString("GBPUSD"));
    QCOMPARE(store.tick("GBPUSD").bid, 5.0);

    // A batch left empty after filtering sends no signal at all.
    store.onUpdatedTicks({tick("", 3, 4)});
    QCOMPARE(spy.count(), 1);
}

void TestSymbolDataStorage::lookupsOfUnknownNamesInsertNothing()
{
    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"EURUSD"}));

    QVERIFY(store.tick("XAUUSD").symbol.isEmpty());
    // An unknown name yields defaults rather than an error: digits 0, an empty tick and an empty
    // record name.
    QCOMPARE(store.digits("XAUUSD"), 0);
    const SymbolInfo info = store.symbolInfo("XAUUSD");
    QVERIFY(info.name.isEmpty());
    // The default record is shown, with volumes 100, 100000 and 100 and a contract size of 100000.
    QVERIFY(info.shown);
    QCOMPARE(info.volumeMin, qint64(100));
    QCOMPARE(info.volumeMax, qint64(100000));
    QCOMPARE(info.volumeStep, qint64(100));
    QCOMPARE(info.contractSize, 100000.0);
    QCOMPARE(store.symbols(), QStringList{"EURUSD"});
    // Checked again after the symbolInfo calls, to show that none of these lookups created a tick
    // entry for XAUUSD.
    QVERIFY(store.tick("XAUUSD").symbol.isEmpty());

    // A copy handed out does not write through.
    SymbolInfo copy = store.symbolInfo("EURUSD");
    copy.digits = 1;
    QCOMPARE(store.digits("EURUSD"), 5);
}

// Quotes are kept only for the symbols of the latest list: a server that
// keeps renaming its symbols cannot make the store grow for ever.
void TestSymbolDataStorage::rebuildDropsTicksOfDroppedSymbols()
{
    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"EURUSD", "USDJPY"}));
    store.onUpdatedTicks({tick("USDJPY", 150, 151), tick("EURUSD", 1.1, 1.2)});
    // The rebuild keeps EURUSD's quote unchanged and discards USDJPY's, so tickCount falls from 2
    // to 1.
    store.onSymbolListReceived(listReply(QStringList{"EURUSD"}));
    QVERIFY(store.tick("USDJPY").symbol.isEmpty());
    QCOMPARE(store.tick("EURUSD").bid, 1.1);
    QCOMPARE(store.tickCount(), 1);
}

// A quote flushed before the symbol list that came first on the wire is
// held and announced with the list; unlisted names are never kept, and
// however many come, what is held stays bounded.
void TestSymbolDataStorage::ticksOnlyForListedSymbols()
{
    SymbolDataStorage store;
    QSignalSpy spy(&store, &SymbolDataStorage::ticksUpdated);
    // With no list yet, neither tick is stored or announced; EURUSD's tick is held back instead.
    store.onUpdatedTicks({tick("EURUSD", 1.1, 1.2), tick("NOTLISTED", 5, 6)});
    QCOMPARE(store.tickCount(), 0);
    QCOMPARE(spy.count(), 0);

    store.onSymbolListReceived(listReply(QStringList{"EURUSD"}));
    QCOMPARE(store.tick("EURUSD").bid, 1.1);
    QCOMPARE(store.tickCount(), 1);
    // The list arrival sends one batch holding only the held EURUSD tick. NOTLISTED was never
    // kept.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().first().value<QList<TickData>>().size(), 1);

    // 1000 invented names go through both the raw and the batch path, yet nothing is stored and
    // nothing is announced.
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("INVENTED%1").arg(i);
        store.onSymbolPriceReceived(priceReply(name, 1.1, 1.2, 5, 100));
        store.onUpdatedTicks({tick(name, 1.1, 1.2)});
    }
    QCOMPARE(store.tickCount(), 1);
    QCOMPARE(spy.count(), 0);
    // A later list naming them all takes only the bounded few held.
    QStringList many{"EURUSD"};
    for (int i = 0; i < 1000; ++i)
        many << QStringLiteral("INVENTED%1").arg(i);
    store.onSymbolListReceived(listReply(many));
    // The bound allows EURUSD plus at most 256 held quotes, however many invented names the new
    // list adds.
    QVERIFY(store.tickCount() <= 1 + 256);
    // The batch path still updates a listed symbol after the large rebuild.
    store.onUpdatedTicks({tick("EURUSD", 1.3, 1.4)});
    QCOMPARE(store.tick("EURUSD").bid, 1.3);
}

void TestSymbolDataStorage::malformedPriceKeepsGoodQuote_data()
{
    QTest::addColumn<QJsonObject>("bad");
    const QJsonObject good = goodPrice();
    // Each lambda copies the good quote and changes one key, so a row fails for that key alone.
    auto with = [&](const QString& key, const QJsonValue& value) {
        QJsonObject object = good;
        object.insert(key, value);
        return object;
    };
    auto without = [&](const QString& key) {
        QJsonObject object = good;
        object.remove(key);
        return object;
    };
    QTest::newRow("bid as text") << with("bid", "1.3");
    QTest::newRow("ask as text") << with("ask", "abc");
    QTest::newRow("bid missing") << without("bid");
    QTest::newRow("negative bid") << with("bid", -1.1);
    QTest::newRow("zero ask") << with("ask", 0);
    // 1e308 is finite but far outside any quote, and the test expects it to be refused.
    QTest::newRow("bid 1e308") << with("bid", 1e308);
    QTest::newRow("ask as object") << with("ask", QJsonObject{{"v", 1}});
    QTest::newRow("bid high 1e308") << with("bid_high", 1e308);
    QTest::newRow("ask low negative") << with("ask_low", -5);
    // Positive, but below the smallest step of the quote's digits: shown as 0.
    QTest::newRow("bid 1e-300") << with("bid", 1e-300);
    QTest::newRow("ask below a point") << with("ask", 0.000004);
    QTest::newRow("bid low 1e-300") << with("bid_low", 1e-300);
    // With 2 digits the smallest step is 0.01, so a bid of 0.004 falls below it, while 0.004 would
    // pass at 5 digits.
    QJsonObject cents = with("digits", 2);
    cents.insert("bid", 0.004);
    QTest::newRow("bid below a cent, 2 digits") << cents;
    // Odd digits alone do not spoil a quote: every display clamps them.
    QTest::newRow("time 0") << with("timestamp", 0);
    QTest::newRow("time missing") << without("timestamp");
    QTest::newRow("time as text") << with("timestamp", "1700000000");
    QTest::newRow("time beyond year 3000") << with("timestamp", 1e15);
    QTest::newRow("negative milliseconds") << with("tm_ms", -1);
    QTest::newRow("negative volume step") << with("step_vol", -100);
}

// A price of one point, the smallest its digits show, is a price.
void TestSymbolDataStorage::smallestStepIsAPrice()
{
    // With 5 digits one point is 0.00001. Both bid and bid_low sit exactly at that step, unlike
    // the 0.000004 row, and the quote must be accepted.
    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"EURUSD"}));
    QJsonObject point = goodPrice();
    point.insert("bid", 0.00001);
    point.insert("bid_low", 0.00001);
    // fromJson turns the JSON quote into a TickData, so the test goes through the batch path.
    store.onUpdatedTicks({TickData::fromJson(point)});
    QCOMPARE(store.tick("EURUSD").bid, 0.00001);
}

// A broken frame changes nothing: neither the raw reply nor the batch path
// replaces the symbol's good quote, and no change is announced.
void TestSymbolDataStorage::malformedPriceKeepsGoodQuote()
{
    QFETCH(QJsonObject, bad);
    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"EURUSD"}));
    store.onSymbolPriceReceived(goodPrice());
    const TickData before = store.tick("EURUSD");
    QCOMPARE(before.bidHigh, 1.3);
    QSignalSpy spy(&store, &SymbolDataStorage::ticksUpdated);

    // The bad frame goes through both paths, raw reply and batch, and each must leave the earlier
    // quote untouched.
    store.onSymbolPriceReceived(bad);
    store.onUpdatedTicks({TickData::fromJson(bad)});

    // No announcement even from the batch: a batch left with no sound tick sends nothing.
    QCOMPARE(spy.count(), 0);
    const TickData after = store.tick("EURUSD");
    QCOMPARE(after.bid, before.bid);
    QCOMPARE(after.ask, before.ask);
    QCOMPARE(after.bidHigh, before.bidHigh);
    QCOMPARE(after.askLow, before.askLow);
    QCOMPARE(after.timestamp, before.timestamp);
    QCOMPARE(after.digits, before.digits);
}

// A server repeating a broken frame does not flood the journal.
void TestSymbolDataStorage::malformedPricesLoggedNowAndThen()
{
    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"EURUSD"}));
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    QJsonObject bad = goodPrice();
    bad.insert("bid", "NaN");
    // 2000 identical bad replies must produce exactly one journal entry, whose second argument is
    // "Terminal".
    for (int i = 0; i < 2000; ++i)
        store.onSymbolPriceReceived(bad);
    QCOMPARE(journal.count(), 1);
    QCOMPARE(journal.first().at(1).toString(), QString("Terminal"));
}

void TestSymbolDataStorage::shownSymbolsInNameOrder()
{
    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"USDJPY", "EURUSD", "AUDUSD"}));
    store.setSymbolShown("USDJPY", false);
    // shownSymbols returns the shown names in sorted order, not in reply order, and omits the
    // hidden USDJPY.
    QCOMPARE(store.shownSymbols(), (QStringList{"AUDUSD", "EURUSD"}));
}

void TestSymbolDataStorage::clearEmptiesEverything()
{
    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"EURUSD"}));
    store.onUpdatedTicks({tick("EURUSD", 1, 2)});
    QSignalSpy listSpy(&store, &SymbolDataStorage::symbolListChanged);
    // clearSymbols empties known symbols, the list and quotes without sending symbolListChanged,
    // unlike an empty list reply.
    store.clearSymbols();
    QCOMPARE(listSpy.count(), 0);
    QVERIFY(store.symbols().isEmpty());
    QVERIFY(store.marketWatchSymbols().isEmpty());
    QVERIFY(store.tick("EURUSD").symbol.isEmpty());
}

void TestSymbolDataStorage::noLockHeldWhileSignalling_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("emissions");
    // The list reply counts two emissions, list then setting, as in listOrdersMajorsFirst; every
    // other action sends one signal.
    QTest::newRow("list reply") << "list" << 2;
    QTest::newRow("tick batch") << "batch" << 1;
    QTest::newRow("shown on") << "show" << 1;
    QTest::newRow("shown off") << "hide" << 1;
    QTest::newRow("market watch set") << "watch" << 1;
}

// Receivers read the store again, on this thread or the script thread.
void TestSymbolDataStorage::noLockHeldWhileSignalling()
{
    QFETCH(QString, action);
    QFETCH(int, emissions);
    SymbolDataStorage store;
    store.onSymbolListReceived(listReply(QStringList{"EURUSD", "USDJPY"}));
    // Takes the write lock; the name is neither known nor listed, so it changes nothing.
    LockProbe probe([&store] { store.setSymbolShown("NOT-LISTED", false); });
    // Every receiver calls probe(), so probes() counts emissions and blocked() counts probes that
    // found the store locked.
    connect(&store, &SymbolDataStorage::ticksUpdated, this, [&] { probe.probe(); });
    connect(&store, &SymbolDataStorage::symbolListChanged, this, [&] { probe.probe(); });
    connect(&store, &SymbolDataStorage::symbolSettingChanged, this, [&] { probe.probe(); });
    connect(&store, &SymbolDataStorage::symbolShownChanged, this, [&] { probe.probe(); });

    if (action == "list")
        store.onSymbolListReceived(listReply(QStringList{"EURUSD"}));
    else if (action == "batch")
        store.onUpdatedTicks({tick("EURUSD", 1, 2), tick("USDJPY", 3, 4)});
    else if (action == "show")
        store.setSymbolShown("GBPUSD", true);
    else if (action == "hide")
        store.setSymbolShown("USDJPY", false);
    else if (action == "watch")
        store.setMarketWatchSymbols({"USDJPY"}, true);

    QCOMPARE(probe.probes(), emissions);
    QCOMPARE(probe.blocked(), 0);
}

// Runs every private slot under a QCoreApplication without a GUI. Because the test class is
// declared in this .cpp file, the moc output must be included at the end for Q_OBJECT.
QTEST_GUILESS_MAIN(TestSymbolDataStorage)
#include "tst_symboldatastorage.moc"
