#pragma once

#include <QRect>
#include <QTableView>
#include <QVector>

class CellTextDelegate;

// A table view of a model whose cells change many times a second (quotes,
// live profits). It paints its cells with a text-cell delegate of its own,
// grid and row colours included, and repaints only the cells a model
// announced changed: the changes of one pass of the event loop (a batch of
// quotes) are gathered and repainted together, once, those cells' areas
// only. The stock view repaints the whole viewport for a change of more
// than one cell, and works out each cell's area as it is announced.
class LiveTableView : public QTableView
{
    Q_OBJECT

public:
    explicit LiveTableView(QWidget* parent = nullptr);

    CellTextDelegate* cellDelegate() const { return m_cells; }
    // Repaints what changed since the last repaint now rather than at the
    // end of this pass of the event loop.
    void repaintChanged();
    // Repaints of changed cells asked of the viewport, for tests.
    int changedRepaints() const { return m_repaints; }

    // The rows are new: changes announced before no longer say where.
    void reset() override;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;

private:
    struct Change
    {
        int firstRow;
        int lastRow;
        int firstColumn;
        int lastColumn;
    };

    QRegion changedArea() const;
    // The shown parts of a row's cells from `firstColumn` to `lastColumn`.
    void addCells(int row, int firstColumn, int lastColumn, QVector<QRect>& rects) const;

    CellTextDelegate* m_cells;
    QVector<Change> m_changes; // notices since the last repaint, as announced
    bool m_repaintDue = false;
    int m_repaints = 0;
};
