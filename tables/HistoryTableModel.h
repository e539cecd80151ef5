#pragma once

#include "ServerTimeText.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

// The rows of one trade-history table and its totals row. A row is kept as
// the values the server sent (numbers, times, texts); a cell's text is
// written only when a view asks for it, so a reply of ten thousand rows
// costs no text formatting beyond the rows on screen. A cell never set has
// no data at all, as a table cell without an item.
class HistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Icon : quint8 { None, Buy, Sell, Pending };
    enum class Tint : quint8 { None, TakeProfit, StopLoss };
    // Data role that marks the totals row's cell (holding true).
    static constexpr int TotalsRole = Qt::UserRole + 100;

    explicit HistoryTableModel(const QStringList& headers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setHeaderLabels(const QStringList& headers);
    void setTotalsFont(const QFont& font);

    // A load: beginLoad, the rows one by one, endLoad with the totals row.
    // Views hear of it once, as a reset, at endLoad.
    void beginLoad(int rows, const QTimeZone& zone);
    int addRow();
    void setText(int row, int column, const QString& text);
    // An English word of the program or the server (a side, a type, a
    // state), shown in the language installed when the view asks.
    void setWord(int row, int column, const QString& english);
    void setNumber(int row, int column, qint64 value);
    // Fixed notation with the price digits.
    void setPrice(int row, int column, double value, int digits);
    // As setPrice; a value of 0 shows as an empty text.
    void setPriceOrEmpty(int row, int column, double value, int digits);
    // Money and lots, two decimals.
    void setAmount(int row, int column, double value);
    void setTime(int row, int column, qint64 seconds);
    void setIcon(int row, Icon icon);
    void setTint(int row, Tint tint);
    // Tints a deal's row by the comment it closed with: blue for a take
    // profit ("TP"), pink for a stop loss or stop out ("SL", "SO").
    void colorHistoryRow(int row, const QString& comment);
    // The totals row as shown and in English (as the statement writes it).
    void endLoad(const QString& totalsText, const QString& englishTotals);
    // Another language: the totals row's texts anew, the words as views ask.
    void retranslate(const QString& totalsText, const QString& englishTotals);

    // No rows at all, not even a totals row.
    void clear();

    // The data rows, the totals row not counted.
    int dataRows() const { return m_rowLooks.size(); }
    bool hasIcons() const { return m_hasIcons; }
    // The texts of a column that may be the widest: every plain text, and
    // the longest of its numbers and times (whose digits are of one width).
    QStringList widestTexts(int column) const;

private:
    enum class Kind : quint8 { None, Text, Word, Number, Price, PriceOrEmpty, Amount, Time };
    struct Cell
    {
        Kind kind = Kind::None;
        quint8 digits = 0;
        double value = 0.0;
        QString text;
    };
    struct RowLook
    {
        Icon icon = Icon::None;
        Tint tint = Tint::None;
    };
    // The cell of a column whose text is the longest among its numbers.
    struct Longest
    {
        int row = -1;
        int length = -1;
        int earliest = -1; // the row of the earliest time
        int latest = -1;   // the row of the latest time
    };

    Cell& cell(int row, int column) { return m_cells[row * m_headers.size() + column]; }
    const Cell& cell(int row, int column) const { return m_cells[row * m_headers.size() + column]; }
    void setValue(int row, int column, Kind kind, double value, int digits);
    void noteLength(int row, int column, const Cell& cell);
    void noteTime(int row, int column, double seconds);
    QString cellText(const Cell& cell) const;
    QVariant background(int row, const Cell& cell) const;

    QStringList m_headers;
    QVector<Cell> m_cells; // row by row, a row of columnCount cells
    QVector<RowLook> m_rowLooks;
    QVector<Longest> m_longest; // per column
    QString m_totals;
    QString m_englishTotals;
    bool m_hasTotals = false;
    bool m_hasIcons = false;
    QFont m_totalsFont;
    ServerTimeText m_times{QTimeZone()};
};
