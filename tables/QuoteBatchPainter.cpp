#include "QuoteBatchPainter.h"

#include "CellTextDelegate.h"

#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace {
// What QTableView keeps protected: the options it starts each cell's from,
// and whether it is dragging, editing or otherwise busy.
struct ViewInternals : QTableView
{
    static QStyleOptionViewItem options(const QTableView* view) { return (view->*(&ViewInternals::viewOptions))(); }
    static bool isIdle(const QTableView* view) { return (view->*(&ViewInternals::state))() == NoState; }
};
} // namespace

QuoteBatchPainter::QuoteBatchPainter(QTableWidget* table, CellTextDelegate* cells, ShownCells* rows)
    : QObject(table->viewport())
    , m_table(table)
    , m_cells(cells)
    , m_rows(rows)
    , m_patches(cells)
{
    table->viewport()->installEventFilter(this);
}

bool QuoteBatchPainter::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the viewport's destruction sends it events after the
    // table is gone, none of them a paint.
    if (event->type() != QEvent::Paint || watched != m_table->viewport())
        return false;
    const QVector<ShownCells::Cell> batch = m_rows->takeBatch(static_cast<QPaintEvent*>(event)->region());
    if (batch.isEmpty() || !paintsLikeTheView(batch))
        return false;
    paint(batch);
    ++m_painted;
    return true;
}

// The view paints a batch's cells each with its delegate alone when its
// delegate draws the grid and the rows' colours, and nothing is dragged,
// edited or hovered (a hovered cell may look otherwise).
bool QuoteBatchPainter::paintsLikeTheView(const QVector<ShownCells::Cell>& batch) const
{
    const QTableWidget* table = m_table;
    if (table->showGrid() || table->alternatingRowColors() || !ViewInternals::isIdle(table))
        return false;
    if (!m_cells->drawsGrid() || !m_cells->drawsRows())
        return false;
    if (table->viewport()->underMouse())
        return false;
    const QAbstractItemModel* model = table->model();
    for (const ShownCells::Cell& shown : batch) {
        const QModelIndex index = model->index(shown.row, shown.column);
        const CellTextDelegate* cells = delegateOf(index);
        if (!cells || (cells != m_cells && (!cells->drawsGrid() || !cells->drawsRows()))
            || table->rowSpan(shown.row, shown.column) != 1 || table->columnSpan(shown.row, shown.column) != 1)
            return false;
        const QRect cell(table->columnViewportPosition(shown.column), table->rowViewportPosition(shown.row),
                         table->columnWidth(shown.column), table->rowHeight(shown.row));
        if (!cells->shownTextArea(cell, index).contains(shown.area))
            return false;
    }
    return true;
}

// A cell text delegate of the table's, or null.
CellTextDelegate* QuoteBatchPainter::delegateOf(const QModelIndex& index) const
{
    QAbstractItemDelegate* delegate = m_table->itemDelegate(index);
    return delegate == m_cells ? m_cells : qobject_cast<CellTextDelegate*>(delegate);
}

// Each cell as the view's own cell painting sets it up.
void QuoteBatchPainter::paint(const QVector<ShownCells::Cell>& batch)
{
    QTableWidget* table = m_table;
    QPainter painter(table->viewport());
    const QStyleOptionViewItem base = ViewInternals::options(table);
    const QAbstractItemModel* model = table->model();
    const QItemSelectionModel* selection = table->selectionModel();
    const QModelIndex current = table->currentIndex();
    const bool focus = (table->hasFocus() || table->viewport()->hasFocus()) && current.isValid();
    QStyle* style = table->style();
    const bool panelsEmpty = m_patches.startBatch(base);
    ++m_batch;
    // One option set up anew for each cell: a copy of its fonts, palette
    // and locale per cell cost more than painting a kept part.
    QStyleOptionViewItem option = base;
    for (const ShownCells::Cell& shown : batch) {
        const QModelIndex index = model->index(shown.row, shown.column);
        option.state = base.state;
        option.rect = QRect(table->columnViewportPosition(shown.column), table->rowViewportPosition(shown.row),
                            table->columnWidth(shown.column), table->rowHeight(shown.row));
        if (selection && selection->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (base.state & QStyle::State_Enabled) {
            QPalette::ColorGroup group = QPalette::Normal;
            if (!(model->flags(index) & Qt::ItemIsEnabled)) {
                option.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            }
            option.palette.setCurrentColorGroup(group);
        }
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        // A style that paints nothing under a plain cell (plain Fusion
        // works out its frame colours first for every call) is asked only
        // for a selected or alternate one.
        if (!panelsEmpty || (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
            || (option.features & QStyleOptionViewItem::Alternate))
            style->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, table);
        // Not copied: the count of a text not touched since the last batch
        // is a cache miss written to.
        const QString& text = m_rows->shownText(shown);
        const QColor colour = m_rows->shownColour(shown);
        // Each delegate's cells from the parts kept for it.
        CellTextDelegate* cells = delegateOf(index);
        if (!patchesFor(cells, base).paint(&painter, option, index, text, colour, shown.area))
            cells->paintShown(&painter, option, index, text, colour);
    }
}

CellPatchCache& QuoteBatchPainter::patchesFor(CellTextDelegate* cells, const QStyleOptionViewItem& base)
{
    if (cells == m_cells)
        return m_patches;
    auto kept = std::find_if(m_columnPatches.begin(), m_columnPatches.end(),
                             [cells](const ColumnPatches& column) { return column.cells == cells; });
    if (kept == m_columnPatches.end()) {
        // A delegate gone leaves its parts behind: another may take its place.
        m_columnPatches.erase(std::remove_if(m_columnPatches.begin(), m_columnPatches.end(),
                                             [](const ColumnPatches& column) { return column.cells.isNull(); }),
                              m_columnPatches.end());
        m_columnPatches.push_back({cells, std::make_unique<CellPatchCache>(cells), 0});
        kept = m_columnPatches.end() - 1;
    }
    if (kept->batch != m_batch) {
        kept->patches->startBatch(base);
        kept->batch = m_batch;
    }
    return *kept->patches;
}

const CellPatchCache* QuoteBatchPainter::patchesOf(const CellTextDelegate* cells) const
{
    if (cells == m_cells)
        return &m_patches;
    for (const ColumnPatches& column : m_columnPatches) {
        if (column.cells == cells)
            return column.patches.get();
    }
    return nullptr;
}
