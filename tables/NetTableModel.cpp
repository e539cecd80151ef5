/*
 * Presents open positions as one row of texts per symbol, followed by a totals row that is last
 * whenever any rows exist. reload rebuilds everything from the store's open positions inside a
 * model reset. onSymbolChanged rewrites one symbol's figures and texts in place and marks the
 * totals stale, and onBatchDone recomputes the totals once when the store reports a batch.
 * figuresBySymbol holds the numbers, rows the formatted texts and rowOf each symbol's row; the
 * three must stay in step, since the in-place updates rely on the layout the last reload built.
 */
#include "NetTableModel.h"

#include "PositionDataStore.h"
#include "PriceText.h"
#include "TableWords.h"

namespace {
const QString summaryWord = QStringLiteral("Summary");
}

NetTableModel::NetTableModel(PositionDataStore* store, QObject* parent)
    : QAbstractTableModel(parent)
    , store(store)
{
    connect(store, &PositionDataStore::openPositionChanged, this, &NetTableModel::reload);
    connect(store, &PositionDataStore::symbolNetProfitChanged, this, &NetTableModel::onSymbolChanged);
    connect(store, &PositionDataStore::netProfitChanged, this, &NetTableModel::onBatchDone);
    // Builds the first rows at once, so a fresh model shows a totals row even with no positions.
    reload();
}

int NetTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no item has children.
    return parent.isValid() ? 0 : rows.size();
}

int NetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    // The totals row is the last one, so every row index below it belongs to a symbol.
    const bool totalsRow = index.row() == rows.size() - 1;
    const bool word = totalsRow && index.column() == Symbol;
    const QString& text = rows[index.row()][index.column()];
    switch (role) {
    case Qt::DisplayRole:
        // The totals row's first cell keeps the English word and translates it on each display
        // request, so retranslate needs no rebuild; SourceRole hands the untranslated word back.
        return word ? TableWords::shown(text) : text;
    case TableWords::SourceRole:
        return word ? QVariant(text) : QVariant();
    case Qt::FontRole:
        return totalsRow ? QVariant(totalsFont) : QVariant();
    default:
        return QVariant();
    }
}

QVariant NetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and sections beyond the labels given fall back to the base
    // class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return headers.at(section);
}

Qt::ItemFlags NetTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void NetTableModel::setHeaderLabels(const QStringList& labels)
{
    headers = labels;
    // Announces every column, whatever the number of labels given.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QStringList NetTableModel::symbolTexts(const QString& symbol, const NetTradeRow& figures)
{
    using PriceText::amount;
    return {symbol,
            QString::number(figures.positions),
            amount(figures.buyVolume),
            PriceText::price(figures.buyPrice, figures.digits),
            amount(figures.sellVolume),
            PriceText::price(figures.sellPrice, figures.digits),
            amount(figures.netVolume()),
            amount(figures.profit)};
}

QStringList NetTableModel::totalsTexts(const NetTradeRow& totals)
{
    using PriceText::amount;
    return {
        summaryWord, QString::number(totals.positions), amount(totals.buyVolume), QString(), amount(totals.sellVolume),
        QString(),   amount(totals.netVolume()),        amount(totals.profit)};
}

NetTradeRow NetTableModel::totals() const
{
    NetTradeRow sum;
    for (const NetTradeRow& figures : figuresBySymbol)
        sum.add(figures);
    return sum;
}

void NetTableModel::reload()
{
    beginResetModel();
    figuresBySymbol.clear();
    rowOf.clear();
    rows.clear();
    // Each position is counted into its symbol's figures, created on first use; a symbol without
    // an open position gets no row.
    for (const Position& position : store->openPositions())
        figuresBySymbol[position.symbol].count(position);
    // QMap iterates in ascending key order, so symbols B and A give A row 0, B row 1 and the
    // totals row 2.
    for (auto it = figuresBySymbol.cbegin(); it != figuresBySymbol.cend(); ++it) {
        rowOf.insert(it.key(), rows.size());
        rows.append(symbolTexts(it.key(), it.value()));
    }
    rows.append(totalsTexts(totals()));
    totalsStale = false;
    endResetModel();
}

void NetTableModel::clear()
{
    beginResetModel();
    figuresBySymbol.clear();
    rowOf.clear();
    rows.clear();
    totalsStale = false;
    endResetModel();
}

// One symbol's row now; the totals once per batch (onBatchDone), not once
// per symbol. The average prices move only with the positions (a reload),
// and keep the digits the reload wrote them with.
void NetTableModel::onSymbolChanged(const QString& symbol, int positions, double buyVolume, double buyPrice,
                                    double sellVolume, double sellPrice, double profit)
{
    // A symbol without a row since the last reload, or after clear, is ignored.
    const int row = rowOf.value(symbol, -1);
    if (row < 0)
        return;
    NetTradeRow& figures = figuresBySymbol[symbol];
    figures.positions = positions;
    figures.buyVolume = buyVolume;
    figures.buyPrice = buyPrice;
    figures.sellVolume = sellVolume;
    figures.sellPrice = sellPrice;
    figures.profit = profit;
    updateRow(row, symbolTexts(symbol, figures));
    // The totals wait for onBatchDone, so a batch touching many symbols sums them once.
    totalsStale = true;
}

void NetTableModel::onBatchDone()
{
    // With no symbol changed since the last totals nothing is recomputed; after clear this also
    // keeps the missing totals row from being indexed.
    if (!totalsStale)
        return;
    totalsStale = false;
    updateRow(rows.size() - 1, totalsTexts(totals()));
}

void NetTableModel::updateRow(int row, const QStringList& texts)
{
    static const QVector<int> roles{Qt::DisplayRole};
    int first = -1; // of the run of changed cells being gathered
    // One step past the last column counts as an unchanged cell, so a run reaching the final
    // column is still announced: with only Profit (7) changed, the run opens at 7 and goes out at
    // column 8.
    for (int column = 0; column <= ColumnCount; ++column) {
        const bool changed = column < ColumnCount && rows[row][column] != texts[column];
        if (changed) {
            rows[row][column] = texts[column];
            if (first < 0)
                first = column;
        } else if (first >= 0) {
            // Adjacent changed cells go out as one range; changes at columns 2, 3 and 6 send 2 to
            // 3, then 6 to 6.
            emit dataChanged(index(row, first), index(row, column - 1), roles);
            first = -1;
        }
    }
}

void NetTableModel::retranslate()
{
    // After clear there is no totals row to refresh.
    if (rows.isEmpty())
        return;
    const int last = rows.size() - 1;
    emit dataChanged(index(last, Symbol), index(last, Symbol), {Qt::DisplayRole});
}
