#pragma once

#include <QRect>
#include <QString>

class ColumnFitter;
class QTableWidget;

// The pixels of a table cell that a new text changes. A price moving by a
// point changes its last digit or two: a cell's pixel rows cost about the
// same however narrow, but its glyphs and, in a wide column, its width are
// most of its painting. In a text drawn from the cell's left edge that fits
// the cell (not elided), the glyphs before the old and new texts' first
// difference stay where they were; only those from there on change. A
// number-like text centred in its row changes only the rows of its line.
class ChangedText
{
public:
    // The changed pixels from the cell's left edge, [from, to]; valid()
    // is false when the whole cell changes.
    ChangedText() = default;
    ChangedText(QTableWidget* table, ColumnFitter& fitter, int row, int column, const QString& before,
                const QString& after);

    bool valid() const { return m_from <= m_to; }
    // Both changes together.
    void unite(const ChangedText& other);
    // The area of `cell` to repaint, glyph overhang and antialiasing
    // included; the whole cell for an invalid one.
    QRect area(const QRect& cell) const;

private:
    static int alignmentOf(const QTableWidget* table, int row, int column);
    static bool isNumberLike(const QString& text);

    int m_from = 0;
    int m_to = -1;
    int m_lineHeight = 0; // of a centred line; 0: the cell's whole height
};
