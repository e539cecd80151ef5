/*
 * Keeps the journal's rows in a deque sorted by a wall-clock key. Each message is inserted where
 * its time belongs, and rows are trimmed from the front once the cap is passed, so every insert
 * and every drop announces one row range to views. Texts are built only in data(): the time
 * through a fixed format, the source and message translated at the moment of asking. That is why
 * retranslate() only has to re-announce two columns.
 */
#include "JournalModel.h"

#include "ShownText.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr qint64 MsecsPerDay = 86400000;

const QString& timeFormat()
{
    // Built once, on first use, and shared by every later call.
    static const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz");
    return format;
}

} // namespace

JournalModel::JournalModel(int maxRows, QObject* parent)
    : QAbstractTableModel(parent)
    , m_maxRows(maxRows)
{}

QString JournalModel::timeText(const QDateTime& time)
{
    return time.toString(timeFormat());
}

// Ordered as the shown time texts are, local clock and all.
qint64 JournalModel::orderKeyOf(const QDateTime& time)
{
    // Julian day times a day's milliseconds, plus the milliseconds since midnight, both from the
    // date and time the value shows; a time of 00:00:01.500 on day d gives d × 86400000 + 1500.
    return time.date().toJulianDay() * MsecsPerDay + time.time().msecsSinceStartOfDay();
}

void JournalModel::addRow(const QDateTime& time, const QString& source, const QString& message)
{
    addRow(time, source, LogText::plain(message));
}

void JournalModel::addRow(const QDateTime& time, const QString& source, const LogText& message)
{
    const qint64 key = orderKeyOf(time);
    const int row = rowForKey(key);
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, Row{time, key, source, message.packed()});
    endInsertRows();
    // The trim follows the insert, so a row set back far enough to land at row 0 of a full journal
    // is the row dropped.
    dropOldestRows();
}

QString JournalModel::messageText(const Row& row)
{
    const LogText message = LogText::unpacked(row.message);
    // Only a message with a source() is capped to ShownText::MaxLineChars; one without is shown
    // whole.
    if (!message.source())
        return message.translated();
    return ShownText::capped(message.translated(), ShownText::MaxLineChars);
}

// Almost always the end; a clock set back lands among the earlier rows.
int JournalModel::rowForKey(qint64 key) const
{
    // A key equal to the last row's also goes to the end, so messages of one millisecond keep
    // their arrival order without a search.
    if (m_rows.empty() || m_rows.back().orderKey <= key)
        return int(m_rows.size());
    // upper_bound gives the first row with a greater key, so the new row goes after every equal
    // key.
    const auto after = std::upper_bound(m_rows.begin(), m_rows.end(), key,
                                        [](qint64 value, const Row& row) { return value < row.orderKey; });
    return int(after - m_rows.begin());
}

void JournalModel::dropOldestRows()
{
    // Usually 1 once the journal is full; 0 or less leaves the rows as they are.
    const int excess = int(m_rows.size()) - m_maxRows;
    if (excess <= 0)
        return;
    // Rows 0 to excess-1 are the oldest because the deque is kept in key order.
    beginRemoveRows(QModelIndex(), 0, excess - 1);
    m_rows.erase(m_rows.begin(), m_rows.begin() + excess);
    endRemoveRows();
}

void JournalModel::setHeaderTexts(const QStringList& texts)
{
    m_headerTexts = texts;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// The sources the program logs under, for the catalogues.
static const char* const sourceWords[] = {
    QT_TRANSLATE_NOOP("JournalWidget", "Terminal"),           QT_TRANSLATE_NOOP("JournalWidget", "Network"),
    QT_TRANSLATE_NOOP("JournalWidget", "Trade Info"),         QT_TRANSLATE_NOOP("JournalWidget", "History Request"),
    QT_TRANSLATE_NOOP("JournalWidget", "Order Request"),      QT_TRANSLATE_NOOP("JournalWidget", "Report Request"),
    QT_TRANSLATE_NOOP("JournalWidget", "Replication"),        QT_TRANSLATE_NOOP("JournalWidget", "Script"),
    QT_TRANSLATE_NOOP("JournalWidget", "ScriptError"),        QT_TRANSLATE_NOOP("JournalWidget", "Buy Order"),
    QT_TRANSLATE_NOOP("JournalWidget", "Sell Order"),         QT_TRANSLATE_NOOP("JournalWidget", "Buy Order Attempt"),
    QT_TRANSLATE_NOOP("JournalWidget", "Sell Order Attempt"),
};

QString JournalModel::sourceText(const QString& source)
{
    // Looks the stored English up in the same JournalWidget context that sourceWords registers; a
    // source with no translation comes back unchanged.
    return QCoreApplication::translate("JournalWidget", source.toUtf8().constData());
}

QStringList JournalModel::knownSourceTexts()
{
    QStringList texts;
    for (const char* word : sourceWords)
        texts << QCoreApplication::translate("JournalWidget", word);
    return texts;
}

void JournalModel::retranslate()
{
    // The time column is left out because its format does not depend on the language; the guard
    // keeps an empty model from building index(-1).
    if (!m_rows.empty())
        emit dataChanged(index(0, SourceColumn), index(rowCount() - 1, MessageColumn), {Qt::DisplayRole});
}

int JournalModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JournalModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    // Qt::UserRole on the time column gives the stored QDateTime itself rather than its text.
    if (role == Qt::UserRole && index.column() == TimeColumn)
        return row.time;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case TimeColumn:
        return timeText(row.time);
    case SourceColumn:
        // Shown in the language installed; the log file keeps the English.
        return sourceText(row.source);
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
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags JournalModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
