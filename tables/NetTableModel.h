#pragma once

#include "NetTradeRow.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVector>

class PositionDataStore;

// The net-trade table over the position store: a row per symbol with open
// positions, in ascending symbol order, and a totals row. A new position
// list resets the model; a quote tells views of the cells whose text it
// changed, the totals row once per tick batch. A symbol's row takes the
// sums the store works out for it: a quote costs the symbols it moved, not
// the positions.
class NetTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Symbol, Positions, BuyVolume, BuyPrice, SellVolume, SellPrice, NetVolume, Profit, ColumnCount };

    explicit NetTableModel(PositionDataStore* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setHeaderLabels(const QStringList& headers);
    void setTotalsFont(const QFont& font) { totalsFont = font; }
    // The symbols with a row, in their order.
    QStringList symbols() const { return figuresBySymbol.keys(); }

public slots:
    void reload();
    // No rows at all, not even the totals (no account), until the next reload.
    void clear();
    // Another language: the totals row's word anew.
    void retranslate();

private:
    void onSymbolChanged(const QString& symbol, int positions, double buyVolume, double buyPrice, double sellVolume,
                         double sellPrice, double profit);
    void onBatchDone();
    static QStringList symbolTexts(const QString& symbol, const NetTradeRow& figures);
    static QStringList totalsTexts(const NetTradeRow& totals);
    NetTradeRow totals() const;
    // Writes a row's texts, announcing each run of adjacent cells whose
    // text changed.
    void updateRow(int row, const QStringList& texts);

    PositionDataStore* store;
    QStringList headers;
    QFont totalsFont;
    QMap<QString, NetTradeRow> figuresBySymbol; // profits kept current
    QHash<QString, int> rowOf;
    QVector<QStringList> rows; // symbol rows, then the totals row
    bool totalsStale = false;
};
