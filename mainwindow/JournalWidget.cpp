#include "JournalWidget.h"

#include "CellTextDelegate.h"
#include "JournalModel.h"
#include "Logger.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int CompactRowHeight = 12;
constexpr int TimeTextPadding = 24; // the cell's margins and the sort indicator's room

} // namespace

JournalWidget::JournalWidget(QWidget* parent)
    : JournalWidget(Logger::instance(), parent)
{
}

JournalWidget::JournalWidget(Logger* logger, QWidget* parent)
    : QWidget(parent)
    , m_model(new JournalModel(MaxRows, this))
    , m_table(new QTableView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    m_table->setObjectName(QStringLiteral("journalTable"));
    m_table->setModel(m_model);
    setUpTable();

    // Automatic connection: lines logged on other threads arrive queued.
    connect(logger, &Logger::logEntry, this, &JournalWidget::addEntry);
}

void JournalWidget::setUpTable()
{
    setHeaderTexts();
    m_table->verticalHeader()->setVisible(false);
    fitRowHeight();
    m_table->horizontalHeader()->setSectionResizeMode(JournalModel::MessageColumn, QHeaderView::Stretch);
    // Wide enough for a whole time text (the default width cut it off).
    const QString widestTime = QStringLiteral("0000.00.00 00:00:00.000");
    m_table->horizontalHeader()->resizeSection(JournalModel::TimeColumn,
                                               m_table->fontMetrics().horizontalAdvance(widestTime) + TimeTextPadding);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setItemDelegate(new CellTextDelegate(m_table));
}

// Compact rows, but never shorter than a line of the table's font: a 12-pixel
// row cut the descenders of the usual 9-point font ("g", "y").
void JournalWidget::fitRowHeight()
{
    const int height = qMax(CompactRowHeight, m_table->fontMetrics().height());
    m_table->verticalHeader()->setMinimumSectionSize(height);
    m_table->verticalHeader()->setDefaultSectionSize(height);
}

void JournalWidget::setHeaderTexts()
{
    m_model->setHeaderTexts({tr("Time"), tr("Source"), tr("Message")});
}

void JournalWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        setHeaderTexts();
        m_model->retranslate();
    } else if (event->type() == QEvent::FontChange) {
        fitRowHeight();
    }
    QWidget::changeEvent(event);
}

void JournalWidget::addItem(QDateTime time, QString server, QString message)
{
    m_model->addRow(time, server, message);
    m_table->scrollToBottom();
}

void JournalWidget::addEntry(QDateTime time, QString server, LogText message)
{
    m_model->addRow(time, server, message);
    m_table->scrollToBottom();
}
