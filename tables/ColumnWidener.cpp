#include "ColumnWidener.h"

#include <QHeaderView>
#include <QTableView>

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

void ColumnWidener::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    const QAbstractItemModel* model = topLeft.model();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            if (m_view->isColumnHidden(column) || m_view->columnSpan(row, column) > 1)
                continue;
            const int known = m_view->columnWidth(column);
            const int width = fitter().cellWidthAbove(model->index(row, column), known);
            if (width > known)
                m_view->horizontalHeader()->resizeSection(column, width);
        }
    }
}
