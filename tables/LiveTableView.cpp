#include "LiveTableView.h"

#include "CellTextDelegate.h"
#include "ViewportBackground.h"

#include <QHeaderView>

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
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        m_changes.append({row, topLeft.column(), bottomRight.column()});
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

QRegion LiveTableView::changedArea() const
{
    const QRect shown = viewport()->rect();
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    const int firstRow = rows->logicalIndexAt(shown.top());
    const int lastRow = rows->logicalIndexAt(shown.bottom());
    const int rowCount = model() ? model()->rowCount(rootIndex()) : 0;
    QVector<QRect> rects;
    for (const Change& change : m_changes) {
        if (change.row >= rowCount || rows->isSectionHidden(change.row))
            continue;
        // Rows in their logical order (no sorting here) are in view between
        // the first and the last shown.
        const int visual = rows->visualIndex(change.row);
        if (firstRow >= 0 && visual < rows->visualIndex(firstRow))
            continue;
        if (lastRow >= 0 && visual > rows->visualIndex(lastRow))
            continue;
        const int top = rowViewportPosition(change.row);
        const int height = rowHeight(change.row);
        if (height <= 0 || top + height <= shown.top() || top > shown.bottom())
            continue;
        for (int column = change.firstColumn; column <= change.lastColumn; ++column) {
            if (columns->isSectionHidden(column))
                continue;
            const QRect cell = QRect(columnViewportPosition(column), top, columnWidth(column), height) & shown;
            if (!cell.isEmpty())
                rects.append(cell);
        }
    }
    return rects.isEmpty() ? QRegion() : unite(rects, 0, rects.size());
}
