#include "ChangedCells.h"

#include <QBrush>
#include <QTableWidget>
#include <algorithm>

ChangedCells::ChangedCells(QTableWidget* table)
    : m_table(table)
{
}

void ChangedCells::add(int row, int column, const QRect& area, const QString& text)
{
    for (Entry& entry : m_adding) {
        if (entry.cell.row == row && entry.cell.column == column) {
            entry.cell.area |= area;
            entry.text = text;
            return;
        }
    }
    m_adding.append({{row, column, area}, text, m_table->item(row, column), QColor()});
}

void ChangedCells::repaint()
{
    m_batch.clear();
    m_batchArea = QRegion();
    m_entryOf.clear();
    // What lies outside the viewport (rows scrolled away) is not painted.
    const QRect shown = m_table->viewport()->rect();
    for (Entry& entry : m_adding) {
        entry.cell.area &= shown;
        if (!entry.cell.area.isEmpty()) {
            m_batch.append(entry);
            m_batchArea += entry.cell.area;
        }
    }
    m_adding.clear();
    if (!m_batchArea.isEmpty())
        m_table->viewport()->update(m_batchArea);
}

// The painter paints a cell's text in the table's own font, alignment and
// background, with nothing beside it.
bool ChangedCells::isPlain(const QTableWidgetItem& item)
{
    for (int role : {Qt::DecorationRole, Qt::FontRole, Qt::TextAlignmentRole, Qt::BackgroundRole, Qt::CheckStateRole}) {
        if (item.data(role).isValid())
            return false;
    }
    return true;
}

// The cells are as the batch left them when each still holds its item and
// the item the text: anything else changed since repainted more.
QVector<ShownCells::Cell> ChangedCells::takeBatch(const QRegion& painted)
{
    QVector<Entry> batch;
    batch.swap(m_batch);
    const bool same = !batch.isEmpty() && painted == m_batchArea;
    m_batchArea = QRegion();
    m_entryOf.clear();
    if (!same)
        return {};
    QVector<Cell> cells;
    cells.reserve(batch.size());
    for (int i = 0; i < batch.size(); ++i) {
        Entry& entry = batch[i];
        const QTableWidgetItem* item = m_table->item(entry.cell.row, entry.cell.column);
        if (!item || item != entry.item || item->text() != entry.text || !isPlain(*item))
            return {};
        const QVariant foreground = item->data(Qt::ForegroundRole);
        if (foreground.isValid())
            entry.colour = qvariant_cast<QBrush>(foreground).color();
        m_entryOf.insert(keyOf(entry.cell.row, entry.cell.column), i);
        cells.append(entry.cell);
    }
    m_batch.swap(batch);
    return cells;
}

const QString& ChangedCells::shownText(const Cell& cell) const
{
    return m_batch.at(m_entryOf.value(keyOf(cell.row, cell.column))).text;
}

QColor ChangedCells::shownColour(const Cell& cell) const
{
    return m_batch.at(m_entryOf.value(keyOf(cell.row, cell.column))).colour;
}
