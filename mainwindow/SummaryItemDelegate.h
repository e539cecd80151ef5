#pragma once

#include <QStyledItemDelegate>

// The close icon of the trade table's last column: drawn at the cell's right
// edge; a mouse release on its 20-pixel strip reports the row's ticket with
// type 1 for a position row and 2 for a pending-order row.
class SummaryItemDelegate : public QStyledItemDelegate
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
    void clicked(int ticket, int type);

private:
    static bool isLastColumn(const QModelIndex& index);
};
