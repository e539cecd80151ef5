/*
 * Builds a read-only sheet of group boxes for one symbol and fills it once. Each section lists
 * captions and a name pattern. addSection makes a caption and an empty value label per row and
 * names the label by pattern and row; setValues later finds those labels by name to set their
 * text. The first section's values come from the store's record, and the others come from
 * fixedSections, which is rebuilt on every call.
 */
#include "SymbolSpecificationDialog.h"
#include "ui_SymbolSpecificationDialog.h"

#include "SymbolDataStorage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVector>

namespace {

const QString SessionHours = QStringLiteral("00:00 - 23:59");

// Turns a stored volume into lots with two decimals; 150000 gives "15.00".
QString lots(qint64 volume)
{
    return QString::number(volume / 10000.0, 'f', 2);
}

} // namespace

SymbolSpecificationDialog::SymbolSpecificationDialog(const QString& symbol, SymbolDataStorage* storage, QWidget* parent)
    : QDialog(parent)
    , m_symbol(symbol)
    , m_storage(storage)
    , ui(new Ui_SymbolSpecificationDialog)
{
    // The sections must exist before loadValues, which finds their value labels by name.
    setupLayout();
    loadValues();
}

SymbolSpecificationDialog::~SymbolSpecificationDialog()
{
    delete ui;
}

QStringList SymbolSpecificationDialog::weekDays()
{
    return {QT_TR_NOOP("Sunday:"),   QT_TR_NOOP("Monday:"), QT_TR_NOOP("Tuesday:"), QT_TR_NOOP("Wednesday:"),
            QT_TR_NOOP("Thursday:"), QT_TR_NOOP("Friday:"), QT_TR_NOOP("Saturday:")};
}

// The sections after the contract details; their values are the same for
// every symbol. Titles and captions are English sources, shown translated.
QList<SymbolSpecificationDialog::Section> SymbolSpecificationDialog::fixedSections()
{
    // One session text per week day, so every day row shows the same hours.
    const QStringList allDay = QVector<QString>(weekDays().size(), SessionHours).toList();
    return {
        {QT_TR_NOOP("Swap Details"),
         {QT_TR_NOOP("Type:"), QT_TR_NOOP("Days:"), QT_TR_NOOP("Long:"), QT_TR_NOOP("Short:")},
         "swap_%1",
         {"0", "360", "0", "0"}},
        {QT_TR_NOOP("Swap Rates"), weekDays(), "swap_rate_%1", {"0", "1", "1", "3", "1", "1", "0"}},
        {QT_TR_NOOP("Quotes Session"), weekDays(), "quotes_%1", allDay},
        {QT_TR_NOOP("Trade Session"), weekDays(), "trade_%1", allDay},
    };
}

void SymbolSpecificationDialog::setupLayout()
{
    // setupUi comes first, because the title label, scroll area and content widget used below come
    // from the form.
    ui->setupUi(this);
    setWindowTitle(tr("Instrument Specifications - %1").arg(m_symbol));
    setFixedSize(600, 700);

    m_titleLabel = ui->titleLabel;
    // Plain text, so a symbol name is never read as markup.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setText(tr("Symbol: %1").arg(m_symbol));
    QFont font = m_titleLabel->font();
    font.setBold(true);
    font.setPointSize(14);
    m_titleLabel->setFont(font);

    m_scrollArea = ui->scrollArea;
    m_content = ui->content;

    // The boxes appear in the order they are added to the content's layout.
    addSpecificationSection();
    addSwapDetailsSection();
    addSwapRatesSection();
    addQuotesSessionSection();
    addTradeSessionSection();
}

void SymbolSpecificationDialog::addSpecificationSection()
{
    // No fixed values: loadValues fills this box from the store's record.
    addSection({QT_TR_NOOP("Instrument Specifications"),
                {QT_TR_NOOP("Symbol:"), QT_TR_NOOP("Description:"), QT_TR_NOOP("Digits:"), QT_TR_NOOP("Contract Size:"),
                 QT_TR_NOOP("Min Volume:"), QT_TR_NOOP("Max Volume:"), QT_TR_NOOP("Step Volume:")},
                "spec_%1",
                {}});
}

void SymbolSpecificationDialog::addSwapDetailsSection()
{
    addSection(fixedSections().at(0));
}

void SymbolSpecificationDialog::addSwapRatesSection()
{
    addSection(fixedSections().at(1));
}

void SymbolSpecificationDialog::addQuotesSessionSection()
{
    addSection(fixedSections().at(2));
}

void SymbolSpecificationDialog::addTradeSessionSection()
{
    addSection(fixedSections().at(3));
}

void SymbolSpecificationDialog::addSection(const Section& section)
{
    // QT_TR_NOOP only marked the English source; tr looks it up here in this class's context, so
    // the shown text follows the installed translation.
    auto* box = new QGroupBox(tr(section.title.toUtf8().constData()), m_content);
    auto* grid = new QGridLayout(box);
    for (int row = 0; row < section.captions.size(); ++row) {
        auto* caption = new QLabel(tr(section.captions.at(row).toUtf8().constData()), box);
        caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
        grid->addWidget(caption, row, 0);
        auto* value = new QLabel(box);
        value->setTextFormat(Qt::PlainText); // the server's description among them
        // With the pattern "spec_%1", row 2 is named "spec_2", the Digits value.
        value->setObjectName(section.namePattern.arg(row));
        grid->addWidget(value, row, 1);
    }
    // Relies on the content widget already having a layout from the form.
    m_content->layout()->addWidget(box);
}

void SymbolSpecificationDialog::setValues(const QString& namePattern, const QStringList& values)
{
    // Labels are searched among all descendants of the content. A name with no label, such as a
    // value past the last caption, is skipped.
    for (int row = 0; row < values.size(); ++row) {
        if (auto* label = m_content->findChild<QLabel*>(namePattern.arg(row)))
            label->setText(values.at(row));
    }
}

void SymbolSpecificationDialog::loadValues()
{
    // No store, no symbol, or a record without a name leaves every value empty, the fixed ones
    // included.
    if (!m_storage || m_symbol.isEmpty())
        return;
    const SymbolInfo info = m_storage->symbolInfo(m_symbol);
    if (info.name.isEmpty())
        return;
    // The server's digits are a format precision elsewhere; the sheet shows
    // the value the terminal actually uses.
    const int digits = PriceDigits::clamped(info.digits);
    // The seven values follow the order of the first section's captions; the contract size shows
    // at most six significant digits.
    setValues("spec_%1",
              {info.name, info.description, QString::number(digits), QString::number(info.contractSize, 'g', 6),
               lots(info.volumeMin), lots(info.volumeMax), lots(info.volumeStep)});
    // Each fixed section gets its values through the same name lookup.
    for (const Section& section : fixedSections())
        setValues(section.namePattern, section.fixedValues);
}
