#include "ColumnFitter.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QVector>
#include <cmath>

namespace {

// Room for rounding and hinting between the summed advances and the text as
// drawn.
constexpr int slackPixels = 2;

} // namespace

ColumnFitter::ColumnFitter(const QTableView* table)
    : m_metrics(table->font())
{
    m_ascii.fill(-1.0);
    // The view draws a cell's text inside a margin on either side, and the
    // grid line takes a pixel of the section.
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    m_textMargin = margin;
    m_padding = 2 * margin + 1 + slackPixels;
    const QSize iconSize = table->iconSize();
    const int icon =
        iconSize.isValid() ? iconSize.width() : table->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, table);
    m_iconWidth = icon + 2 * margin;
    m_maxWidth = int(std::ceil(m_metrics.averageCharWidth() * MaxFittedCharacters)) + m_padding + m_iconWidth;
}

qreal ColumnFitter::textWidth(const QString& text)
{
    qreal width = 0.0;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code >= m_ascii.size())
            return m_metrics.horizontalAdvance(text); // shaped as a whole; rare in these tables
        qreal& advance = m_ascii[code];
        if (advance < 0.0)
            advance = m_metrics.horizontalAdvance(c);
        width += advance;
    }
    return width;
}

int ColumnFitter::cellWidth(const QModelIndex& cell)
{
    const QVariant font = cell.data(Qt::FontRole);
    const QString text = cell.data().toString();
    const qreal advance = font.isValid() ? QFontMetricsF(font.value<QFont>()).horizontalAdvance(text) : textWidth(text);
    int width = int(std::ceil(advance)) + m_padding;
    if (cell.data(Qt::DecorationRole).isValid())
        width += m_iconWidth;
    return width;
}

// Most cells of a live table are short plain texts that fit: their text is
// read once and their advances summed from the table; the font and the icon
// are asked for only when they could matter.
int ColumnFitter::cellWidthAbove(const QModelIndex& cell, int known)
{
    if (m_widestAscii < 0.0) {
        m_widestAscii = 0.0;
        for (ushort code = 0; code < 128; ++code)
            m_widestAscii = qMax(m_widestAscii, m_metrics.horizontalAdvance(QChar(code)));
    }
    const QString text = cell.data().toString();
    if (!isAscii(text) || cell.data(Qt::FontRole).isValid())
        return cellWidth(cell);
    // Plain ASCII text of this length cannot be wider than this.
    const int bound = int(std::ceil(text.size() * m_widestAscii)) + m_padding + m_iconWidth;
    if (bound <= known)
        return bound;
    const int width = int(std::ceil(textWidth(text))) + m_padding;
    if (width + m_iconWidth <= known)
        return width;
    return cell.data(Qt::DecorationRole).isValid() ? width + m_iconWidth : width;
}

int ColumnFitter::textWidthAbove(const QString& text, int known, bool icon)
{
    if (m_widestAscii < 0.0) {
        m_widestAscii = 0.0;
        for (ushort code = 0; code < 128; ++code)
            m_widestAscii = qMax(m_widestAscii, m_metrics.horizontalAdvance(QChar(code)));
    }
    const int iconWidth = icon ? m_iconWidth : 0;
    const int bound = int(std::ceil(text.size() * m_widestAscii)) + m_padding + iconWidth;
    if (bound <= known && isAscii(text))
        return bound;
    return int(std::ceil(textWidth(text))) + m_padding + iconWidth;
}

int ColumnFitter::spannedWidth(const QString& text, const QFont& font) const
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + m_padding;
}

bool ColumnFitter::isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 128)
            return false;
    }
    return true;
}

int ColumnFitter::fitColumns(QTableView* table)
{
    const QAbstractItemModel* model = table->model();
    const int columns = model ? model->columnCount() : 0;
    const int rows = model ? model->rowCount() : 0;
    const QVector<int> headers = headerWidths(table);
    QVector<int> widths = headers;

    ColumnFitter fitter(table);
    QVector<bool> hidden(columns);
    for (int column = 0; column < columns; ++column)
        hidden[column] = table->isColumnHidden(column);
    QVector<SpannedCell> spanned;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (hidden.at(column))
                continue;
            const QModelIndex cell = model->index(row, column);
            if (!cell.data().isValid())
                continue; // a cell without data takes no room
            // A cell no wider than its column so far changes nothing, spanned
            // or not: most cells end here without being measured.
            const int width = fitter.cellWidthAbove(cell, widths.at(column));
            if (width <= widths.at(column))
                continue;
            const int span = table->columnSpan(row, column);
            if (span > 1)
                spanned.append({column, qMin(span, columns - column), width});
            else
                widths[column] = width;
        }
    }

    spreadSpanned(table, spanned, widths);
    capWidths(fitter, headers, widths);
    return applyWidths(table, widths);
}

void ColumnFitter::capWidths(const ColumnFitter& fitter, const QVector<int>& headers, QVector<int>& widths)
{
    for (int column = 0; column < widths.size(); ++column)
        widths[column] = qMin(widths[column], qMax(fitter.maxFittedWidth(), headers.value(column)));
}

// A spanned text that the columns under it cannot hold widens them evenly.
void ColumnFitter::spreadSpanned(const QTableView* table, const QVector<SpannedCell>& spanned, QVector<int>& widths)
{
    for (const SpannedCell& cell : spanned) {
        int room = 0;
        int visible = 0;
        for (int column = cell.column; column < cell.column + cell.span; ++column) {
            if (!table->isColumnHidden(column)) {
                room += widths[column];
                ++visible;
            }
        }
        if (visible == 0 || room >= cell.width)
            continue;
        const int extra = (cell.width - room + visible - 1) / visible;
        for (int column = cell.column; column < cell.column + cell.span; ++column) {
            if (!table->isColumnHidden(column))
                widths[column] += extra;
        }
    }
}

// Stretched sections would share out the view's width whatever their
// texts need; fitted ones keep their widths, and the last one takes up
// any room left.
int ColumnFitter::applyWidths(QTableView* table, const QVector<int>& widths)
{
    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(true);
    int total = 0;
    for (int column = 0; column < widths.size(); ++column) {
        if (header->sectionResizeMode(column) == QHeaderView::Stretch)
            header->setSectionResizeMode(column, QHeaderView::Interactive);
        if (table->isColumnHidden(column))
            continue;
        total += widths[column];
        if (header->sectionSize(column) != widths[column])
            header->resizeSection(column, widths[column]);
    }
    return total;
}

QVector<int> ColumnFitter::headerWidths(const QTableView* table)
{
    const int columns = table->model() ? table->model()->columnCount() : 0;
    QVector<int> widths(columns, 0);
    for (int column = 0; column < columns; ++column) {
        if (!table->isColumnHidden(column))
            widths[column] = table->horizontalHeader()->sectionSizeHint(column);
    }
    return widths;
}

int ColumnFitter::fitColumns(QTableView* table, const QVector<QStringList>& texts, int iconColumn,
                             const SpannedText& spanned)
{
    const QVector<int> headers = headerWidths(table);
    QVector<int> widths = headers;
    ColumnFitter fitter(table);
    for (int column = 0; column < widths.size() && column < texts.size(); ++column) {
        if (table->isColumnHidden(column))
            continue;
        for (const QString& text : texts.at(column))
            widths[column] = qMax(widths[column], fitter.textWidthAbove(text, widths[column], column == iconColumn));
    }
    if (!spanned.text.isEmpty()) {
        const int span = qMin(spanned.span, int(widths.size()));
        spreadSpanned(table, {{0, span, fitter.spannedWidth(spanned.text, spanned.font)}}, widths);
    }
    capWidths(fitter, headers, widths);
    return applyWidths(table, widths);
}
