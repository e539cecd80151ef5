/*
 * Holds a loaded trade history as typed cells (text, translatable word, number, price, amount,
 * time) and formats each cell's text only when a view reads it. A load runs beginLoad, then addRow
 * and the setters for each row, then endLoad; the model reset stays open in between, so views see
 * every row at once. endLoad adds a totals row after the data rows, with content only in column 0.
 * While loading, each column records the rows whose texts may be widest, and widestTexts offers
 * those together with the column's stored texts.
 */
#include "HistoryTableModel.h"

#include "PriceText.h"
#include "TableWords.h"
#include "TableStyle.h"

#include <QBrush>
#include <QIcon>
#include <cmath>

namespace {

// Row backgrounds chosen by colorHistoryRow: the first for "TP", the second for "SL" and "SO".
const QColor takeProfitTint(173, 216, 230);
const QColor stopLossTint(255, 182, 193);

// Made once: loading an icon per row costs more than the rest of the row.
struct HistoryIcons
{
    QIcon buy{QStringLiteral(":/icon/buy.png")};
    QIcon sell{QStringLiteral(":/icon/sell.png")};
    QIcon pending{QStringLiteral(":/icon/pending_order.png")};

    static const HistoryIcons& shared()
    {
        static const HistoryIcons icons;
        return icons;
    }
};

int integerDigits(double magnitude)
{
    // Counts the digits before the decimal point; anything below 10, zero and fractions included,
    // has one. For 999.7, floor(log10) is 2, giving 3.
    return magnitude < 10.0 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
}

// The length of a number's text, found without writing it.
int fixedLength(double value, int decimals)
{
    if (std::abs(value) >= PriceText::CompactAbove)
        return 22; // "-d.dddddddddddddde+ddd" at most
    // Adding half a unit of the last decimal counts a digit that rounding adds: 9.996 with 2
    // decimals becomes 10.001, so 2 + 3 gives 5, the length of "10.00".
    const double rounded = std::abs(value) + 0.5 * std::pow(10.0, -decimals);
    return integerDigits(rounded) + (decimals > 0 ? decimals + 1 : 0) + (value < 0.0 ? 1 : 0);
}

} // namespace

HistoryTableModel::HistoryTableModel(const QStringList& headers, QObject* parent)
    : QAbstractTableModel(parent)
    , m_headers(headers)
{}

int HistoryTableModel::rowCount(const QModelIndex& parent) const
{
    // Adds one row for the totals once endLoad has run.
    return parent.isValid() ? 0 : m_rowLooks.size() + (m_hasTotals ? 1 : 0);
}

int HistoryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    // Rows past the data rows belong to the totals row.
    if (row >= m_rowLooks.size()) {
        if (column != 0)
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_totals;
        case Qt::FontRole:
            return m_totalsFont;
        case TotalsRole:
            return true;
        case TableWords::SourceRole:
            return m_englishTotals;
        default:
            return QVariant();
        }
    }
    const Cell& shown = cell(row, column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A cell never set has no data at all, so column fitting passes over it.
        return shown.kind == Kind::None ? QVariant() : QVariant(cellText(shown));
    case Qt::DecorationRole:
        if (column != 0)
            return QVariant();
        switch (m_rowLooks.at(row).icon) {
        case Icon::Buy:
            return HistoryIcons::shared().buy;
        case Icon::Sell:
            return HistoryIcons::shared().sell;
        case Icon::Pending:
            return HistoryIcons::shared().pending;
        case Icon::None:
            break;
        }
        return QVariant();
    case Qt::BackgroundRole:
        return background(row, shown);
    case TableWords::SourceRole:
        // Only Word cells expose the English text they were given.
        return shown.kind == Kind::Word ? QVariant(shown.text) : QVariant();
    default:
        return QVariant();
    }
}

QVariant HistoryTableModel::background(int row, const Cell& shown) const
{
    // Unset cells stay untinted, even in a tinted row.
    if (shown.kind == Kind::None)
        return QVariant();
    switch (m_rowLooks.at(row).tint) {
    case Tint::TakeProfit:
        return QBrush(takeProfitTint);
    case Tint::StopLoss:
        return QBrush(stopLossTint);
    case Tint::None:
        break;
    }
    return QVariant();
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags HistoryTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void HistoryTableModel::setHeaderLabels(const QStringList& headers)
{
    if (headers.size() != m_headers.size())
        return; // the columns are fixed; a list of another length is a mistake
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, m_headers.size() - 1);
}

void HistoryTableModel::setTotalsFont(const QFont& font)
{
    // Emits no change notice; the font takes effect when the totals cell's data is next read.
    m_totalsFont = font;
}

void HistoryTableModel::beginLoad(int rows, const QTimeZone& zone)
{
    // The reset opened here closes only in endLoad, which must follow.
    beginResetModel();
    m_cells.clear();
    m_rowLooks.clear();
    m_cells.reserve(rows * m_headers.size());
    m_rowLooks.reserve(rows);
    // One empty record per column, ready for noteLength and noteTime.
    m_longest.fill(Longest(), m_headers.size());
    m_hasTotals = false;
    m_hasIcons = false;
    m_times = ServerTimeText(zone);
}

int HistoryTableModel::addRow()
{
    // Appends one row of default cells and returns its index for the setters.
    m_cells.resize(m_cells.size() + m_headers.size());
    m_rowLooks.append(RowLook());
    return m_rowLooks.size() - 1;
}

void HistoryTableModel::setText(int row, int column, const QString& text)
{
    Cell& target = cell(row, column);
    target.kind = Kind::Text;
    target.text = ::cellText(text);
}

void HistoryTableModel::setWord(int row, int column, const QString& english)
{
    Cell& target = cell(row, column);
    target.kind = Kind::Word;
    target.text = ::cellText(english);
}

void HistoryTableModel::setNumber(int row, int column, qint64 value)
{
    setValue(row, column, Kind::Number, double(value), 0);
}

void HistoryTableModel::setPrice(int row, int column, double value, int digits)
{
    setValue(row, column, Kind::Price, value, PriceText::clampDigits(digits));
}

void HistoryTableModel::setPriceOrEmpty(int row, int column, double value, int digits)
{
    setValue(row, column, Kind::PriceOrEmpty, value, PriceText::clampDigits(digits));
}

void HistoryTableModel::setAmount(int row, int column, double value)
{
    setValue(row, column, Kind::Amount, value, 2);
}

void HistoryTableModel::setTime(int row, int column, qint64 seconds)
{
    setValue(row, column, Kind::Time, double(seconds), 0);
}

void HistoryTableModel::setValue(int row, int column, Kind kind, double value, int digits)
{
    Cell& target = cell(row, column);
    target.kind = kind;
    target.value = value;
    target.digits = quint8(digits);
    // Numeric kinds keep only the value; cellText formats it when it is read.
    target.text.clear();
    // A time cell is tracked by its earliest and latest values rather than by a length.
    if (kind == Kind::Time)
        noteTime(row, column, value);
    else
        noteLength(row, column, target);
}

void HistoryTableModel::noteLength(int row, int column, const Cell& noted)
{
    int length = 0;
    // For -1234 this gives 4 digits plus 1 for the sign, 5.
    if (noted.kind == Kind::Number)
        length = integerDigits(std::abs(noted.value)) + (noted.value < 0.0 ? 1 : 0);
    else if (!(noted.kind == Kind::PriceOrEmpty && noted.value == 0.0))
        length = fixedLength(noted.value, noted.digits);
    Longest& longest = m_longest[column];
    // The strict comparison keeps the first row of a tied length.
    if (length > longest.length) {
        longest.length = length;
        longest.row = row;
    }
}

void HistoryTableModel::noteTime(int row, int column, double seconds)
{
    Longest& longest = m_longest[column];
    // A negative index means no row has been recorded yet; otherwise the new value is compared
    // with the value of the recorded row.
    if (longest.earliest < 0 || seconds < cell(longest.earliest, column).value)
        longest.earliest = row;
    if (longest.latest < 0 || seconds > cell(longest.latest, column).value)
        longest.latest = row;
}

void HistoryTableModel::setIcon(int row, Icon icon)
{
    m_rowLooks[row].icon = icon;
    if (icon != Icon::None)
        m_hasIcons = true;
}

void HistoryTableModel::setTint(int row, Tint tint)
{
    m_rowLooks[row].tint = tint;
}

void HistoryTableModel::colorHistoryRow(int row, const QString& comment)
{
    // Only the exact trimmed comments match; any other comment clears the row's tint.
    const QString text = comment.trimmed();
    if (text == QLatin1String("TP"))
        setTint(row, Tint::TakeProfit);
    else if (text == QLatin1String("SL") || text == QLatin1String("SO"))
        setTint(row, Tint::StopLoss);
    else
        setTint(row, Tint::None);
}

void HistoryTableModel::endLoad(const QString& totalsText, const QString& englishTotals)
{
    m_totals = ::cellText(totalsText);
    m_englishTotals = ::cellText(englishTotals);
    m_hasTotals = true;
    endResetModel();
}

void HistoryTableModel::retranslate(const QString& totalsText, const QString& englishTotals)
{
    // The totals change only if a totals row exists, but every cell is announced afterwards, so
    // views read Word cells and the totals again.
    if (m_hasTotals) {
        m_totals = ::cellText(totalsText);
        m_englishTotals = ::cellText(englishTotals);
    }
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

void HistoryTableModel::clear()
{
    beginResetModel();
    m_cells.clear();
    m_rowLooks.clear();
    m_longest.clear();
    m_totals.clear();
    m_englishTotals.clear();
    m_hasTotals = false;
    m_hasIcons = false;
    endResetModel();
}

QString HistoryTableModel::cellText(const Cell& shown) const
{
    switch (shown.kind) {
    case Kind::Text:
        return shown.text;
    case Kind::Word:
        return TableWords::shown(shown.text);
    case Kind::Number:
        return QString::number(qint64(shown.value));
    case Kind::PriceOrEmpty:
        // A zero shows as an empty string rather than as a price.
        if (shown.value == 0.0)
            return QString();
        return PriceText::price(shown.value, shown.digits);
    case Kind::Price:
        return PriceText::price(shown.value, shown.digits);
    case Kind::Amount:
        return PriceText::amount(shown.value);
    case Kind::Time:
        // Uses the time zone set by the last beginLoad.
        return m_times.dateTime(qint64(shown.value));
    case Kind::None:
        break;
    }
    return QString();
}

QStringList HistoryTableModel::widestTexts(int column) const
{
    QStringList texts;
    const int columns = m_headers.size();
    // Text and Word cells have no recorded length, so every non-empty one is offered.
    for (int row = 0; row < m_rowLooks.size(); ++row) {
        const Cell& text = m_cells.at(row * columns + column);
        if (text.kind == Kind::Text && !text.text.isEmpty())
            texts << text.text;
        else if (text.kind == Kind::Word && !text.text.isEmpty())
            texts << TableWords::shown(text.text);
    }
    // After clear, m_longest is empty, so there are no recorded rows to add.
    if (column < m_longest.size()) {
        const Longest& longest = m_longest.at(column);
        for (int row : {longest.row, longest.earliest, longest.latest}) {
            if (row >= 0)
                texts << cellText(cell(row, column));
        }
    }
    return texts;
}
