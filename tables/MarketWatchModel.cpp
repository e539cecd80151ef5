/*
 * Keeps one row per watched symbol with its last quote, the quote's prices also rounded to integer
 * units at the row's digits, and a colour tone per column. updateMarketWatchRow compares a tick's
 * units with the row's to find which cells changed and how to tint them, then announces them as
 * one dataChanged range. Per-column longest text lengths and their rows are kept up to date as
 * rows come, change and go, so widestTexts can give a view one text to fit a column to. The
 * symbol-to-row hash is rebuilt lazily after a removal.
 */
#include "MarketWatchModel.h"

#include "PriceText.h"
#include "ServerTime.h"
#include "SymbolDataStorage.h"
#include "TableStyle.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Indexed only with digit counts passed through PriceText::clampDigits.
constexpr double tenTo[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
// Prices from here on are written in exponent form; their units are not compared.
constexpr qint64 compactUnits = std::numeric_limits<qint64>::max();

int decimalDigits(quint64 value)
{
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

// The length of a fixed-notation text of `units` with `digits` decimals.
int fixedLength(qint64 units, int digits)
{
    const quint64 magnitude = quint64(std::llabs(units));
    // The integer part has at least one digit, hence digits + 1; then one for the point and one
    // for a minus sign. Units 5 at 3 digits is "0.005": max(1, 4) + 1 = 5; units -123456 at 5
    // digits is "-1.23456": max(6, 6) + 1 + 1 = 8.
    return std::max(decimalDigits(magnitude), digits + 1) + (digits > 0 ? 1 : 0) + (units < 0 ? 1 : 0);
}

const QStringList defaultHeaders = {QStringLiteral("Symbol"), QStringLiteral("Bid"),  QStringLiteral("Ask"),
                                    QStringLiteral("Spread"), QStringLiteral("High"), QStringLiteral("Low"),
                                    QStringLiteral("Time"),   QStringLiteral("%H"),   QStringLiteral("%L")};

} // namespace

MarketWatchModel::MarketWatchModel(SymbolDataStorage* store, QObject* parent)
    : QAbstractTableModel(parent)
    , m_store(store)
    , m_headers(defaultHeaders)
{}

int MarketWatchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int MarketWatchModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : MarketColumnCount;
}

QVariant MarketWatchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= MarketColumnCount)
        return QVariant();
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(row, index.column());
    case Qt::ForegroundRole:
        return colour(row, index.column());
    default:
        return QVariant();
    }
}

QVariant MarketWatchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags MarketWatchModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

void MarketWatchModel::setHeaderLabels(const QStringList& labels)
{
    m_headers = labels;
    // Padded with empty labels so every column has a header text when fewer labels are given.
    while (m_headers.size() < MarketColumnCount)
        m_headers.append(QString());
    emit headerDataChanged(Qt::Horizontal, 0, MarketColumnCount - 1);
}

void MarketWatchModel::setTimeZone(const QTimeZone& zone)
{
    // An equal zone emits nothing; otherwise only the time column is re-read, since no other text
    // depends on the zone.
    if (zone == m_zone)
        return;
    m_zone = zone;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, TimeColumn), index(m_rows.size() - 1, TimeColumn), {Qt::DisplayRole});
}

void MarketWatchModel::setSymbols(const QStringList& symbols)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(symbols.size());
    m_rowOf.clear();
    m_rowOfStale = false;
    m_longest.fill(0);
    m_longestRow.fill(-1);
    for (const QString& symbol : symbols) {
        m_rowOf.insert(symbol, m_rows.size());
        m_rows.append(rowFromStore(symbol));
        noteLengthsOf(m_rows.size() - 1);
    }
    endResetModel();
}

void MarketWatchModel::noteLengthsOf(int row)
{
    for (int column = 0; column < MarketColumnCount; ++column) {
        const int length = textLength(m_rows.at(row), column);
        if (length > m_longest[column]) {
            m_longest[column] = length;
            m_longestRow[column] = row;
        }
    }
}

void MarketWatchModel::appendSymbol(const QString& symbol)
{
    const int row = m_rows.size();
    // The lengths before this row, to tell after the insert which columns it lengthened;
    // textLengthened is emitted only once views can see the row.
    const std::array<int, MarketColumnCount> longest = m_longest;
    beginInsertRows(QModelIndex(), row, row);
    // While the hash is stale, it is rebuilt whole on the next lookup, which takes in this row
    // too.
    if (!m_rowOfStale)
        m_rowOf.insert(symbol, row);
    m_rows.append(rowFromStore(symbol));
    noteLengthsOf(row);
    endInsertRows();
    for (int column = 0; column < MarketColumnCount; ++column) {
        if (m_longest[column] > longest[column])
            emit textLengthened(row, column);
    }
}

bool MarketWatchModel::removeFirstRowOf(const QString& symbol)
{
    int removed = -1;
    // Only the first matching row goes; a symbol listed twice keeps its later row.
    for (int row = 0; row < m_rows.size() && removed < 0; ++row) {
        if (m_rows.at(row).symbol == symbol)
            removed = row;
    }
    if (removed < 0)
        return false;
    beginRemoveRows(QModelIndex(), removed, removed);
    m_rows.remove(removed);
    // Rows after the removed one have moved up, so the hash is left for rowOf to rebuild rather
    // than patched here.
    m_rowOfStale = true;
    // Done before endRemoveRows, so a view reacting to the removal finds longest rows that still
    // exist.
    forgetLongestRow(removed);
    endRemoveRows();
    return true;
}

int MarketWatchModel::rowOf(const QString& symbol) const
{
    // This const method rebuilds m_rowOf on the first lookup after a removal; with a symbol in
    // several rows, the later insert replaces the earlier, so the last row wins.
    if (m_rowOfStale) {
        m_rowOf.clear();
        m_rowOf.reserve(m_rows.size());
        for (int row = 0; row < m_rows.size(); ++row)
            m_rowOf.insert(m_rows.at(row).symbol, row);
        m_rowOfStale = false;
    }
    return m_rowOf.value(symbol, -1);
}

// Columns never narrow as rows go (the fitted widths stay), but the row
// that gives a column's widest text must be a row still there.
void MarketWatchModel::forgetLongestRow(int removed)
{
    for (int column = 0; column < MarketColumnCount; ++column) {
        // Longest rows past the removed one shift up by one; if the removed row was the longest,
        // the column is rescanned, and it stays at 0 and -1 when no rows are left.
        if (m_longestRow[column] > removed) {
            --m_longestRow[column];
        } else if (m_longestRow[column] == removed) {
            m_longestRow[column] = -1;
            m_longest[column] = 0;
            for (int row = 0; row < m_rows.size(); ++row) {
                const int length = textLength(m_rows.at(row), column);
                if (length > m_longest[column]) {
                    m_longest[column] = length;
                    m_longestRow[column] = row;
                }
            }
        }
    }
}

// A fresh row shows the store's quote in the store's digits, uncoloured.
MarketWatchModel::Row MarketWatchModel::rowFromStore(const QString& symbol) const
{
    const TickData tick = m_store ? m_store->tick(symbol) : TickData();
    Row row;
    row.symbol = symbol;
    row.digits = PriceText::clampDigits(m_store ? m_store->digits(symbol) : 0);
    row.bid = tick.bid;
    row.ask = tick.ask;
    row.askHigh = tick.askHigh;
    row.bidLow = tick.bidLow;
    row.serverTime = tick.serverTime;
    // These unit values are what later ticks are compared against and what text lengths are
    // measured from.
    row.bidUnits = units(tick.bid, row.digits);
    row.askUnits = units(tick.ask, row.digits);
    row.highUnits = units(tick.askHigh, row.digits);
    row.lowUnits = units(tick.bidLow, row.digits);
    row.spread = PriceText::spreadPoints(tick.bid, tick.ask, row.digits);
    return row;
}

QString MarketWatchModel::symbolAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).symbol : QString();
}

QString MarketWatchModel::text(const Row& row, int column) const
{
    switch (column) {
    case SymbolColumn:
        return cellText(row.symbol);
    case BidColumn:
        return PriceText::price(row.bid, row.digits);
    case AskColumn:
        return PriceText::price(row.ask, row.digits);
    case SpreadColumn:
        return QString::number(row.spread);
    case HighColumn:
        return PriceText::price(row.askHigh, row.digits);
    case LowColumn:
        return PriceText::price(row.bidLow, row.digits);
    case TimeColumn:
        // A time below 1 shows as a zero clock rather than a formatted time.
        return row.serverTime < 1 ? QStringLiteral("00:00:00") : formatServerTime(row.serverTime, m_zone);
    case HighPercentColumn:
        // Until the row's first tick, both percent cells show a fixed 0.00% placeholder.
        return row.percentsShown ? PriceText::percentFrom(row.ask, row.askHigh) : QStringLiteral("0.00%");
    case LowPercentColumn:
        return row.percentsShown ? PriceText::percentFrom(row.bid, row.bidLow) : QStringLiteral("0.00%");
    default:
        return QString();
    }
}

// The one place that decides a quote is no longer live: grey over any
// direction, until the row's next quote.
QVariant MarketWatchModel::colour(const Row& row, int column) const
{
    if (row.stale && column != SymbolColumn)
        return QBrush(Qt::gray);
    // A row with no tone yet gives no brush, which leaves the view's own text colour.
    switch (row.tones[column]) {
    case UpTone:
        return QBrush(Qt::blue);
    case DownTone:
        return QBrush(Qt::red);
    case SameTone:
        return QBrush(Qt::black);
    default:
        return QVariant();
    }
}

qint64 MarketWatchModel::units(double value, int digits)
{
    // 1.23456 at 5 digits scales to 123456.0 and rounds to 123456; a scale that is not finite, or
    // a value at or above PriceText::CompactAbove, gives compactUnits instead.
    const double scaled = value * tenTo[PriceText::clampDigits(digits)];
    if (!std::isfinite(scaled) || std::abs(value) >= PriceText::CompactAbove)
        return compactUnits;
    return qRound64(scaled);
}

qint64 MarketWatchModel::percentHundredths(double value, double reference)
{
    // The change from reference to value relative to value, in hundredths of a percent: value
    // 1.1000 and reference 1.1100 give -0.909%, so -90.9, which rounds to -91. A value of 0 gives
    // 0.
    const double percent = value != 0.0 ? (value - reference) / value * 100.0 : 0.0;
    const double hundredths = percent * 100.0;
    if (!std::isfinite(hundredths) || std::abs(hundredths) > 1e15)
        return compactUnits;
    return qRound64(hundredths);
}

int MarketWatchModel::textLength(const Row& row, int column) const
{
    switch (column) {
    case SymbolColumn:
        return row.symbol.size();
    case BidColumn:
        // A compact price takes a fixed length rather than one measured from its units.
        return row.bidUnits == compactUnits ? 21 : fixedLength(row.bidUnits, row.digits);
    case AskColumn:
        return row.askUnits == compactUnits ? 21 : fixedLength(row.askUnits, row.digits);
    case SpreadColumn:
        return fixedLength(row.spread, 0);
    case HighColumn:
        return row.highUnits == compactUnits ? 21 : fixedLength(row.highUnits, row.digits);
    case LowColumn:
        return row.lowUnits == compactUnits ? 21 : fixedLength(row.lowUnits, row.digits);
    case TimeColumn:
        return 8;
    case HighPercentColumn:
        // The extra 1 is the percent sign after the two decimals.
        return row.highPercent == compactUnits ? 25 : fixedLength(row.highPercent, 2) + 1;
    case LowPercentColumn:
        return row.lowPercent == compactUnits ? 25 : fixedLength(row.lowPercent, 2) + 1;
    default:
        return 0;
    }
}

void MarketWatchModel::noteLength(int row, int column)
{
    const int length = textLength(m_rows.at(row), column);
    // Only a text longer than the column's longest so far is noted and announced.
    if (length <= m_longest[column])
        return;
    m_longest[column] = length;
    m_longestRow[column] = row;
    emit textLengthened(row, column);
}

QStringList MarketWatchModel::widestTexts(int column) const
{
    QStringList texts;
    // Symbols are not measured by length, so every symbol text is returned; each other column
    // returns only its longest row's text, or nothing while no row is noted.
    if (column == SymbolColumn) {
        texts.reserve(m_rows.size());
        for (const Row& row : m_rows)
            texts.append(text(row, column));
    } else if (m_longestRow[column] >= 0 && m_longestRow[column] < m_rows.size()) {
        texts.append(text(m_rows.at(m_longestRow[column]), column));
    }
    return texts;
}

bool MarketWatchModel::updateMarketWatchRow(const TickData& tick)
{
    // A tick without a symbol or with a zero timestamp is refused, as is a symbol with no row.
    if (tick.symbol.isEmpty() || tick.timestamp == 0)
        return false;
    const int rowIndex = rowOf(tick.symbol);
    if (rowIndex < 0)
        return false;
    Row& row = m_rows[rowIndex];
    const int digits = PriceText::clampDigits(tick.digits);
    // One bit per column to repaint, set through mark(); tone() sets a column's bit only when its
    // tone changes.
    quint16 changed = 0;
    auto mark = [&changed](int column) { changed |= quint16(1u << column); };
    auto tone = [&row, &mark](int column, Tone tone) {
        if (row.tones[column] != tone) {
            row.tones[column] = tone;
            mark(column);
        }
    };
    if (row.stale) {
        row.stale = false;
        // Leaving the stale state repaints the grey cells whatever the tick brings.
        changed = quint16((1u << MarketColumnCount) - 2); // every cell but the symbol's
    }
    // New digits change every price text even when the prices are equal, so this forces the price
    // columns below to be marked.
    const bool digitsChanged = digits != row.digits;
    row.digits = digits;

    // Bid, ask and spread change together: a new bid or ask text colours all
    // three by their direction against what they showed (an unchanged one
    // reads as level); a quote the row shows already changes nothing.
    const qint64 bidUnits = units(tick.bid, digits);
    const qint64 askUnits = units(tick.ask, digits);
    if (digitsChanged || bidUnits != row.bidUnits || askUnits != row.askUnits) {
        // The direction is judged against the price as shown, not as last received: at 5 digits, a
        // row showing 1.23450 and a tick of 1.23456 give units 123456 against 123450, and an Up
        // tint.
        const double bidShown = double(row.bidUnits) / tenTo[digits];
        const double askShown = double(row.askUnits) / tenTo[digits];
        tone(BidColumn, tick.bid > bidShown ? UpTone : tick.bid < bidShown ? DownTone : SameTone);
        tone(AskColumn, tick.ask > askShown ? UpTone : tick.ask < askShown ? DownTone : SameTone);
        mark(BidColumn);
        mark(AskColumn);
        row.bid = tick.bid;
        row.ask = tick.ask;
        row.bidUnits = bidUnits;
        row.askUnits = askUnits;
        const qint64 spread = PriceText::spreadPoints(tick.bid, tick.ask, digits);
        tone(SpreadColumn, spread > row.spread ? UpTone : spread < row.spread ? DownTone : SameTone);
        if (spread != row.spread)
            mark(SpreadColumn);
        row.spread = spread;
    }
    // The high is always toned Up and the low Down; tone() marks them only the first time, and
    // after that a change of units does.
    tone(HighColumn, UpTone);
    const qint64 highUnits = units(tick.askHigh, digits);
    if (digitsChanged || highUnits != row.highUnits)
        mark(HighColumn);
    row.askHigh = tick.askHigh;
    row.highUnits = highUnits;
    tone(LowColumn, DownTone);
    const qint64 lowUnits = units(tick.bidLow, digits);
    if (digitsChanged || lowUnits != row.lowUnits)
        mark(LowColumn);
    row.bidLow = tick.bidLow;
    row.lowUnits = lowUnits;
    if (tick.serverTime != row.serverTime)
        mark(TimeColumn);
    row.serverTime = tick.serverTime;

    const qint64 highPercent = percentHundredths(tick.ask, tick.askHigh);
    const qint64 lowPercent = percentHundredths(tick.bid, tick.bidLow);
    // The first tick always marks both percent cells, replacing the 0.00% placeholder.
    if (!row.percentsShown || highPercent != row.highPercent)
        mark(HighPercentColumn);
    if (!row.percentsShown || lowPercent != row.lowPercent)
        mark(LowPercentColumn);
    row.percentsShown = true;
    row.highPercent = highPercent;
    row.lowPercent = lowPercent;

    if (changed == 0)
        return true;
    // changed is non-zero here, so both scans stop at a set bit; the span between them may take in
    // unchanged columns, but noteLength runs only for the marked ones.
    int first = BidColumn;
    while (!(changed & (1u << first)))
        ++first;
    int last = MarketColumnCount - 1;
    while (!(changed & (1u << last)))
        --last;
    for (int column = first; column <= last; ++column) {
        if (changed & (1u << column))
            noteLength(rowIndex, column);
    }
    // One notice per tick covers the row's changed span, for text and colour together.
    emit dataChanged(index(rowIndex, first), index(rowIndex, last), {Qt::DisplayRole, Qt::ForegroundRole});
    return true;
}

void MarketWatchModel::showStale()
{
    bool any = false;
    for (Row& row : m_rows) {
        // any is set only when some row was not yet stale, so a repeated call emits nothing, and
        // with no rows no index of row -1 is built.
        any = any || !row.stale;
        row.stale = true;
    }
    // Only colours change, so views hear of the foreground role alone, from the bid column on.
    if (any)
        emit dataChanged(index(0, BidColumn), index(m_rows.size() - 1, MarketColumnCount - 1), {Qt::ForegroundRole});
}
