#pragma once

#include "CellPatchCache.h"
#include "ShownCells.h"

#include <QObject>

class CellTextDelegate;
class QModelIndex;
class QTableWidget;

// Paints the cells a quote batch changed in a table, as the table view
// would paint them, but with the texts and colours the rows keep instead of
// each cell asking the model for its roles, and without the view's walk of
// the paint region: with a hundred or so changed cells a batch, that was a
// good share of the window's work under a stream of quotes. Any paint that
// is not exactly a batch's repaint, or that the view would draw otherwise
// (a drag, its own grid, spans, a cell under the mouse), is left to the
// view. What a quote changed of a cell comes from the parts of cells kept
// (CellPatchCache) when another quote left it the same before.
class QuoteBatchPainter : public QObject
{
    Q_OBJECT

public:
    QuoteBatchPainter(QTableWidget* table, CellTextDelegate* cells, ShownCells* rows);
    // Batches painted here rather than by the view, for tests.
    int paintedBatches() const { return m_painted; }
    const CellPatchCache& patches() const { return m_patches; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool paintsLikeTheView(const QVector<ShownCells::Cell>& batch) const;
    void paint(const QVector<ShownCells::Cell>& batch);
    CellTextDelegate* delegateOf(const QModelIndex& index) const;

    QTableWidget* m_table;
    CellTextDelegate* m_cells;
    ShownCells* m_rows;
    CellPatchCache m_patches;
    int m_painted = 0;
};
