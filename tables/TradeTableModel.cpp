#include "TradeTableModel.h"

#include "PositionDataStore.h"
#include "TableWords.h"
#include "TradeRowKind.h"

#include <QBrush>
#include <QIcon>

using namespace TradeRowTexts;

TradeTableModel::TradeTableModel(PositionDataStore* store, QObject* parent)
    : QAbstractTableModel(parent)
    , store(store)
{
    connect(store, &PositionDataStore::openPositionChanged, this, &TradeTableModel::reload);
    connect(store, &PositionDataStore::positionProfitChanged, this, &TradeTableModel::onPositionProfitChanged);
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

QVariant TradeTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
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
    endResetModel();
}

// A quote moves the current price and the profit; only the cells whose
// text changed are announced, each on its own (a changed profit colours
// anew with its text).
void TradeTableModel::onPositionProfitChanged(const Position& position)
{
    const int row = positionRow.value(position.ticket, -1);
    if (row < 0)
        return;
    const std::pair<int, QString> moved[] = {{CurrentPrice, TradeRowTexts::currentPrice(position)},
                                             {Profit, TradeRowTexts::profit(position)}};
    for (const auto& [column, text] : moved) {
        if (rows[row][column] == text)
            continue;
        rows[row][column] = text;
        emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole, Qt::ForegroundRole});
    }
}

void TradeTableModel::retranslate()
{
    if (!rows.isEmpty())
        emit dataChanged(index(0, Type), index(rows.size() - 1, Swap), {Qt::DisplayRole});
}
