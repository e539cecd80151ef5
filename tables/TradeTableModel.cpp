#include "TradeTableModel.h"

#include "PositionDataStore.h"
#include "TableWords.h"
#include "TradeRowKind.h"

#include <QBrush>
#include <QIcon>
#include <algorithm>

using namespace TradeRowTexts;

TradeTableModel::TradeTableModel(PositionDataStore* store, QObject* parent)
    : QAbstractTableModel(parent)
    , store(store)
{
    connect(store, &PositionDataStore::openPositionChanged, this, &TradeTableModel::reload);
    connect(store, &PositionDataStore::positionProfitChanged, this, &TradeTableModel::onPositionProfitChanged);
    // Emitted once the whole tick or batch is revalued.
    connect(store, &PositionDataStore::netProfitChanged, this, &TradeTableModel::announceChanges);
    reload();
}

int TradeTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int TradeTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// An order row has no profit cell, nor a type cell for an unknown type:
// they hold no data at all, as a table cell without an item.
bool TradeTableModel::isWordCell(int row, int column) const
{
    if (column == Type)
        return !rows[row][Type].isEmpty();
    return column == Swap && kinds[row].order;
}

// The roles no cell has (fonts, sizes, alignment) are answered before any
// row is looked at: the column widener and the delegate ask for them for
// every changed or painted cell.
QVariant TradeTableModel::data(const QModelIndex& index, int role) const
{
    const bool known = role == Qt::DisplayRole || role == TableWords::SourceRole || role == Qt::ForegroundRole
                       || role == Qt::UserRole || role == Qt::DecorationRole;
    if (!known || !index.isValid() || index.row() >= rows.size())
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    const RowKind kind = kinds[row];
    if (kind.order && (column == Profit || (column == Type && rows[row][Type].isEmpty())))
        return QVariant();
    const QString& text = rows[row][column];
    switch (role) {
    case Qt::DisplayRole:
        return isWordCell(row, column) ? TableWords::shown(text) : text;
    case TableWords::SourceRole:
        return isWordCell(row, column) ? QVariant(text) : QVariant();
    case Qt::ForegroundRole:
        return foreground(row, column);
    case Qt::UserRole:
        return column == Symbol ? QVariant(QString(kind.order ? TradeRowKind::Order : TradeRowKind::Position))
                                : QVariant();
    case Qt::DecorationRole:
        if (column != Symbol)
            return QVariant();
        if (kind.order) // an order of a kind it does not know has no icon
            return rows[row][Type].isEmpty() ? QVariant() : QIcon(QStringLiteral(":/icon/pending_order.png"));
        return QIcon(kind.sell ? QStringLiteral(":/icon/sell.png") : QStringLiteral(":/icon/buy.png"));
    default:
        return QVariant();
    }
}

QVariant TradeTableModel::foreground(int row, int column) const
{
    if (column == Type)
        return sideBrush(rows[row][Type]);
    if (column == Profit)
        return profitBrush(rows[row][Profit].toDouble());
    return QVariant();
}

QVariant TradeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return headers.at(section);
}

Qt::ItemFlags TradeTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void TradeTableModel::setHeaderLabels(const QStringList& labels)
{
    headers = labels;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TradeTableModel::reload()
{
    const QList<Position> positions = store->openPositions();
    const QList<PendingOrder> orders = store->pendingOrders();
    beginResetModel();
    rows.clear();
    kinds.clear();
    positionRow.clear();
    changedPrices.clear();
    changedProfits.clear();
    rows.reserve(positions.size() + orders.size());
    kinds.reserve(positions.size() + orders.size());
    for (const Position& position : positions) {
        positionRow.insert(position.ticket, rows.size());
        rows.append(TradeRowTexts::position(position, zone));
        kinds.append({false, position.isSell()});
    }
    for (const PendingOrder& order : orders) {
        rows.append(TradeRowTexts::order(order, zone));
        kinds.append({true, false});
    }
    endResetModel();
}

void TradeTableModel::clear()
{
    beginResetModel();
    rows.clear();
    kinds.clear();
    positionRow.clear();
    changedPrices.clear();
    changedProfits.clear();
    endResetModel();
}

// A quote moves the current price and the profit; the cells whose text
// changed are noted, to be announced with the rest of the batch.
void TradeTableModel::onPositionProfitChanged(const Position& position)
{
    const int row = positionRow.value(position.ticket, -1);
    if (row < 0)
        return;
    QStringList& texts = rows[row];
    const QString price = TradeRowTexts::currentPrice(position);
    if (texts[CurrentPrice] != price) {
        texts[CurrentPrice] = price;
        changedPrices.append(row);
    }
    const QString profit = TradeRowTexts::profit(position);
    if (texts[Profit] != profit) {
        texts[Profit] = profit;
        changedProfits.append(row);
    }
}

void TradeTableModel::announceChanges()
{
    announceColumn(CurrentPrice, changedPrices);
    announceColumn(Profit, changedProfits);
}

// A changed profit colours anew with its text.
void TradeTableModel::announceColumn(int column, QVector<int>& changedRows)
{
    static const QVector<int> roles{Qt::DisplayRole, Qt::ForegroundRole};
    if (changedRows.isEmpty())
        return;
    QVector<int> announced;
    announced.swap(changedRows); // a receiver may reload the rows
    // Symbols' rows interleave: the batch's rows come symbol by symbol.
    std::sort(announced.begin(), announced.end());
    int first = announced.first();
    int last = first;
    for (const int row : qAsConst(announced)) {
        if (row <= last + 1) {
            last = std::max(last, row);
            continue;
        }
        emit dataChanged(index(first, column), index(last, column), roles);
        first = last = row;
    }
    emit dataChanged(index(first, column), index(last, column), roles);
}

void TradeTableModel::retranslate()
{
    if (!rows.isEmpty())
        emit dataChanged(index(0, Type), index(rows.size() - 1, Swap), {Qt::DisplayRole});
}
