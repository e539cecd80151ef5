#pragma once

#include "TickData.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVector>
#include <array>

class SymbolDataStorage;

enum MarketColumn {
    SymbolColumn,
    BidColumn,
    AskColumn,
    SpreadColumn,
    HighColumn,
    LowColumn,
    TimeColumn,
    HighPercentColumn,
    LowPercentColumn,
    MarketColumnCount
};

// The market watch's rows: one per shown symbol, each holding the numbers
// of its latest quote and the colour each cell took from its direction. A
// quote storm changes every row many times a second while only a screenful
// is seen, so a quote only compares numbers (a price as whole units of its
// last digit, which is what its text shows) and announces the cells whose
// text or colour changed; texts are written when a view asks for them.
class MarketWatchModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MarketWatchModel(SymbolDataStorage* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    void setHeaderLabels(const QStringList& labels);
    // The zone the Time column is written in.
    void setTimeZone(const QTimeZone& zone);
    // A row per symbol, in order, each from the store's latest quote.
    void setSymbols(const QStringList& symbols);
    // One row more at the end, from the store's latest quote; the other
    // rows keep their quotes and colours.
    void appendSymbol(const QString& symbol);
    // The first row showing `symbol` goes; false when none shows it.
    bool removeFirstRowOf(const QString& symbol);
    // The row showing `symbol`, -1 for none.
    int rowOf(const QString& symbol) const;
    QString symbolAt(int row) const;

    // Shows a quote in its symbol's row, the colours following the
    // direction against what the cells showed; false when no row shows it.
    bool updateMarketWatchRow(const TickData& tick);
    // No quote is live any more (the session ended): the quotes shown keep
    // their texts, in grey, until the next quote of each.
    void showStale();

    // The texts of a column that may be the widest: of a number column the
    // longest (digits are of one width), of the Symbol column every one.
    QStringList widestTexts(int column) const;

signals:
    // A quote made the cell's text longer than any its column showed:
    // the column may need widening.
    void textLengthened(int row, int column);

private:
    enum Tone : quint8 { NoTone, UpTone, DownTone, SameTone };

    struct Row
    {
        QString symbol;
        int digits = 0;
        double bid = 0.0;
        double ask = 0.0;
        double askHigh = 0.0;
        double bidLow = 0.0;
        qint64 serverTime = 0;
        // What the price cells show, in units of the last digit.
        qint64 bidUnits = 0;
        qint64 askUnits = 0;
        qint64 highUnits = 0;
        qint64 lowUnits = 0;
        qint64 spread = 0;
        // The percent cells, in hundredths; until a quote, "0.00%".
        bool percentsShown = false;
        qint64 highPercent = 0;
        qint64 lowPercent = 0;
        std::array<Tone, MarketColumnCount> tones{};
        bool stale = false;
    };

    Row rowFromStore(const QString& symbol) const;
    QString text(const Row& row, int column) const;
    QVariant colour(const Row& row, int column) const;
    static qint64 units(double value, int digits);
    static qint64 percentHundredths(double value, double reference);
    int textLength(const Row& row, int column) const;
    void noteLength(int row, int column);
    void noteLengthsOf(int row);
    void forgetLongestRow(int removed);

    SymbolDataStorage* m_store;
    QStringList m_headers;
    QVector<Row> m_rows;
    // Symbol -> its row (the last, for a name shown twice). A row out
    // moves the rows after it: the lookup is made again when next asked,
    // not in the click that took the row out.
    mutable QHash<QString, int> m_rowOf;
    mutable bool m_rowOfStale = false;
    QTimeZone m_zone;
    std::array<int, MarketColumnCount> m_longest{}; // the longest text of each column, in characters
    std::array<int, MarketColumnCount> m_longestRow{};
};
