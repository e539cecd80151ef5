#include "MarketWatchRows.h"

#include "ChangedText.h"
#include "PriceText.h"
#include "ServerTime.h"

#include <QBrush>
#include <QHeaderView>
#include <QRegion>
#include <QTableWidget>
#include <utility>

MarketWatchRows::MarketWatchRows(QTableWidget* table)
    : m_table(table)
{
}

void MarketWatchRows::columnResized(int column, int width)
{
    if (column >= 0 && column < MarketColumnCount)
        m_columnWidth[column] = width;
}

void MarketWatchRows::followFont()
{
    if (m_fitter && m_table->font() == m_fitterFont)
        return;
    m_fitterFont = m_table->font();
    m_fitter = std::make_unique<ColumnFitter>(m_table);
}

int MarketWatchRows::rowOf(const QString& symbol)
{
    if (m_stale)
        rebuild();
    int row = m_rowOf.value(symbol, -1);
    if (row < 0)
        return -1;
    // Rows moved without a word (an item set in place of another): the
    // table itself is the truth.
    if (row >= m_table->rowCount() || m_table->item(row, SymbolColumn) != m_rows.at(row).symbolItem) {
        rebuild();
        row = m_rowOf.value(symbol, -1);
    }
    return row;
}

void MarketWatchRows::rebuild()
{
    m_stale = false;
    m_rowOf.clear();
    m_rows = QVector<Row>(m_table->rowCount());
    // Rows changed earlier in a batch may stand elsewhere now.
    m_repaintAll = m_repaintAll || !m_changedRows.isEmpty();
    m_changedRows.clear();
    for (int row = 0; row < m_rows.size(); ++row) {
        const QTableWidgetItem* symbolItem = m_table->item(row, SymbolColumn);
        if (!symbolItem)
            continue;
        Row& entry = m_rows[row];
        entry.symbolItem = symbolItem;
        m_rowOf.insert(symbolItem->text(), row);
        for (int column = 0; column < MarketColumnCount; ++column) {
            if (const QTableWidgetItem* item = m_table->item(row, column))
                entry.cells[column].text = item->text();
        }
        entry.bidShown = entry.cells[BidColumn].text.toDouble();
        entry.askShown = entry.cells[AskColumn].text.toDouble();
        entry.spreadShown = entry.cells[SpreadColumn].text.toLongLong();
    }
    for (int column = 0; column < MarketColumnCount; ++column)
        m_columnWidth[column] = m_table->columnWidth(column);
}

// The view's reaction to each changed cell (its rectangle computed and
// added to the region to repaint) costs more than the change itself; no one
// else listens to the cells, so the model is quiet during the batch and the
// cells it changed are repainted together: those cells only, since painting
// a cell costs more than finding its rectangle once per batch.
void MarketWatchRows::beginBatch()
{
    if (m_inBatch)
        return;
    m_inBatch = true;
    m_modelWasBlocked = m_table->model()->blockSignals(true);
    m_changedRows.clear();
    m_repaintAll = false;
}

void MarketWatchRows::endBatch()
{
    if (!m_inBatch)
        return;
    m_inBatch = false;
    m_table->model()->blockSignals(m_modelWasBlocked);
    QWidget* viewport = m_table->viewport();
    const QRect shown = viewport->rect();
    m_batch.clear();
    m_batchArea = QRegion();
    for (int row : qAsConst(m_changedRows)) {
        Row& entry = m_rows[row];
        const quint16 columns = entry.changedColumns;
        const quint16 whole = entry.wholeColumns;
        entry.changedColumns = 0;
        entry.wholeColumns = 0;
        if (!isRowInView(row))
            continue;
        const int top = m_table->rowViewportPosition(row);
        const int height = m_table->rowHeight(row);
        for (int column = 0; column < MarketColumnCount; ++column) {
            if (columns & (1u << column)) {
                const QRect cell(m_table->columnViewportPosition(column), top, m_table->columnWidth(column), height);
                const QRect area = (whole & (1u << column) ? cell : entry.changedText[column].area(cell)) & shown;
                if (!area.isEmpty())
                    m_batch.append({row, column, area});
            }
        }
    }
    m_changedRows.clear();
    if (m_repaintAll) {
        m_batch.clear();
        viewport->update(shown);
    } else if (!m_batch.isEmpty()) {
        m_batchArea = unite(m_batch, 0, m_batch.size());
        viewport->update(m_batchArea);
    }
    m_repaintAll = false;
}

QVector<MarketWatchRows::ShownCell> MarketWatchRows::takeBatch(const QRegion& painted)
{
    QVector<ShownCell> batch;
    batch.swap(m_batch);
    const bool same = !m_stale && !batch.isEmpty() && painted == m_batchArea;
    m_batchArea = QRegion();
    if (!same)
        return {};
    for (const ShownCell& cell : qAsConst(batch)) {
        if (cell.row >= m_rows.size() || m_table->item(cell.row, SymbolColumn) != m_rows.at(cell.row).symbolItem)
            return {};
    }
    return batch;
}

const QString& MarketWatchRows::shownText(const ShownCell& cell) const
{
    return m_rows.at(cell.row).cells.at(cell.column).text;
}

QColor MarketWatchRows::shownColour(const ShownCell& cell) const
{
    return toneColour(Tone(m_rows.at(cell.row).cells.at(cell.column).tone));
}

QColor MarketWatchRows::toneColour(Tone tone)
{
    switch (tone) {
    case UpTone:
        return Qt::blue;
    case DownTone:
        return Qt::red;
    case SameTone:
        return Qt::black;
    case StaleTone:
        return Qt::gray;
    default:
        return QColor();
    }
}

// Half by half: adding a batch's hundred or so areas to one region one by
// one copies the region each time.
QRegion MarketWatchRows::unite(const QVector<ShownCell>& cells, int from, int to)
{
    if (to - from == 1)
        return QRegion(cells.at(from).area);
    const int middle = from + (to - from) / 2;
    return unite(cells, from, middle).united(unite(cells, middle, to));
}

void MarketWatchRows::showStale()
{
    if (m_stale)
        rebuild();
    for (int row = 0; row < m_rows.size(); ++row) {
        for (int column = 0; column < MarketColumnCount; ++column) {
            const QTableWidgetItem* item = m_table->item(row, column);
            if (column != SymbolColumn && item && !item->text().isEmpty())
                setTone(row, column, StaleTone);
        }
    }
}

void MarketWatchRows::cellChanged(int row, int column)
{
    if (!m_inBatch)
        return;
    Row& entry = m_rows[row];
    if (entry.changedColumns == 0)
        m_changedRows.append(row);
    entry.changedColumns |= quint16(1u << column);
    entry.wholeColumns |= quint16(1u << column);
}

bool MarketWatchRows::isRowInView(int row) const
{
    const QRect shown = m_table->viewport()->rect();
    const int top = m_table->rowViewportPosition(row);
    const int height = m_table->rowHeight(row);
    return height > 0 && top + height > shown.top() && top < shown.bottom();
}

// Only the glyphs a new text changed are repainted (see ChangedText); a
// row out of view repaints nothing, and the batch does not scroll.
void MarketWatchRows::textChanged(int row, int column, const QString& before, const QString& after)
{
    if (!m_inBatch || !isRowInView(row))
        return;
    const ChangedText change(m_table, *m_fitter, row, column, before, after);
    if (!change.valid()) {
        cellChanged(row, column);
        return;
    }
    Row& entry = m_rows[row];
    const quint16 bit = quint16(1u << column);
    if (entry.changedColumns & bit) {
        entry.changedText[column].unite(change);
        return;
    }
    if (entry.changedColumns == 0)
        m_changedRows.append(row);
    entry.changedColumns |= bit;
    entry.changedText[column] = change;
}

// A quote storm moves every row many times a second, and most rows of a
// long list are out of view: their cells would be formatted and set for no
// one to see. Such a row keeps its symbol's latest quote, shown when the
// row comes into view, or by the panel's next pass.
bool MarketWatchRows::show(const TickData& tick, const QTimeZone& zone)
{
    const int row = rowOf(tick.symbol);
    if (row < 0)
        return false;
    if (m_table->isVisible() && !isRowInView(row)) {
        m_kept.insert(tick.symbol, tick);
        return true;
    }
    if (!m_kept.isEmpty())
        m_kept.remove(tick.symbol);
    showInRow(row, tick, zone);
    return true;
}

void MarketWatchRows::showKept(const QTimeZone& zone)
{
    const QHash<QString, TickData> kept = std::exchange(m_kept, {});
    for (const TickData& tick : kept) {
        const int row = rowOf(tick.symbol);
        if (row >= 0)
            showInRow(row, tick, zone);
    }
}

void MarketWatchRows::showInRow(int row, const TickData& tick, const QTimeZone& zone)
{
    const int digits = PriceText::clampDigits(tick.digits);
    showQuote(row, tick, digits);

    Row& entry = m_rows[row];
    setTone(row, HighColumn, UpTone);
    if (madeFrom(entry.cells[HighColumn], tick.askHigh, 0, digits))
        setText(row, HighColumn, PriceText::price(tick.askHigh, digits));
    setTone(row, LowColumn, DownTone);
    if (madeFrom(entry.cells[LowColumn], tick.bidLow, 0, digits))
        setText(row, LowColumn, PriceText::price(tick.bidLow, digits));
    if (madeFrom(entry.cells[TimeColumn], double(tick.serverTime), 0, 0))
        setText(row, TimeColumn, clockText(tick.serverTime, zone));
    if (madeFrom(entry.cells[HighPercentColumn], tick.ask, tick.askHigh, 0))
        setText(row, HighPercentColumn, PriceText::percentFrom(tick.ask, tick.askHigh));
    if (madeFrom(entry.cells[LowPercentColumn], tick.bid, tick.bidLow, 0))
        setText(row, LowPercentColumn, PriceText::percentFrom(tick.bid, tick.bidLow));
}

// Bid, ask and spread change together: a new bid or ask text colours all
// three by their direction against what they showed (an unchanged one
// reads as level); a quote the row shows already changes nothing.
void MarketWatchRows::showQuote(int row, const TickData& tick, int digits)
{
    Row& entry = m_rows[row];
    Cell& bidCell = entry.cells[BidColumn];
    Cell& askCell = entry.cells[AskColumn];
    const QString bid = madeFrom(bidCell, tick.bid, 0, digits) ? PriceText::price(tick.bid, digits) : bidCell.text;
    const QString ask = madeFrom(askCell, tick.ask, 0, digits) ? PriceText::price(tick.ask, digits) : askCell.text;
    if (bid == bidCell.text && ask == askCell.text)
        return;
    showMoving(row, BidColumn, tick.bid, entry.bidShown, bid);
    showMoving(row, AskColumn, tick.ask, entry.askShown, ask);
    entry.bidShown = bid.toDouble();
    entry.askShown = ask.toDouble();

    const qint64 spread = PriceText::spreadPoints(tick.bid, tick.ask, digits);
    setTone(row, SpreadColumn, spread > entry.spreadShown ? UpTone : spread < entry.spreadShown ? DownTone : SameTone);
    setText(row, SpreadColumn, QString::number(spread));
    entry.spreadShown = spread;
}

void MarketWatchRows::showMoving(int row, int column, double value, double shown, const QString& text)
{
    setTone(row, column, value > shown ? UpTone : value < shown ? DownTone : SameTone);
    setText(row, column, text);
}

void MarketWatchRows::setTone(int row, int column, Tone tone)
{
    Cell& cell = m_rows[row].cells[column];
    if (cell.tone == tone)
        return;
    if (QTableWidgetItem* item = m_table->item(row, column))
        item->setForeground(toneColour(tone));
    cell.tone = tone;
    cellChanged(row, column);
}

void MarketWatchRows::setText(int row, int column, const QString& text)
{
    Cell& cell = m_rows[row].cells[column];
    if (cell.text == text)
        return;
    QTableWidgetItem* item = m_table->item(row, column);
    if (!item)
        return;
    item->setText(text);
    if (!m_fitter)
        followFont();
    textChanged(row, column, cell.text, text);
    cell.text = text;
    // A text grown wider (a price past a power of ten) widens its column;
    // columns never narrow here, so they do not twitch as quotes change.
    const int width = m_fitter->plainCellWidth(text);
    if (width <= m_columnWidth[column] || m_table->isColumnHidden(column))
        return;
    m_columnWidth[column] = m_table->columnWidth(column);
    if (width > m_columnWidth[column])
        m_table->horizontalHeader()->resizeSection(column, width);
}

bool MarketWatchRows::madeFrom(Cell& cell, double first, double second, int digits)
{
    // NaN never equals: a cell not made here yet is made.
    if (cell.first == first && cell.second == second && cell.digits == digits)
        return false;
    cell.first = first;
    cell.second = second;
    cell.digits = digits;
    return true;
}

QString MarketWatchRows::clockText(qint64 serverTime, const QTimeZone& zone)
{
    if (serverTime < 1)
        return QStringLiteral("00:00:00");
    if (serverTime != m_clockSeconds || zone != m_clockZone) {
        m_clockText = formatServerTime(serverTime, zone);
        m_clockSeconds = serverTime;
        m_clockZone = zone;
    }
    return m_clockText;
}
