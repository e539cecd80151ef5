// The trade and net-trade table models over the position store: the texts
// the trade panel's tables show, and on a quote notices of the cells whose
// text changed and of no other, adjacent ones together; after many quotes
// the models show what models built anew from the store show.
#include "AccountStore.h"
#include "MetaTypes.h"
#include "NetTableModel.h"
#include "OpenPositionsReply.h"
#include "PositionDataStore.h"
#include "PriceText.h"
#include "TableWords.h"
#include "TerminalSession.h"
#include "TestHelpers.h"
#include "TradeReplies.h"
#include "TradeRowKind.h"
#include "TradeTableModel.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QGuiApplication>
#include <QIcon>
#include <QTableView>
#include <QTest>

using TestHelpers::waitUntil;
using TradeReplies::OrderSpec;
using TradeReplies::PositionSpec;

namespace {

// A cell's text as a table widget shows it, "<none>" for a cell without data.
QString modelText(const QAbstractItemModel& model, int row, int column)
{
    const QVariant shown = model.index(row, column).data();
    return shown.isValid() ? shown.toString() : QStringLiteral("<none>");
}

// Each notice as "first row-last row,first column-last column".
QStringList noticesOf(const QSignalSpy& spy)
{
    QStringList notices;
    for (const QList<QVariant>& args : spy) {
        const QModelIndex first = args.at(0).toModelIndex();
        const QModelIndex last = args.at(1).toModelIndex();
        notices
            << QStringLiteral("%1-%2,%3-%4").arg(first.row()).arg(last.row()).arg(first.column()).arg(last.column());
    }
    return notices;
}

// Every cell the notices cover, as "row,column".
QSet<QString> noticedCells(const QSignalSpy& spy)
{
    QSet<QString> cells;
    for (const QList<QVariant>& args : spy) {
        const QModelIndex first = args.at(0).toModelIndex();
        const QModelIndex last = args.at(1).toModelIndex();
        for (int row = first.row(); row <= last.row(); ++row) {
            for (int column = first.column(); column <= last.column(); ++column)
                cells.insert(QStringLiteral("%1,%2").arg(row).arg(column));
        }
    }
    return cells;
}

QVector<QStringList> allTexts(const QAbstractItemModel& model)
{
    QVector<QStringList> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < model.columnCount(); ++column)
            texts << modelText(model, row, column);
        rows << texts;
    }
    return rows;
}

// The cells whose text differs, as "row,column"; both of the same shape.
QSet<QString> differingCells(const QVector<QStringList>& before, const QVector<QStringList>& after)
{
    QSet<QString> cells;
    for (int row = 0; row < after.size(); ++row) {
        for (int column = 0; column < after.at(row).size(); ++column) {
            if (before.at(row).at(column) != after.at(row).at(column))
                cells.insert(QStringLiteral("%1,%2").arg(row).arg(column));
        }
    }
    return cells;
}

TickData quote(const QString& symbol, double bid, double ask)
{
    TickData tick;
    tick.symbol = symbol;
    tick.bid = bid;
    tick.ask = ask;
    tick.digits = 5;
    return tick;
}

QList<Position> positionsOf(const QList<PositionSpec>& specs)
{
    QList<Position> positions;
    for (const PositionSpec& spec : specs)
        positions << Position::fromJson(TradeReplies::position(spec));
    return positions;
}

QStringList cellsOf(const QSignalSpy& spy)
{
    QStringList cells;
    for (const QList<QVariant>& args : spy) {
        const QModelIndex first = args.at(0).toModelIndex();
        const QModelIndex last = args.at(1).toModelIndex();
        cells << (first == last ? QStringLiteral("%1,%2").arg(first.row()).arg(first.column())
                                : QStringLiteral("span"));
    }
    return cells;
}

} // namespace

class TestTradeModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMetaTypes(); }
    void init();
    void cleanup() { session.reset(); }
    void modelsShowWhatTheTablesShow();
    void quoteAnnouncesOnlyChangedCells();
    void batchAnnouncesRunsOfChangedCells();
    void batchAnnouncesRowsChangedOutOfOrder_data();
    void batchAnnouncesRowsChangedOutOfOrder();
    void manyQuotesShowWhatAFullRebuildShows_data();
    void manyQuotesShowWhatAFullRebuildShows();
    void reloadDropsChangesNotYetAnnounced();

private:
    PositionDataStore* store() const
    {
        return static_cast<TestWindow*>(session->window.get())->terminal()->positionStore();
    }

    std::unique_ptr<TerminalSession> session;
};

void TestTradeModels::init()
{
    session = std::make_unique<TerminalSession>();
    QVERIFY(session->start(QJsonObject{{"timezone", "+02:00"}}));
    session->peer.push(TradeReplies::symbolList({{"EURUSD", 5}, {"GBPUSD", 5}}));
    session->peer.push(TradeReplies::openPositions(
        QJsonArray{TradeReplies::position(PositionSpec{11, "EURUSD", "buy", 1.0, 1.1, 5, 0, -1.5, 1.05, 0}),
                   TradeReplies::position(PositionSpec{12, "EURUSD", "SELL", 0.5, 1.2}),
                   TradeReplies::position(PositionSpec{13, "GBPUSD", "sell", 0.2, 1.25})},
        1000, 0, 0));
    session->peer.push(TradeReplies::pendingOrders(QJsonArray{TradeReplies::pendingOrder(OrderSpec{21, "EURUSD", 4}),
                                                              TradeReplies::pendingOrder(OrderSpec{22, "GBPUSD", 9})}));
    QVERIFY(waitUntil([&] { return TerminalSession::rowCount(session->view("tradeTableWidget")) == 5; }));
}

// The window's tables are views over these models, and models of the same
// store show every cell as the window's do: texts, words, kinds, colours,
// icons and fonts.
void TestTradeModels::modelsShowWhatTheTablesShow()
{
    TradeTableModel trades(store());
    trades.setTimeZone(session->client->timeZone());
    trades.reload();
    NetTableModel net(store());
    QFont bold = QGuiApplication::font();
    bold.setWeight(QFont::Bold);
    net.setTotalsFont(bold);
    const int roles[] = {Qt::DisplayRole,    TableWords::SourceRole, Qt::UserRole,
                         Qt::ForegroundRole, Qt::DecorationRole,     Qt::FontRole};
    for (const auto& [model, name] :
         {std::pair<QAbstractItemModel*, const char*>{&trades, "tradeTableWidget"}, {&net, "netTableWidget"}}) {
        const QAbstractItemModel* shown = session->view(name)->model();
        QCOMPARE(shown->metaObject()->className(), model->metaObject()->className());
        QCOMPARE(model->rowCount(), shown->rowCount());
        QCOMPARE(model->columnCount(), shown->columnCount());
        for (int row = 0; row < shown->rowCount(); ++row) {
            for (int column = 0; column < shown->columnCount(); ++column) {
                QCOMPARE(modelText(*model, row, column), modelText(*shown, row, column));
                for (int role : roles) {
                    const QVariant mine = model->index(row, column).data(role);
                    const QVariant theirs = shown->index(row, column).data(role);
                    QCOMPARE(mine.isValid(), theirs.isValid());
                    if (role == Qt::DecorationRole)
                        QCOMPARE(mine.value<QIcon>().cacheKey() != 0, theirs.value<QIcon>().cacheKey() != 0);
                    else if (role == Qt::ForegroundRole)
                        QCOMPARE(mine.value<QBrush>().color(), theirs.value<QBrush>().color());
                    else
                        QCOMPARE(mine, theirs);
                }
            }
        }
    }
    QCOMPARE(trades.index(3, 0).data(Qt::UserRole).toString(), QString(TradeRowKind::Order));
    QCOMPARE(TerminalSession::text(session->view("tradeTableWidget"), 0, 2), QStringLiteral("2023-11-15 00:13:20"));
}

void TestTradeModels::quoteAnnouncesOnlyChangedCells()
{
    TradeTableModel trades(store());
    NetTableModel net(store());
    session->peer.push(TradeReplies::price({"EURUSD", 1.1000, 1.1002}));
    session->peer.push(TradeReplies::price({"GBPUSD", 1.2500, 1.2502}));
    QVERIFY(waitUntil([&] { return store()->openPosition(13).currentPrice == 1.2502; }));

    QSignalSpy tradeCells(&trades, &QAbstractItemModel::dataChanged);
    QSignalSpy netCells(&net, &QAbstractItemModel::dataChanged);
    // The bid moves the buy's price and profit; the ask is the same, so
    // the sell's cells and every GBPUSD cell stay as they are.
    session->peer.push(TradeReplies::price({"EURUSD", 1.1010, 1.1002}));
    QVERIFY(waitUntil([&] { return store()->openPosition(11).currentPrice == 1.1010; }));
    QVERIFY(waitUntil([&] { return netCells.count() >= 2; }));
    QCOMPARE(cellsOf(tradeCells), (QStringList{"0,8", "0,10"}));
    // EURUSD's buy volume is unchanged: its net profit changes, and the totals' profit.
    QCOMPARE(cellsOf(netCells), (QStringList{"0,7", "2,7"}));
    QCOMPARE(modelText(trades, 0, 8), QString("1.10100"));
    QCOMPARE(modelText(trades, 0, 10), QString("100.00"));
}

// A batch announces the cells it changed in runs: adjacent rows of a
// column in one notice, and no cell it left as it was.
void TestTradeModels::batchAnnouncesRunsOfChangedCells()
{
    PositionDataStore positions;
    positions.setOpenPositions(positionsOf({{31, "EURUSD", "buy", 1.0, 1.1},
                                            {32, "EURUSD", "buy", 0.5, 1.1},
                                            {33, "EURUSD", "buy", 0.2, 1.1},
                                            {34, "GBPUSD", "buy", 1.0, 1.25},
                                            {35, "EURUSD", "buy", 1.0, 1.1},
                                            {36, "EURUSD", "sell", 1.0, 1.1},
                                            {37, "GBPUSD", "sell", 1.0, 1.25}}));
    TradeTableModel trades(&positions);
    NetTableModel net(&positions);
    positions.onTicksUpdated({quote("EURUSD", 1.1000, 1.1002), quote("GBPUSD", 1.2500, 1.2502)});
    const QVector<QStringList> tradesBefore = allTexts(trades);
    const QVector<QStringList> netBefore = allTexts(net);

    QSignalSpy tradeNotices(&trades, &QAbstractItemModel::dataChanged);
    QSignalSpy netNotices(&net, &QAbstractItemModel::dataChanged);
    // EURUSD's bid moves its buys (rows 0-2 and 4); its ask and GBPUSD's
    // quote stay, so the sell and every GBPUSD row keep their texts.
    positions.onTicksUpdated({quote("EURUSD", 1.1010, 1.1002), quote("GBPUSD", 1.2500, 1.2502)});
    QCOMPARE(noticedCells(tradeNotices), differingCells(tradesBefore, allTexts(trades)));
    QCOMPARE(noticesOf(tradeNotices), (QStringList{"0-2,8-8", "4-4,8-8", "0-2,10-10", "4-4,10-10"}));
    for (const QList<QVariant>& args : qAsConst(tradeNotices))
        QVERIFY(args.at(2).value<QVector<int>>().contains(Qt::ForegroundRole));
    QCOMPARE(noticedCells(netNotices), differingCells(netBefore, allTexts(net)));
    QCOMPARE(noticesOf(netNotices), (QStringList{"0-0,7-7", "2-2,7-7"}));
}

void TestTradeModels::batchAnnouncesRowsChangedOutOfOrder_data()
{
    QTest::addColumn<QStringList>("rowSymbols"); // the positions' symbols, by ticket
    QTest::addColumn<QStringList>("batch");      // the symbols quoted, in the batch's order
    QTest::addColumn<QStringList>("notices");
    // Rows change symbol by symbol: 0 and 2, then 1.
    QTest::newRow("the upper row's symbol first, rows interleaved")
        << QStringList{"EURUSD", "GBPUSD", "EURUSD"} << QStringList{"EURUSD", "GBPUSD"}
        << QStringList{"0-2,8-8", "0-2,10-10"};
    QTest::newRow("the lower row's symbol first")
        << QStringList{"EURUSD", "GBPUSD"} << QStringList{"GBPUSD", "EURUSD"} << QStringList{"0-1,8-8", "0-1,10-10"};
    QTest::newRow("three symbols, bottom up")
        << QStringList{"EURUSD", "GBPUSD", "USDJPY", "EURUSD"} << QStringList{"USDJPY", "GBPUSD", "EURUSD"}
        << QStringList{"0-3,8-8", "0-3,10-10"};
}

// The rows a batch changes come symbol by symbol, not in row order: every
// one of them is announced all the same, in runs from the top.
void TestTradeModels::batchAnnouncesRowsChangedOutOfOrder()
{
    QFETCH(QStringList, rowSymbols);
    QFETCH(QStringList, batch);
    QFETCH(QStringList, notices);
    QList<PositionSpec> specs;
    for (int row = 0; row < rowSymbols.size(); ++row)
        specs << PositionSpec{50 + row, rowSymbols.at(row), "buy", 1.0, 1.1};
    PositionDataStore positions;
    positions.setOpenPositions(positionsOf(specs));
    TradeTableModel trades(&positions);
    QList<TickData> first;
    QList<TickData> second;
    for (const QString& symbol : qAsConst(batch)) {
        first << quote(symbol, 1.1000, 1.1002);
        second << quote(symbol, 1.1010, 1.1012); // every symbol moves
    }
    positions.onTicksUpdated(first);
    const QVector<QStringList> before = allTexts(trades);

    QSignalSpy announced(&trades, &QAbstractItemModel::dataChanged);
    positions.onTicksUpdated(second);
    QCOMPARE(noticedCells(announced), differingCells(before, allTexts(trades)));
    QCOMPARE(noticesOf(announced), notices);
}

void TestTradeModels::manyQuotesShowWhatAFullRebuildShows_data()
{
    QTest::addColumn<int>("batchSize"); // quotes per batch; 0: each quote on its own
    QTest::newRow("quote by quote") << 0;
    QTest::newRow("batches of one quote") << 1;
    QTest::newRow("batches of three quotes") << 3;
}

// After many quotes the live models, kept by what each quote changed,
// show what models built anew from the store show, and the account's
// floating profit is the sum of every position's.
void TestTradeModels::manyQuotesShowWhatAFullRebuildShows()
{
    QFETCH(int, batchSize);
    const QStringList symbols{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD"};
    QList<PositionSpec> specs;
    for (int i = 0; i < 60; ++i) {
        const QString symbol = symbols.at(i * 7 % symbols.size());
        specs << PositionSpec{
            1000 + i, symbol, i % 3 ? "buy" : "sell", 0.01 * (i % 9 + 1), 1.0 + (i % 5) * 0.01, 5, (i % 7 - 3) * 1.25};
    }
    QJsonArray reply;
    for (const PositionSpec& spec : qAsConst(specs))
        reply.append(TradeReplies::position(spec));
    PositionDataStore positions;
    AccountStore account(&positions);
    account.takeOpenPositions(OpenPositionsReply::fromJson(TradeReplies::openPositions(reply, 5000, 10, 0)));
    TradeTableModel trades(&positions);
    NetTableModel net(&positions);

    QList<TickData> batch;
    for (int n = 0; n < 400; ++n) {
        // Bids and asks wander apart, crossing the open prices, so profits
        // turn, grow and shrink a digit, and some quotes move one side only.
        const double bid = 1.0 + ((n * 37) % 101 - 50) * 0.0007;
        const TickData tick = quote(symbols.at(n * 5 % symbols.size()), bid, bid + (n % 4) * 0.0001);
        if (batchSize == 0) {
            positions.onPriceChanged(tick);
            continue;
        }
        batch << tick;
        if (batch.size() == batchSize) {
            positions.onTicksUpdated(batch);
            batch.clear();
        }
    }
    TradeTableModel rebuiltTrades(&positions);
    NetTableModel rebuiltNet(&positions);
    QCOMPARE(allTexts(trades), allTexts(rebuiltTrades));
    QCOMPARE(allTexts(net), allTexts(rebuiltNet));
    double sum = 0.0;
    for (const Position& position : positions.openPositions())
        sum += position.profit;
    QVERIFY2(qAbs(positions.totalProfit() - sum) < 1e-6, qPrintable(QString::number(positions.totalProfit() - sum)));
    QVERIFY(qAbs(account.totalProfit() - sum) < 1e-6);
    QCOMPARE(net.index(net.rowCount() - 1, NetTableModel::Profit).data().toString(), PriceText::amount(sum));
}

// Cells a quote changed but a new list replaced before they were announced
// are not announced: their rows are gone.
void TestTradeModels::reloadDropsChangesNotYetAnnounced()
{
    PositionDataStore positions;
    positions.setOpenPositions(positionsOf({{41, "EURUSD", "buy", 1.0, 1.1}, {42, "EURUSD", "buy", 1.0, 1.1}}));
    TradeTableModel trades(&positions);
    QSignalSpy notices(&trades, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&trades, &QAbstractItemModel::modelReset);
    // A new list taken while a quote's positions are being announced, after
    // the model noted the first position's cells.
    bool replaced = false;
    connect(&positions, &PositionDataStore::positionProfitChanged, this, [&] {
        if (!replaced) {
            replaced = true;
            positions.setOpenPositions(positionsOf({{43, "GBPUSD", "buy", 1.0, 1.25}}));
        }
    });
    positions.onTicksUpdated({quote("EURUSD", 1.1010, 1.1012)});
    QCOMPARE(resets.count(), 1);
    QCOMPARE(modelText(trades, 0, 1), QString("43"));
    QCOMPARE(noticesOf(notices), QStringList());
}

QTEST_MAIN(TestTradeModels)
#include "tst_trademodels.moc"
