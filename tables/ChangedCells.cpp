#include "ChangedCells.h"

#include <QBrush>
#include <QTableWidget>
#include <algorithm>

ChangedCells::ChangedCells(QTableWidget* table)
    : m_table(table)
{}

// What lies outside the viewport (rows scrolled away) is not painted, so
// a batch holds only the few cells in view.
void ChangedCells::add(int row, int column, const QRect& area, const QString& text)
{
    const QRect shown = area & m_table->viewport()->rect();
    if (shown.isEmpty())
        return;
    for (Entry& entry : m_adding) {
        if (entry.cell.row == row && entry.cell.column == column) {
            entry.cell.area |= shown;
            entry.text = text;
            return;
        }
    }
    m_adding.append({{row, column, shown}, text, m_table->item(row, column), QColor()});
}

void ChangedCells::repaint()
{
    m_batch.clear();
    m_batch.swap(m_adding);
    m_batchArea = QRegion();
    m_entryOf.clear();
    for (const Entry& entry : qAsConst(m_batch))
        m_batchArea += entry.cell.area;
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
