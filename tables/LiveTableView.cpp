#include "LiveTableView.h"

#include "CellTextDelegate.h"
#include "ViewportBackground.h"

#include <QHeaderView>
#include <algorithm>

namespace {

QRegion unite(const QVector<QRect>& rects, int from, int to)
{
    // Half by half: adding a batch's hundred or so rectangles to one region
    // one by one copies the region each time.
    if (to - from == 1)
        return QRegion(rects.at(from));
    const int middle = from + (to - from) / 2;
    return unite(rects, from, middle).united(unite(rects, middle, to));
}

} // namespace

LiveTableView::LiveTableView(QWidget* parent)
    : QTableView(parent)
    , m_cells(new CellTextDelegate(this))
{
    setItemDelegate(m_cells);
    m_cells->drawGridOf(this);
    m_cells->drawRowsOf(this);
    ViewportBackground::install(this);
}

// Gathered without working out any area: a quote storm announces far more
// changes than are painted, most of them out of view or repeated.
void LiveTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    if (state() == EditingState || roles.contains(Qt::SizeHintRole) || !topLeft.isValid() || !bottomRight.isValid()) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    m_changes.append({topLeft.row(), bottomRight.row(), topLeft.column(), bottomRight.column()});
    if (!m_repaintDue) {
        m_repaintDue = true;
        QMetaObject::invokeMethod(this, &LiveTableView::repaintChanged, Qt::QueuedConnection);
    }
}

void LiveTableView::reset()
{
    m_changes.clear();
    QTableView::reset();
}

void LiveTableView::repaintChanged()
{
    m_repaintDue = false;
    if (m_changes.isEmpty())
        return;
    const QRegion area = changedArea();
    m_changes.clear();
    if (area.isEmpty() || !isVisible())
        return;
    viewport()->update(area);
    ++m_repaints;
}

// A notice covers a range of rows; only the rows of it in view are worked
// out, so a batch that changed thousands of rows costs the rows shown.
QRegion LiveTableView::changedArea() const
{
    const QRect shown = viewport()->rect();
    const QHeaderView* rows = verticalHeader();
    const int rowCount = model() ? model()->rowCount(rootIndex()) : 0;
    if (rowCount == 0)
        return QRegion();
    // Rows in their logical order (no sorting here) are in view between
    // the first and the last shown.
    int firstRow = rows->logicalIndexAt(shown.top());
    int lastRow = rows->logicalIndexAt(shown.bottom());
    if (rows->sectionsMoved()) {
        firstRow = 0;
        lastRow = rowCount - 1;
    }
    firstRow = firstRow < 0 ? 0 : firstRow;
    lastRow = lastRow < 0 ? rowCount - 1 : std::min(lastRow, rowCount - 1);
    QVector<QRect> rects;
    for (const Change& change : m_changes) {
        const int top = std::max(change.firstRow, firstRow);
        const int bottom = std::min(change.lastRow, lastRow);
        for (int row = top; row <= bottom; ++row)
            addCells(row, change.firstColumn, change.lastColumn, rects);
    }
    return rects.isEmpty() ? QRegion() : unite(rects, 0, rects.size());
}

void LiveTableView::addCells(int row, int firstColumn, int lastColumn, QVector<QRect>& rects) const
{
    const QRect shown = viewport()->rect();
    if (verticalHeader()->isSectionHidden(row))
        return;
    const int top = rowViewportPosition(row);
    const int height = rowHeight(row);
    if (height <= 0 || top + height <= shown.top() || top > shown.bottom())
        return;
    const QHeaderView* columns = horizontalHeader();
    for (int column = firstColumn; column <= lastColumn; ++column) {
        if (columns->isSectionHidden(column))
            continue;
        const QRect cell = QRect(columnViewportPosition(column), top, columnWidth(column), height) & shown;
        if (!cell.isEmpty())
            rects.append(cell);
    }
}
