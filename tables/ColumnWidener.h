#pragma once

#include "ColumnFitter.h"

#include <QObject>
#include <memory>

class QModelIndex;
class QStyle;
class QTableView;

// Widens a view's column when a cell its model announces changed no longer
// fits in it (a price past a power of ten, a profit grown a digit); never
// narrows, so columns do not twitch as quotes change. Lives as the view's
// child and follows the model set on the view when it is made.
class ColumnWidener : public QObject
{
    Q_OBJECT

public:
    explicit ColumnWidener(QTableView* view);

private:
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    ColumnFitter& fitter();

    QTableView* m_view;
    // Measures in the view's font and style (a style sheet's metrics cost a
    // lookup of its rules): made anew when either changes.
    std::unique_ptr<ColumnFitter> m_fitter;
    QFont m_fitterFont;
    const QStyle* m_fitterStyle = nullptr;
};
