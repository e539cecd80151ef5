#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QVector>

class QRegion;

// The cells a batch of quotes changed in a table, as kept beside it by
// whoever changed them, so that they can be painted without asking the
// model (see QuoteBatchPainter).
class ShownCells
{
public:
    struct Cell
    {
        int row;
        int column;
        QRect area; // what of the cell the batch repainted, in the viewport
    };

    virtual ~ShownCells() = default;

    // The cells the last batch repainted when `painted` is all it asked to
    // repaint and the cells are as it left them; none otherwise. A batch
    // serves one paint.
    virtual QVector<Cell> takeBatch(const QRegion& painted) = 0;
    // What a cell of the last batch shows: its text, and its text colour
    // (invalid for the table's own).
    virtual const QString& shownText(const Cell& cell) const = 0;
    virtual QColor shownColour(const Cell& cell) const = 0;
};
