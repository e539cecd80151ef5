#pragma once

#include "TradeRowTexts.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

class PositionDataStore;

// The trade table over the position store: a row per open position in
// ascending ticket order, then a row per pending order. A new list from the
// server resets the model; a quote tells views of the cells whose text it
// changed, and of no other, once its batch is revalued: one notice per run
// of adjacent changed cells of a column. Words (sides, order types, "Placed") show in the
// language installed and keep their English text in TableWords::SourceRole;
// column 0 carries the row's kind (TradeRowKind) in Qt::UserRole.
class TradeTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TradeTableModel(PositionDataStore* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setHeaderLabels(const QStringList& headers);
    // The server's zone the times are written in; takes effect at the next reload.
    void setTimeZone(const QTimeZone& serverZone) { zone = serverZone; }
    // The rows as the statement writes them: every text, words in English.
    QList<QStringList> sourceTexts() const { return QList<QStringList>(rows.cbegin(), rows.cend()); }

public slots:
    // The store's lists anew.
    void reload();
    // No rows (no account), until the next reload.
    void clear();
    void onPositionProfitChanged(const Position& position);
    // The store has revalued a tick or a batch: the cells changed since
    // are announced.
    void announceChanges();
    // Another language: every word cell anew.
    void retranslate();

private:
    struct RowKind
    {
        bool order = false;
        bool sell = false;
    };
    bool isWordCell(int row, int column) const;
    QVariant foreground(int row, int column) const;
    // One notice per run of adjacent rows; empties `changedRows`.
    void announceColumn(int column, QVector<int>& changedRows);

    PositionDataStore* store;
    QTimeZone zone;
    QStringList headers;
    QVector<QStringList> rows;      // the texts of each row, words in English
    QVector<RowKind> kinds;         // parallel to rows
    QHash<qint64, int> positionRow; // row of each position ticket
    // Rows whose current price or profit text changed and is not announced yet.
    QVector<int> changedPrices;
    QVector<int> changedProfits;
};
