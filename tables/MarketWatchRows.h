#pragma once

#include "ChangedText.h"
#include "ColumnFitter.h"
#include "ShownCells.h"
#include "TickData.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QRegion>
#include <QString>
#include <QTimeZone>
#include <QVector>
#include <array>
#include <memory>

class QTableWidget;

enum MarketColumn { SymbolColumn, BidColumn, AskColumn, SpreadColumn, HighColumn, LowColumn, TimeColumn,
                    HighPercentColumn, LowPercentColumn, MarketColumnCount };

// The market watch's rows as quotes reach them. A quote storm updates every
// row many times a second, so this keeps beside the table what the cells
// show: the row of each symbol (found by hash, rebuilt after rows were
// inserted, removed or moved), each cell's text, colour and the numbers it
// was made from, and how wide each column is. A quote then formats only
// what changed, touches only cells whose text or colour changes, and
// measures a text only against its column's width.
class MarketWatchRows : public ShownCells
{
public:
    explicit MarketWatchRows(QTableWidget* table);

    // The table's rows were rebuilt, inserted, removed or moved: the index
    // is rebuilt from the table at the next quote.
    void invalidate() { m_stale = true; }
    // Measures texts in the table's font, also after it changed.
    void followFont();
    // A column's width changed (fitted, dragged, hidden or shown).
    void columnResized(int column, int width);
    // The row showing `symbol`, -1 for none.
    int rowOf(const QString& symbol);
    // Quotes are shown between these two: the view repaints the rows that
    // changed once at the end rather than cell by cell.
    void beginBatch();
    void endBatch();
    bool inBatch() const { return m_inBatch; }
    using ShownCell = ShownCells::Cell;
    // A batch's cells serve one paint, when the rows are as it left them;
    // a cell's colour is the one its direction gave it.
    QVector<ShownCell> takeBatch(const QRegion& painted) override;
    const QString& shownText(const ShownCell& cell) const override;
    QColor shownColour(const ShownCell& cell) const override;
    // Shows a quote in its symbol's row, the colours following the
    // direction against what the cells showed; false when no row shows it.
    // While the table is on screen, a row scrolled or hidden out of its
    // view keeps its symbol's latest quote instead, until showKept.
    bool show(const TickData& tick, const QTimeZone& zone);
    // Shows the quotes kept for rows out of view.
    void showKept(const QTimeZone& zone);
    bool hasKept() const { return !m_kept.isEmpty(); }
    // The rows were filled afresh from the symbols' latest quotes.
    void dropKept() { m_kept.clear(); }
    // No quote is live any more (the session ended): the quotes shown keep
    // their texts, in grey, until the next quote of each.
    void showStale();
    // The Time column's text of a server time.
    QString clockText(qint64 serverTime, const QTimeZone& zone);

private:
    enum Tone { UnknownTone, UpTone, DownTone, SameTone, StaleTone };

    struct Cell
    {
        QString text;
        int tone = UnknownTone;
        // What the text was made from; NaN until made here.
        double first = qQNaN();
        double second = qQNaN();
        int digits = -1;
    };

    struct Row
    {
        const void* symbolItem = nullptr; // checks that the row still holds it
        double bidShown = 0;              // the numbers the cells show
        double askShown = 0;
        qint64 spreadShown = 0;
        std::array<Cell, MarketColumnCount> cells;
        quint16 changedColumns = 0; // bit per column: changed in this batch
        quint16 wholeColumns = 0;   // bit per column: to repaint whole
        // Of a changed column not repainted whole: what this batch changed.
        std::array<ChangedText, MarketColumnCount> changedText{};
    };

    void rebuild();
    void cellChanged(int row, int column);
    void textChanged(int row, int column, const QString& before, const QString& after);
    bool isRowInView(int row) const;
    void showInRow(int row, const TickData& tick, const QTimeZone& zone);
    void showQuote(int row, const TickData& tick, int digits);
    void showMoving(int row, int column, double value, double shown, const QString& text);
    // Sets a cell's text or colour when it differs; widens the column when
    // the text no longer fits.
    void setText(int row, int column, const QString& text);
    void setTone(int row, int column, Tone tone);
    static QColor toneColour(Tone tone); // invalid for none
    // Whether the cell must be made again from these numbers; records them.
    static bool madeFrom(Cell& cell, double first, double second, int digits);
    static QRegion unite(const QVector<ShownCell>& cells, int from, int to);
    ColumnFitter& fitter();

    QTableWidget* m_table;
    QVector<Row> m_rows;
    QHash<QString, int> m_rowOf;
    bool m_stale = true;
    std::array<int, MarketColumnCount> m_columnWidth{};
    std::unique_ptr<ColumnFitter> m_fitter;
    QFont m_fitterFont;
    bool m_inBatch = false;
    bool m_modelWasBlocked = false;
    QVector<int> m_changedRows; // rows whose cells this batch changed
    bool m_repaintAll = false;  // the rows were rebuilt within the batch
    QVector<ShownCell> m_batch; // what the last batch repainted, and where
    QRegion m_batchArea;
    qint64 m_clockSeconds = -1;
    QTimeZone m_clockZone;
    QString m_clockText;
    QHash<QString, TickData> m_kept; // by symbol: the latest quote of a row out of view
};
