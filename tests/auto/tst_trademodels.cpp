// The trade and net-trade table models over the position store: the texts
// the trade panel's tables show, and on a quote a notice for each cell whose
// text changed and for no other.
#include "MetaTypes.h"
#include "NetTableModel.h"
#include "PositionDataStore.h"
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

QTEST_MAIN(TestTradeModels)
#include "tst_trademodels.moc"
