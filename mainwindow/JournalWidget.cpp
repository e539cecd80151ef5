#include "JournalWidget.h"

#include "FooterItem.h"
#include "Logger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int rowHeight = 12;
constexpr int TimeTextPadding = 24; // the cell's margins and the sort indicator's room

const QString& timeFormat()
{
    static const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz");
    return format;
}

// The sources the program logs under. A source is shown translated and kept
// in English under SourceRole; the log file and the message stay English.
const char* const sourceWords[] = {
    QT_TRANSLATE_NOOP("JournalWidget", "Terminal"),       QT_TRANSLATE_NOOP("JournalWidget", "Network"),
    QT_TRANSLATE_NOOP("JournalWidget", "Trade Info"),     QT_TRANSLATE_NOOP("JournalWidget", "History Request"),
    QT_TRANSLATE_NOOP("JournalWidget", "Order Request"),  QT_TRANSLATE_NOOP("JournalWidget", "Report Request"),
    QT_TRANSLATE_NOOP("JournalWidget", "Replication"),    QT_TRANSLATE_NOOP("JournalWidget", "Script"),
    QT_TRANSLATE_NOOP("JournalWidget", "ScriptError"),    QT_TRANSLATE_NOOP("JournalWidget", "Buy Order"),
    QT_TRANSLATE_NOOP("JournalWidget", "Sell Order"),     QT_TRANSLATE_NOOP("JournalWidget", "Buy Order Attempt"),
    QT_TRANSLATE_NOOP("JournalWidget", "Sell Order Attempt"),
};

constexpr int SourceRole = Qt::UserRole + 1;

QString shownSource(const QString& source)
{
    Q_UNUSED(sourceWords);
    return QCoreApplication::translate("JournalWidget", source.toUtf8().constData());
}

FooterItem* readOnlyItem(const QString& text)
{
    auto* item = new FooterItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

JournalWidget::JournalWidget(QWidget* parent)
    : JournalWidget(Logger::instance(), parent)
{
}

JournalWidget::JournalWidget(Logger* logger, QWidget* parent)
    : QWidget(parent)
    , m_table(new QTableWidget(0, 3, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    setUpTable();

    // Automatic connection: lines logged on other threads arrive queued.
    connect(logger, &Logger::logMessage, this, &JournalWidget::addItem);
}

void JournalWidget::setUpTable()
{
    setHeaderTexts();
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setMinimumSectionSize(rowHeight);
    m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Wide enough for a whole time text (the default width cut it off).
    const QString widestTime = QStringLiteral("0000.00.00 00:00:00.000");
    m_table->horizontalHeader()->resizeSection(0, m_table->fontMetrics().horizontalAdvance(widestTime) + TimeTextPadding);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
}

void JournalWidget::setHeaderTexts()
{
    m_table->setHorizontalHeaderLabels({tr("Time"), tr("Source"), tr("Message")});
}

void JournalWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        setHeaderTexts();
        retranslateSources();
    }
    QWidget::changeEvent(event);
}

void JournalWidget::retranslateSources()
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (QTableWidgetItem* source = m_table->item(row, 1))
            source->setText(shownSource(source->data(SourceRole).toString()));
    }
}

void JournalWidget::addItem(QDateTime time, QString server, QString message)
{
    const QString timeText = time.toString(timeFormat());
    // The table is kept in time order by inserting at the right place, so a
    // flood of lines never re-sorts the whole table.
    const int row = rowForTimeText(timeText);
    m_table->insertRow(row);

    FooterItem* timeItem = readOnlyItem(timeText);
    timeItem->setData(Qt::UserRole, time);
    m_table->setItem(row, 0, timeItem);
    FooterItem* sourceItem = readOnlyItem(shownSource(server));
    sourceItem->setData(SourceRole, server);
    m_table->setItem(row, 1, sourceItem);
    m_table->setItem(row, 2, readOnlyItem(message));

    dropOldestRows();
    m_table->scrollToBottom();
}

// The row after every row whose time text is not later than `timeText`, so
// that lines of the same millisecond keep their arrival order. Almost always
// the end of the table; a clock set back lands among the earlier rows.
int JournalWidget::rowForTimeText(const QString& timeText) const
{
    int low = 0;
    int high = m_table->rowCount();
    if (high == 0 || m_table->item(high - 1, 0)->text() <= timeText)
        return high;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (m_table->item(middle, 0)->text() <= timeText)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void JournalWidget::dropOldestRows()
{
    const int excess = m_table->rowCount() - MaxRows;
    if (excess > 0)
        m_table->model()->removeRows(0, excess);
}
