// The market watch's rows as a model: which cells a quote announces as
// changed, and the grey of quotes no longer live, decided by the model.

#include "MarketWatchModel.h"
#include "SymbolDataStorage.h"

#include <QBrush>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds a five-digit quote whose timestamp and server time are the same. Each quote made here
// carries the same askHigh of 1.2 and bidLow of 1.0, so only the bid and ask differ between the
// quotes a test sends.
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
    // Flattens every dataChanged range into row to columns. Argument 0 is the top-left index and
    // argument 1 the bottom-right, so a signal from (0,1) to (0,3) gives {0: {1,2,3}}. Cells named
    // by several signals are counted once, because each row keeps a set.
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
    void oneRowInOrOut_data();
    void oneRowInOrOut();
    void widestTextsComeFromRowsStillThere();

private:
    // An invalid ForegroundRole value casts to a default brush. Tests that mean "no colour set"
    // therefore check isValid() on the role itself, not this colour.
    QColor colour(int row, int column) const
    {
        return qvariant_cast<QBrush>(m_model->index(row, column).data(Qt::ForegroundRole)).color();
    }

    std::unique_ptr<SymbolDataStorage> m_store;
    // The model holds a raw pointer to m_store.
    std::unique_ptr<MarketWatchModel> m_model;
};

// Runs before every test slot. Each test starts with a new store and model showing EURUSD in row 0
// and GBPUSD in row 1.
void TestMarketWatchModel::init()
{
    m_store = std::make_unique<SymbolDataStorage>();
    m_model = std::make_unique<MarketWatchModel>(m_store.get());
    m_model->setSymbols({QStringLiteral("EURUSD"), QStringLiteral("GBPUSD")});
}

void TestMarketWatchModel::quoteAnnouncesItsRowOnly()
{
    // The first quote gives the row values to compare against. The spy is created after it, so
    // only the second quote's signals are counted.
    QVERIFY(m_model->updateMarketWatchRow(quote("EURUSD", 1.1, 1.10012)));
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    // The bid alone moves: bid, ask (now level) and spread change colour or text.
    QVERIFY(m_model->updateMarketWatchRow(quote("EURUSD", 1.10003, 1.10012)));
    const QMap<int, QSet<int>> cells = changedCells(changed);
    // Only row 0 may be named. A quote for EURUSD must not repaint GBPUSD's row.
    QCOMPARE(cells.keys(), QList<int>{0});
    QVERIFY(cells.value(0).contains(BidColumn));
    QVERIFY(cells.value(0).contains(SpreadColumn));
    QVERIFY(!cells.value(0).contains(SymbolColumn));
    // The bid is written with the quote's 5 digits.
    QCOMPARE(m_model->index(0, BidColumn).data().toString(), QStringLiteral("1.10003"));
    QCOMPARE(colour(0, BidColumn), QColor(Qt::blue));
    QCOMPARE(colour(0, AskColumn), QColor(Qt::black));
    // The spread narrows from 1.10012 - 1.1 = 12 points to 1.10012 - 1.10003 = 9 points, and it is
    // expected red. The unchanged ask becomes black because the quote as a whole changed.
    QCOMPARE(colour(0, SpreadColumn), QColor(Qt::red));
}

// An identical quote leaves the colours as the previous quote set them. The bid stays blue here,
// while in quoteAnnouncesItsRowOnly an unchanged price inside a changed quote turns black.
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
    // A symbol with no row returns false, and so does a default TickData with an empty symbol.
    // Neither may emit dataChanged.
    QVERIFY(!m_model->updateMarketWatchRow(quote("USDJPY", 150.0, 150.02)));
    QVERIFY(!m_model->updateMarketWatchRow(TickData()));
    QCOMPARE(changed.count(), 0);
}

void TestMarketWatchModel::staleQuotesAreGreyUntilTheirNextQuote()
{
    QVERIFY(m_model->updateMarketWatchRow(quote("EURUSD", 1.1, 1.10012)));
    QVERIFY(m_model->updateMarketWatchRow(quote("GBPUSD", 1.27, 1.2702)));
    // Each row greys every column from BidColumn up to the last. The symbol column keeps no
    // foreground, and the shown text is kept, as the bid check below shows.
    m_model->showStale();
    for (int row : {0, 1}) {
        for (int column = BidColumn; column < MarketColumnCount; ++column)
            QCOMPARE(colour(row, column), QColor(Qt::gray));
        QVERIFY(!m_model->index(row, SymbolColumn).data(Qt::ForegroundRole).isValid());
    }
    QCOMPARE(m_model->index(0, BidColumn).data().toString(), QStringLiteral("1.10000"));

    // The next quote of EURUSD, even one the row shows already, makes it live.
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    // Unlike sameQuoteAgainAnnouncesNothing, a repeated quote on a grey row must announce the row
    // to clear the grey. It still touches only that row.
    QVERIFY(m_model->updateMarketWatchRow(quote("EURUSD", 1.1, 1.10012)));
    QCOMPARE(changedCells(changed).keys(), QList<int>{0});
    QCOMPARE(colour(0, BidColumn), QColor(Qt::blue));
    QCOMPARE(colour(0, HighColumn), QColor(Qt::blue));
    QCOMPARE(colour(0, LowColumn), QColor(Qt::red));
    // The time column has no foreground role once live; the grey is its only colour.
    QVERIFY(!m_model->index(0, TimeColumn).data(Qt::ForegroundRole).isValid());
    QCOMPARE(colour(1, BidColumn), QColor(Qt::gray));
}

// One row in or out: the other rows keep their quotes and colours, and
// quotes still reach the rows of their symbols (a name shown twice, as a
// hand-edited list may have, keeps its row for quotes while one is left).
void TestMarketWatchModel::oneRowInOrOut_data()
{
    // changedRow is the row expected in the insert or remove signal, or -1 when none is expected;
    // after is the symbol list expected afterwards.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("append");
    QTest::addColumn<int>("changedRow");
    QTest::addColumn<QStringList>("after");

    const QStringList three{"EURUSD", "GBPUSD", "USDJPY"};
    QTest::newRow("first out") << three << "EURUSD" << false << 0 << QStringList{"GBPUSD", "USDJPY"};
    QTest::newRow("middle out") << three << "GBPUSD" << false << 1 << QStringList{"EURUSD", "USDJPY"};
    QTest::newRow("last out") << three << "USDJPY" << false << 2 << QStringList{"EURUSD", "GBPUSD"};
    QTest::newRow("none shows it") << three << "XAUUSD" << false << -1 << three;
    // Only the first of the two EURUSD rows goes. The later one, now at index 1, must still
    // receive EURUSD quotes.
    QTest::newRow("first of two out") << QStringList{"EURUSD", "GBPUSD", "EURUSD", "USDJPY"} << "EURUSD" << false << 0
                                      << QStringList{"GBPUSD", "EURUSD", "USDJPY"};
    QTest::newRow("one in") << three << "XAUUSD" << true << 3 << QStringList{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD"};
    QTest::newRow("into no rows") << QStringList() << "XAUUSD" << true << 0 << QStringList{"XAUUSD"};
}

void TestMarketWatchModel::oneRowInOrOut()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, symbol);
    QFETCH(bool, append);
    QFETCH(int, changedRow);
    QFETCH(QStringList, after);

    // setSymbols replaces the two rows from init. Each row gets two quotes, so the bid rises from
    // 1.1 to 1.10020 and ends blue.
    m_model->setSymbols(rows);
    for (const QString& name : rows) {
        m_model->updateMarketWatchRow(quote(name, 1.1, 1.10012));
        m_model->updateMarketWatchRow(quote(name, 1.10020, 1.10032));
    }
    // The spies start after the setup, so they record only the single insert or remove.
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);

    if (append)
        m_model->appendSymbol(symbol);
    else
        QCOMPARE(m_model->removeFirstRowOf(symbol), changedRow >= 0);

    QStringList shown;
    for (int row = 0; row < m_model->rowCount(); ++row)
        shown << m_model->symbolAt(row);
    QCOMPARE(shown, after);
    // No reset: the change must go out as row signals so views keep their state.
    QCOMPARE(resets.count(), 0);
    QSignalSpy& changed = append ? inserted : removed;
    QCOMPARE((append ? removed : inserted).count(), 0);
    QCOMPARE(changed.count(), changedRow >= 0 ? 1 : 0);
    if (changedRow >= 0) {
        // rowsInserted and rowsRemoved carry (parent, first, last). Both being changedRow means
        // exactly one row, at that place.
        QCOMPARE(changed.at(0).at(1).toInt(), changedRow);
        QCOMPARE(changed.at(0).at(2).toInt(), changedRow);
    }
    // The rows that were there keep their quote and its colour; a new row
    // starts plain. Every row is found by its symbol, and a quote reaches it.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const bool isNew = append && row == changedRow;
        QCOMPARE(m_model->index(row, BidColumn).data().toString(),
                 isNew ? QStringLiteral("0") : QStringLiteral("1.10020")); // the store lists no digits here
        if (isNew)
            QVERIFY(!m_model->index(row, BidColumn).data(Qt::ForegroundRole).isValid());
        else
            QCOMPARE(colour(row, BidColumn), QColor(Qt::blue));
        // rowOf must give back a row showing the same symbol. This shows that the symbol to row
        // lookup still matches the rows after they shifted.
        QCOMPARE(m_model->symbolAt(m_model->rowOf(m_model->symbolAt(row))), m_model->symbolAt(row));
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Each quote must emit exactly one dataChanged, starting at rowOf(name). It must write 1.3
        // with 5 digits as "1.30000".
        QSignalSpy quoted(m_model.get(), &QAbstractItemModel::dataChanged);
        const QString name = m_model->symbolAt(row);
        QVERIFY(m_model->updateMarketWatchRow(quote(name, 1.3, 1.30012)));
        QCOMPARE(quoted.count(), 1);
        QCOMPARE(quoted.at(0).at(0).value<QModelIndex>().row(), m_model->rowOf(name));
        QCOMPARE(m_model->index(m_model->rowOf(name), BidColumn).data().toString(), QStringLiteral("1.30000"));
    }
    QCOMPARE(m_model->rowOf(QStringLiteral("NOTSHOWN")), -1);
    // A removed symbol is unknown afterwards unless another row still shows it.
    if (!after.contains(symbol))
        QCOMPARE(m_model->rowOf(symbol), -1);
}

// The widest texts the columns are fitted to are those of rows still shown.
void TestMarketWatchModel::widestTextsComeFromRowsStillThere()
{
    m_model->setSymbols({"EURUSD", "LONGEST.SYMBOL", "GBPUSD"});
    m_model->updateMarketWatchRow(quote("GBPUSD", 12345.5, 12345.6));
    m_model->updateMarketWatchRow(quote("EURUSD", 1.1, 1.2));
    // GBPUSD's bid 12345.5 at 5 digits, "12345.50000", is the widest bid text among the rows.
    QCOMPARE(m_model->widestTexts(BidColumn), QStringList{"12345.50000"});
    QVERIFY(m_model->removeFirstRowOf("GBPUSD"));
    // With GBPUSD's row gone, EURUSD's "1.10000" is the widest left, so a removed row's text no
    // longer counts.
    QCOMPARE(m_model->widestTexts(BidColumn), QStringList{"1.10000"});
    QVERIFY(m_model->removeFirstRowOf("LONGEST.SYMBOL"));
    QCOMPARE(m_model->widestTexts(SymbolColumn), QStringList{"EURUSD"});
    QSignalSpy lengthened(m_model.get(), &MarketWatchModel::textLengthened);
    // The new name is longer than every symbol shown, so textLengthened fires once. It carries 1
    // and SymbolColumn.
    m_model->appendSymbol("A.MUCH.LONGER.NAME");
    QCOMPARE(lengthened.count(), 1);
    QCOMPARE(lengthened.at(0), (QList<QVariant>{1, int(SymbolColumn)}));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT test class is defined
// in this .cpp.
QTEST_MAIN(TestMarketWatchModel)
#include "tst_marketwatchmodel.moc"
