/*
 * Works out which pixels of a table cell change when its text changes from one string to another,
 * so a repaint can cover only them. The constructor finds the horizontal span from the first
 * differing character to the end of the wider text, plus a line height for centred number-like
 * texts. unite merges two such changes, and area turns the result into a rectangle clipped to the
 * cell.
 */
#include "ChangedText.h"

#include "ColumnFitter.h"

#include <QTableWidget>
#include <algorithm>
#include <cmath>

ChangedText::ChangedText(QTableWidget* table, ColumnFitter& fitter, int row, int column, const QString& before,
                         const QString& after)
{
    // plainCellWidth of an empty string is the padding alone, so room is what the column leaves
    // for the text itself.
    const qreal room = table->columnWidth(column) - fitter.plainCellWidth(QString());
    const qreal beforeWidth = fitter.plainTextWidth(before);
    const qreal afterWidth = fitter.plainTextWidth(after);
    const int alignment = alignmentOf(table, row, column);
    // An alignment of 0, meaning no item or no alignment set, counts as left and vertically
    // centred.
    const bool fromTheLeft = table->layoutDirection() == Qt::LeftToRight
                             && (alignment == 0 || (alignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft);
    // Returning here keeps the default m_from 0 and m_to -1, which is invalid, so the whole cell
    // repaints.
    if (!fromTheLeft || beforeWidth > room || afterWidth > room)
        return;
    // Digits and their signs stay inside their line's ascent and descent.
    const int vertical = alignment & Qt::AlignVertical_Mask;
    if ((vertical == 0 || vertical == Qt::AlignVCenter) && isNumberLike(before) && isNumberLike(after))
        m_lineHeight = fitter.lineHeight();
    // Length of the shared prefix: for "1.2345" to "1.2351", common is 4, and the span starts
    // after the width of "1.23".
    int common = 0;
    while (common < before.size() && common < after.size() && before.at(common) == after.at(common))
        ++common;
    m_from = fitter.textMargin() + int(std::floor(fitter.plainTextWidth(after.left(common))));
    m_to = fitter.textMargin() + int(std::ceil(std::max(beforeWidth, afterWidth)));
}

void ChangedText::unite(const ChangedText& other)
{
    if (!valid() || !other.valid()) {
        *this = ChangedText();
        return;
    }
    m_from = std::min(m_from, other.m_from);
    m_to = std::max(m_to, other.m_to);
    // Differing line heights fall back to the cell's whole height.
    if (m_lineHeight != other.m_lineHeight)
        m_lineHeight = 0;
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
    // Each pixel row of a repaint costs, however narrow: a centred line
    // leaves the rows above and below it (and the grid line) as they were.
    int top = cell.top();
    int bottom = cell.bottom();
    if (m_lineHeight > 0) {
        // For a cell 24 pixels high and a 16-pixel line, top is cell.top() + 1 and bottom is
        // cell.top() + 23.
        top = cell.top() + (cell.height() - m_lineHeight) / 2 - reach;
        bottom = top + m_lineHeight + 2 * reach;
    }
    // The intersection cuts off the reach wherever it pokes past the cell.
    return QRect(QPoint(left, top), QPoint(right, bottom)) & cell;
}

int ChangedText::alignmentOf(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->textAlignment() : 0;
}

bool ChangedText::isNumberLike(const QString& text)
{
    // An empty text has no characters to reject, so it counts as number-like.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool digit = u >= '0' && u <= '9';
        if (!digit && u != '.' && u != ',' && u != ':' && u != '-' && u != '+' && u != '%' && u != ' ')
            return false;
    }
    return true;
}
