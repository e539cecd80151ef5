/*
 * Paints a close icon over the last column's cell and turns a left-button release on its
 * right-edge strip into clicked(ticket, type). The ticket is read from column 1's display text and
 * the row kind from column 0's UserRole.
 */
#include "SummaryItemDelegate.h"

#include "TradeRowKind.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

SummaryItemDelegate::SummaryItemDelegate(QObject* parent)
    : CellTextDelegate(parent)
{}

bool SummaryItemDelegate::isLastColumn(const QModelIndex& index)
{
    return index.isValid() && index.column() == index.model()->columnCount(index.parent()) - 1;
}

void SummaryItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    CellTextDelegate::paint(painter, option, index);
    if (!isLastColumn(index))
        return;
    static const QIcon closeIcon(QStringLiteral(":/icon/Close.ico"));
    closeIcon.paint(painter, insideGrid(option), Qt::AlignRight | Qt::AlignVCenter, QIcon::Normal, QIcon::Off);
}

bool SummaryItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease || !isLastColumn(index))
        return CellTextDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return CellTextDelegate::editorEvent(event, model, option, index);
    const QPoint pos = mouse->localPos().toPoint();
    const QRect& cell = option.rect;
    // For a cell whose right edge is x 199, the strip spans x 180 to 199.
    const QRect strip(cell.right() - (CloseStripWidth - 1), cell.top(), CloseStripWidth, cell.height());
    if (!strip.contains(pos))
        return CellTextDelegate::editorEvent(event, model, option, index);

    bool ok = false;
    const qint64 ticket = model->index(index.row(), 1, index.parent()).data(Qt::DisplayRole).toString().toLongLong(&ok);
    // The release is still consumed when column 1 holds no number, so nothing else reacts to it.
    if (!ok)
        return true; // no ticket to act on
    const QString kind = model->index(index.row(), 0, index.parent()).data(Qt::UserRole).toString();
    if (kind == TradeRowKind::Position)
        emit clicked(ticket, 1);
    else if (kind == TradeRowKind::Order)
        emit clicked(ticket, 2);
    // Consumed even for a row of neither kind.
    return true;
}
