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
constexpr int TimeTextPadding = 24;   // the cell's margins and the sort indicator's room
constexpr int SourceTextPadding = 16; // the cell's margins
constexpr int MaxFittedSources = 256;

} // namespace

JournalWidget::JournalWidget(QWidget* parent)
    : JournalWidget(Logger::instance(), parent)
{}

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
    fitSourceColumn();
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

// Every source the program logs under fits whole ("Sell Order Attempt"
// was cut to "Order ..."); a source from elsewhere widens it when it comes.
void JournalWidget::fitSourceColumn()
{
    m_fittedSources.clear();
    QHeaderView* header = m_table->horizontalHeader();
    const QFontMetrics metrics = m_table->fontMetrics();
    int widest = metrics.horizontalAdvance(m_model->headerData(JournalModel::SourceColumn, Qt::Horizontal).toString());
    for (const QString& source : JournalModel::knownSourceTexts())
        widest = qMax(widest, metrics.horizontalAdvance(source));
    header->resizeSection(JournalModel::SourceColumn, widest + SourceTextPadding);
}

void JournalWidget::fitSource(const QString& source)
{
    if (m_fittedSources.contains(source))
        return;
    // Sources are a few log titles; a flood of made-up ones only refits.
    if (m_fittedSources.size() >= MaxFittedSources)
        m_fittedSources.clear();
    m_fittedSources.insert(source);
    QHeaderView* header = m_table->horizontalHeader();
    const int wanted = m_table->fontMetrics().horizontalAdvance(JournalModel::sourceText(source)) + SourceTextPadding;
    if (wanted > header->sectionSize(JournalModel::SourceColumn))
        header->resizeSection(JournalModel::SourceColumn, wanted);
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
        fitSourceColumn();
    } else if (event->type() == QEvent::FontChange) {
        fitRowHeight();
        fitSourceColumn();
    }
    QWidget::changeEvent(event);
}

void JournalWidget::addItem(QDateTime time, QString server, QString message)
{
    fitSource(server);
    m_model->addRow(time, server, message);
    m_table->scrollToBottom();
}

void JournalWidget::addEntry(QDateTime time, QString server, LogText message)
{
    fitSource(server);
    m_model->addRow(time, server, message);
    m_table->scrollToBottom();
}
