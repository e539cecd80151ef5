#pragma once

#include "CellPatchCache.h"
#include "ShownCells.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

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
    // The parts kept for the table's own delegate's cells, and for those
    // of another cell text delegate (a column's; null when none was kept).
    const CellPatchCache& patches() const { return m_patches; }
    const CellPatchCache* patchesOf(const CellTextDelegate* cells) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool paintsLikeTheView(const QVector<ShownCells::Cell>& batch) const;
    void paint(const QVector<ShownCells::Cell>& batch);
    CellTextDelegate* delegateOf(const QModelIndex& index) const;
    CellPatchCache& patchesFor(CellTextDelegate* cells, const QStyleOptionViewItem& base);

    // A column's delegate's kept parts; they go with the delegate.
    struct ColumnPatches
    {
        QPointer<CellTextDelegate> cells;
        std::unique_ptr<CellPatchCache> patches;
        int batch = 0; // the last batch begun with them
    };

    QTableWidget* m_table;
    CellTextDelegate* m_cells;
    ShownCells* m_rows;
    CellPatchCache m_patches;
    std::vector<ColumnPatches> m_columnPatches;
    int m_painted = 0;
    int m_batch = 0;
};
