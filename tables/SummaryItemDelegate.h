#pragma once

#include "CellTextDelegate.h"

// The close icon of the trade table's last column: drawn at the cell's right
// edge; a left-button release on its 20-pixel strip reports the row's
// (64-bit) ticket with type 1 for a position row and 2 for a pending-order
// row. Other buttons leave it alone, so a right click only opens the menu.
// The cell itself is painted as every other cell of the table.
class SummaryItemDelegate : public CellTextDelegate
{
    Q_OBJECT

public:
    // Width of the clickable strip at the cell's right edge.
    static constexpr int CloseStripWidth = 20;

    explicit SummaryItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void clicked(qint64 ticket, int type);

private:
    static bool isLastColumn(const QModelIndex& index);
};
