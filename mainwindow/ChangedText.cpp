/*
 * Finds the horizontal pixel span of a cell's text that differs between two strings, so a repaint
 * can cover less than the whole cell. The span starts at the width of the shared prefix and ends
 * at the wider of the two texts, both offset by the text margin. area() turns the span into a
 * rectangle within the cell, and unite() widens a span to cover another.
 */
#include "ChangedText.h"

#include "ColumnFitter.h"

#include <QTableWidget>
#include <algorithm>
#include <cmath>

ChangedText::ChangedText(QTableWidget* table, ColumnFitter& fitter, int row, int column, const QString& before,
                         const QString& after)
{
    // The width an empty plain cell needs is taken off the column's width, leaving the room the
    // text itself has.
    const qreal room = table->columnWidth(column) - fitter.plainCellWidth(QString());
    const qreal beforeWidth = fitter.plainTextWidth(before);
    const qreal afterWidth = fitter.plainTextWidth(after);
    if (!drawnFromTheLeft(table, row, column) || beforeWidth > room || afterWidth > room)
        return;
    // For example, "1.2345" becoming "1.2351" gives common = 4, so the span starts after "1.23".
    int common = 0;
    while (common < before.size() && common < after.size() && before.at(common) == after.at(common))
        ++common;
    // Floor here and ceil below round the span outward, so no changed pixel falls outside it.
    m_from = fitter.textMargin() + int(std::floor(fitter.plainTextWidth(after.left(common))));
    m_to = fitter.textMargin() + int(std::ceil(std::max(beforeWidth, afterWidth)));
}

void ChangedText::unite(const ChangedText& other)
{
    // A span united with an invalid one becomes a default ChangedText.
    if (!valid() || !other.valid()) {
        *this = ChangedText();
        return;
    }
    m_from = std::min(m_from, other.m_from);
    m_to = std::max(m_to, other.m_to);
}

// A glyph may reach a pixel or two beyond its advance, and antialiasing
// one more.
QRect ChangedText::area(const QRect& cell) const
{
    constexpr int reach = 3;
    if (!valid())
        return cell;
    const int left = cell.left() + m_from - reach;
    const int right = cell.left() + m_to + reach;
    // The intersection keeps the added reach from spilling into neighbouring cells.
    return QRect(QPoint(left, cell.top()), QPoint(right, cell.bottom())) & cell;
}

bool ChangedText::drawnFromTheLeft(const QTableWidget* table, int row, int column)
{
    if (table->layoutDirection() != Qt::LeftToRight)
        return false;
    const QTableWidgetItem* item = table->item(row, column);
    const int alignment = item ? item->textAlignment() : 0;
    // An alignment of 0, as for a missing item, counts as left-aligned.
    return alignment == 0 || (alignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft;
}
