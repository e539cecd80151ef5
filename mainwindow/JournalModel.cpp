/*
 * Holds the journal lines as a table model, ordered by local clock time and capped at a fixed
 * number of rows. addRow derives an order key, finds the row's slot by binary search (usually the
 * end), inserts the row and then trims the oldest rows from the front. Messages are stored as
 * exact-size UTF-8 bytes. Text with unpaired surrogates is stored as raw UTF-16 bytes with a flag
 * instead, and data() decodes either form back.
 */
#include "JournalModel.h"

#include <algorithm>

namespace {

constexpr qint64 MsecsPerDay = 86400000;

const QString& timeFormat()
{
    static const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz");
    return format;
}

} // namespace

JournalModel::JournalModel(int maxRows, QObject* parent)
    : QAbstractTableModel(parent)
    , m_maxRows(maxRows)
{
}

QString JournalModel::timeText(const QDateTime& time) { return time.toString(timeFormat()); }

// Ordered as the shown time texts are, local clock and all.
qint64 JournalModel::orderKeyOf(const QDateTime& time)
{
    // Ignores the zone offset. Because a time of day is always under MsecsPerDay, a later day
    // always sorts higher. For example, day 2 at 00:00:01.000 gives 2*86400000+1000 = 172801000.
    return time.date().toJulianDay() * MsecsPerDay + time.time().msecsSinceStartOfDay();
}

void JournalModel::addRow(const QDateTime& time, const QString& source, const QString& message)
{
    const qint64 key = orderKeyOf(time);
    const int row = rowForKey(key);
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, makeRow(time, key, source, message));
    endInsertRows();
    // The row is inserted before trimming. When the model is full and the new row lands at index
    // 0, that row is dropped again at once.
    dropOldestRows();
}

JournalModel::Row JournalModel::makeRow(const QDateTime& time, qint64 key, const QString& source,
                                       const QString& message)
{
    Row row {time, key, source, {}, false};
    // Unpaired surrogates would not survive the trip through UTF-8, so such text keeps its UTF-16
    // units unchanged.
    if (QStringView(message).isValidUtf16()) {
        // toUtf8() leaves room for three bytes a character: the row keeps
        // an exact copy, the wide buffer is freed at once.
        const QByteArray encoded = message.toUtf8();
        row.message = QByteArray(encoded.constData(), encoded.size());
    } else {
        row.message = QByteArray(reinterpret_cast<const char*>(message.utf16()), message.size() * int(sizeof(QChar)));
        row.utf16 = true;
    }
    return row;
}

QString JournalModel::messageText(const Row& row)
{
    if (!row.utf16)
        return QString::fromUtf8(row.message);
    // The byte count is halved back to a QChar count.
    return QString(reinterpret_cast<const QChar*>(row.message.constData()), row.message.size() / int(sizeof(QChar)));
}

// Almost always the end; a clock set back lands among the earlier rows.
int JournalModel::rowForKey(qint64 key) const
{
    if (m_rows.empty() || m_rows.back().orderKey <= key)
        return int(m_rows.size());
    // upper_bound places an equal key after the existing rows, so lines with the same time keep
    // their arrival order.
    const auto after = std::upper_bound(m_rows.begin(), m_rows.end(), key,
                                        [](qint64 value, const Row& row) { return value < row.orderKey; });
    return int(after - m_rows.begin());
}

void JournalModel::dropOldestRows()
{
    // For example, with 10000 allowed and 10001 held, only row 0 goes.
    const int excess = int(m_rows.size()) - m_maxRows;
    if (excess <= 0)
        return;
    beginRemoveRows(QModelIndex(), 0, excess - 1);
    m_rows.erase(m_rows.begin(), m_rows.begin() + excess);
    endRemoveRows();
}

void JournalModel::setHeaderTexts(const QStringList& texts)
{
    m_headerTexts = texts;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int JournalModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int JournalModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant JournalModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    // Gives the QDateTime itself rather than its text.
    if (role == Qt::UserRole && index.column() == TimeColumn)
        return row.time;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case TimeColumn:
        return timeText(row.time);
    case SourceColumn:
        return row.source;
    case MessageColumn:
        return messageText(row);
    default:
        return {};
    }
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headerTexts.size())
        return m_headerTexts.at(section);
    // Sections without a text, and other roles, get the base class's default.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags JournalModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
