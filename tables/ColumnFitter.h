#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cmath>

class QModelIndex;
class QTableView;

// Column widths that show every cell's whole text, so prices, times and
// totals read without dragging column borders. Plain texts are measured
// character by character from a table of advances per font, which sizes ten
// thousand rows in milliseconds instead of shaping every text.
class ColumnFitter
{
public:
    explicit ColumnFitter(const QTableView* table);

    // A text spanning the first columns of a row (a totals row).
    struct SpannedText
    {
        QString text;
        QFont font;
        int span = 1;
    };

    // Every visible column as wide as its header and its widest cell of the
    // view's model; the columns under a spanned cell (a totals row) share
    // the extra room its text needs. Columns may also narrow: the widths
    // follow the rows. Returns the width the visible columns take together.
    static int fitColumns(QTableView* table);
    // The same for a view whose model has too many rows to measure: each
    // column fits its header and the texts given for it (those that may be
    // the widest), `iconColumn` room for an icon, and the spanned text its
    // columns. Returns the width the visible columns take together.
    static int fitColumns(QTableView* table, const QVector<QStringList>& texts, int iconColumn,
                          const SpannedText& spanned);
    // The width a cell needs: its text (in its own font, if it has one),
    // the view's margins, the grid line and the icon, if any.
    int cellWidth(const QModelIndex& cell);

    // The width a cell needs for `text` in the table's font, without an icon.
    int plainCellWidth(const QString& text) { return int(std::ceil(textWidth(text))) + m_padding; }

    // The width of a plain text in the table's font, glyph advances added
    // up (without kerning).
    qreal plainTextWidth(const QString& text) { return textWidth(text); }
    // The view's margin on either side of a cell's text.
    int textMargin() const { return m_textMargin; }
    // The height of a line of text in the table's font.
    int lineHeight() const { return int(std::ceil(m_metrics.height())); }

    // The cell's width when it may exceed `known`; otherwise any width no
    // greater than `known`, found without measuring the text.
    int cellWidthAbove(const QModelIndex& cell, int known);
    // The same for a plain text in the view's font, with an icon or not.
    int textWidthAbove(const QString& text, int known, bool icon);
    // The width a text in its own font needs.
    int spannedWidth(const QString& text, const QFont& font) const;

    // The widest a column grows for its texts: about MaxFittedCharacters
    // average characters. A longer text (a symbol of a thousand characters)
    // is cut at the column's edge instead of pushing the other columns a
    // screen away; a header wider than this keeps its width.
    int maxFittedWidth() const { return m_maxWidth; }
    static constexpr int MaxFittedCharacters = 48;

private:
    struct SpannedCell
    {
        int column;
        int span;
        int width;
    };
    static QVector<int> headerWidths(const QTableView* table);
    static void spreadSpanned(const QTableView* table, const QVector<SpannedCell>& spanned, QVector<int>& widths);
    static int applyWidths(QTableView* table, const QVector<int>& widths);
    static void capWidths(const ColumnFitter& fitter, const QVector<int>& headers, QVector<int>& widths);
    qreal textWidth(const QString& text);
    static bool isAscii(const QString& text);

    QFontMetricsF m_metrics;
    std::array<qreal, 128> m_ascii; // advance per ASCII character, < 0 until measured
    qreal m_widestAscii = -1.0;     // the widest printable ASCII advance, once measured
    int m_padding = 0;
    int m_textMargin = 0;
    int m_iconWidth = 0;
    int m_maxWidth = 0;
};
