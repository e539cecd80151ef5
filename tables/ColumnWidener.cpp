#include "ColumnWidener.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

ColumnWidener::ColumnWidener(QTableView* view)
    : QObject(view)
    , m_view(view)
{
    if (QAbstractItemModel* model = view->model())
        connect(model, &QAbstractItemModel::dataChanged, this, &ColumnWidener::onDataChanged);
}

ColumnFitter& ColumnWidener::fitter()
{
    if (!m_fitter || m_fitterFont != m_view->font() || m_fitterStyle != m_view->style()) {
        m_fitterFont = m_view->font();
        m_fitterStyle = m_view->style();
        m_fitter = std::make_unique<ColumnFitter>(m_view);
    }
    return *m_fitter;
}

// Only the cells announced are measured, each against the widest the
// column needs so far: a changed cell can only widen its column, and one
// that fits costs a sum of its characters' advances. A column widens at
// most once per notice.
void ColumnWidener::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    const QAbstractItemModel* model = topLeft.model();
    ColumnFitter& cells = fitter();
    for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
        if (m_view->isColumnHidden(column))
            continue;
        const int known = m_view->columnWidth(column);
        int needed = known;
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            if (m_view->columnSpan(row, column) > 1)
                continue;
            needed = std::max(needed, cells.cellWidthAbove(model->index(row, column), needed));
        }
        // As far as a fitted column grows, no further.
        needed = std::min(needed, std::max(known, cells.maxFittedWidth()));
        if (needed > known)
            m_view->horizontalHeader()->resizeSection(column, needed);
    }
}
