/*
 * Installs an event filter on a view's viewport that fills the background before the view paints
 * its cells. Each rectangle of the update region is filled under its own clip. The filter is
 * parented to the viewport, so it lives exactly as long as the viewport. When the view is a table
 * with its grid off and every delegate drawing its own row backgrounds, the area the cells cover
 * is subtracted first. The filter always returns false, so the view still paints its cells
 * afterwards.
 */
#include "ViewportBackground.h"

#include "CellTextDelegate.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QTableView>

ViewportBackground::ViewportBackground(QAbstractScrollArea* view)
    : QObject(view->viewport())
    , m_view(view)
{}

void ViewportBackground::install(QAbstractScrollArea* view)
{
    QWidget* viewport = view->viewport();
    // With the opaque attribute, Qt no longer fills the background before painting, so this
    // filter's fill is the only one.
    viewport->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport->installEventFilter(new ViewportBackground(view));
}

// Runs before the view paints its cells over the background.
bool ViewportBackground::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return false;
    auto* viewport = static_cast<QWidget*>(watched);
    const QBrush brush = viewport->palette().brush(viewport->backgroundRole());
    // Only the part of the update region outside the self-painting cells needs a fill; if the
    // cells cover all of it, nothing is painted here.
    const QRegion beyond = static_cast<QPaintEvent*>(event)->region() - cellsPaintingTheirBackground();
    if (beyond.isEmpty())
        return false; // a batch's changed cells: no painter to begin
    QPainter painter(viewport);
    for (const QRect& rect : beyond) {
        // A clip set to each single rectangle keeps every fill a plain rectangle, instead of one
        // fill under a clip made of many rectangles.
        painter.setClipRect(rect);
        painter.fillRect(rect, brush);
    }
    return false;
}

// The viewport's part that the table's cells cover when each cell paints
// its own background (see CellTextDelegate::drawRowsOf); empty otherwise.
QRect ViewportBackground::cellsPaintingTheirBackground() const
{
    const auto* table = qobject_cast<const QTableView*>(m_view);
    // If the view is not a table, its grid is shown, or its default delegate does not draw rows,
    // the whole region is filled.
    if (!table || table->showGrid() || !drawsRows(table->itemDelegate()))
        return QRect();
    const QAbstractItemModel* model = table->model();
    for (int column = 0; model && column < model->columnCount(); ++column) {
        // A single column delegate that is not a row-drawing CellTextDelegate also turns the
        // subtraction off.
        if (table->itemDelegateForColumn(column) && !drawsRows(table->itemDelegateForColumn(column)))
            return QRect();
    }
    const QHeaderView* rows = table->verticalHeader();
    const QHeaderView* columns = table->horizontalHeader();
    // A header's length minus its scroll offset is how far the cells reach into the viewport. For
    // example, a length of 2000 at offset 300 leaves 1700 pixels of cells.
    const int height = rows->length() - rows->offset();
    const int width = columns->length() - columns->offset();
    const int viewportWidth = table->viewport()->width();
    // In right-to-left layout the cells sit against the right edge. For example, a viewport 800
    // wide with 600 of columns starts the cells at x = 200.
    const int left = table->isRightToLeft() ? viewportWidth - width : 0;
    return QRect(left, 0, width, height) & table->viewport()->rect();
}

bool ViewportBackground::drawsRows(const QAbstractItemDelegate* delegate)
{
    const auto* cells = qobject_cast<const CellTextDelegate*>(delegate);
    return cells && cells->drawsRows();
}
