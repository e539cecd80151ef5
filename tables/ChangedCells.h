#pragma once

#include "ShownCells.h"

#include <QHash>
#include <QRegion>
#include <QVector>

class QTableWidget;
class QTableWidgetItem;

// The cells of a table whose texts a batch of quotes changed, each with the
// part of it that changed and its new text: the view is asked to repaint
// those parts once, and the batch is kept for the paint that follows (see
// QuoteBatchPainter).
class ChangedCells : public ShownCells
{
public:
    explicit ChangedCells(QTableWidget* table);

    // The cell's item now shows `text`; `area`, in the viewport, is what of
    // the cell changed.
    void add(int row, int column, const QRect& area, const QString& text);
    // Asks the view to repaint what was added since the last call.
    void repaint();

    QVector<Cell> takeBatch(const QRegion& painted) override;
    const QString& shownText(const Cell& cell) const override;
    QColor shownColour(const Cell& cell) const override;

private:
    struct Entry
    {
        Cell cell;
        QString text;
        const QTableWidgetItem* item;
        QColor colour;
    };

    static bool isPlain(const QTableWidgetItem& item);
    static quint64 keyOf(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    QTableWidget* m_table;
    QVector<Entry> m_adding; // since the last repaint
    QVector<Entry> m_batch;  // the last repaint's, for its paint
    QRegion m_batchArea;
    QHash<quint64, int> m_entryOf; // of a cell, in m_batch
};
