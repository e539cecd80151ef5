// The market watch's rows as a model: which cells a quote announces as
// changed, and the grey of quotes no longer live, decided by the model.

#include "MarketWatchModel.h"
#include "SymbolDataStorage.h"

#include <QBrush>
#include <QSignalSpy>
#include <QtTest>

namespace {

TickData quote(const QString& symbol, double bid, double ask, qint64 serverTime = 1700000000)
{
    TickData tick;
    tick.symbol = symbol;
    tick.timestamp = serverTime;
    tick.serverTime = serverTime;
    tick.digits = 5;
    tick.bid = bid;
    tick.ask = ask;
    tick.askHigh = 1.2;
    tick.bidLow = 1.0;
    return tick;
}

// The columns a batch of dataChanged signals covered, row by row.
QMap<int, QSet<int>> changedCells(const QSignalSpy& spy)
{
    QMap<int, QSet<int>> cells;
    for (const QList<QVariant>& signal : spy) {
        const auto from = signal.at(0).value<QModelIndex>();
        const auto to = signal.at(1).value<QModelIndex>();
        for (int row = from.row(); row <= to.row(); ++row) {
            for (int column = from.column(); column <= to.column(); ++column)
                cells[row].insert(column);
        }
    }
    return cells;
}

} // namespace

class TestMarketWatchModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void quoteAnnouncesItsRowOnly();
    void sameQuoteAgainAnnouncesNothing();
    void quoteOfNoRowChangesNothing();
    void staleQuotesAreGreyUntilTheirNextQuote();

private:
    QColor colour(int row, int column) const
    {
        return qvariant_cast<QBrush>(m_model->index(row, column).data(Qt::ForegroundRole)).color();
    }

    std::unique_ptr<SymbolDataStorage> m_store;
    std::unique_ptr<MarketWatchModel> m_model;
};

void TestMarketWatchModel::init()
{
    m_store = std::make_unique<SymbolDataStorage>();
    m_model = std::make_unique<MarketWatchModel>(m_store.get());
    m_model->setSymbols({QStringLiteral("EURUSD"), QStringLiteral("GBPUSD")});
}

void TestMarketWatchModel::quoteAnnouncesItsRowOnly()
{
    QVERIFY(m_model->updateMarketWatchRow(quote("EURUSD", 1.1, 1.10012)));
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    // The bid alone moves: bid, ask (now level) and spread change colour or text.
    QVERIFY(m_model->updateMarketWatchRow(quote("EURUSD", 1.10003, 1.10012)));
    const QMap<int, QSet<int>> cells = changedCells(changed);
    QCOMPARE(cells.keys(), QList<int>{0});
    QVERIFY(cells.value(0).contains(BidColumn));
    QVERIFY(cells.value(0).contains(SpreadColumn));
    QVERIFY(!cells.value(0).contains(SymbolColumn));
    QCOMPARE(m_model->index(0, BidColumn).data().toString(), QStringLiteral("1.10003"));
    QCOMPARE(colour(0, BidColumn), QColor(Qt::blue));
    QCOMPARE(colour(0, AskColumn), QColor(Qt::black));
    QCOMPARE(colour(0, SpreadColumn), QColor(Qt::red));
}

void TestMarketWatchModel::sameQuoteAgainAnnouncesNothing()
{
    QVERIFY(m_model->updateMarketWatchRow(quote("GBPUSD", 1.27, 1.2702)));
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QVERIFY(m_model->updateMarketWatchRow(quote("GBPUSD", 1.27, 1.2702)));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(colour(1, BidColumn), QColor(Qt::blue));
}

void TestMarketWatchModel::quoteOfNoRowChangesNothing()
{
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QVERIFY(!m_model->updateMarketWatchRow(quote("USDJPY", 150.0, 150.02)));
    QVERIFY(!m_model->updateMarketWatchRow(TickData()));
    QCOMPARE(changed.count(), 0);
}

void TestMarketWatchModel::staleQuotesAreGreyUntilTheirNextQuote()
{
    QVERIFY(m_model->updateMarketWatchRow(quote("EURUSD", 1.1, 1.10012)));
    QVERIFY(m_model->updateMarketWatchRow(quote("GBPUSD", 1.27, 1.2702)));
    m_model->showStale();
    for (int row : {0, 1}) {
        for (int column = BidColumn; column < MarketColumnCount; ++column)
            QCOMPARE(colour(row, column), QColor(Qt::gray));
        QVERIFY(!m_model->index(row, SymbolColumn).data(Qt::ForegroundRole).isValid());
    }
    QCOMPARE(m_model->index(0, BidColumn).data().toString(), QStringLiteral("1.10000"));

    // The next quote of EURUSD, even one the row shows already, makes it live.
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QVERIFY(m_model->updateMarketWatchRow(quote("EURUSD", 1.1, 1.10012)));
    QCOMPARE(changedCells(changed).keys(), QList<int>{0});
    QCOMPARE(colour(0, BidColumn), QColor(Qt::blue));
    QCOMPARE(colour(0, HighColumn), QColor(Qt::blue));
    QCOMPARE(colour(0, LowColumn), QColor(Qt::red));
    QVERIFY(!m_model->index(0, TimeColumn).data(Qt::ForegroundRole).isValid());
    QCOMPARE(colour(1, BidColumn), QColor(Qt::gray));
}

QTEST_MAIN(TestMarketWatchModel)
#include "tst_marketwatchmodel.moc"
