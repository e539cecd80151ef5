#include "TableStyle.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

// Each setting only when it differs: tables are styled again on every
// load, and an unchanged style sheet or font set anew re-polishes the
// header and re-lays out every row.
void styleTableWidget(QTableView* table)
{
    QHeaderView* header = table->horizontalHeader();
    QFont headerFont = header->font();
    headerFont.setPointSize(8);
    headerFont.setWeight(QFont::Normal);
    if (header->font() != headerFont)
        header->setFont(headerFont);
    const int headerHeight = QFontMetrics(headerFont).height() + 6;
    if (header->minimumHeight() != headerHeight || header->maximumHeight() != headerHeight)
        header->setFixedHeight(headerHeight);
    const QString sheet = QStringLiteral(
        "QHeaderView::section { background-color: #D3D3D3; font-size: 8pt; font-weight: normal; padding: 4px;}"
        "QHeaderView::section:pressed { background-color: #B0B0B0;}"
        "QHeaderView::section:hover { background-color: #E0E0E0;}");
    if (header->styleSheet() != sheet)
        header->setStyleSheet(sheet);

    QFont bodyFont = table->font();
    bodyFont.setPointSize(7);
    if (table->font() != bodyFont)
        table->setFont(bodyFont);
    const int rowHeight = QFontMetrics(bodyFont).height() + 4;
    if (table->verticalHeader()->defaultSectionSize() != rowHeight)
        table->verticalHeader()->setDefaultSectionSize(rowHeight);
}

QString cellText(const QString& text)
{
    if (text.size() <= MaxCellTextLength)
        return text;
    int keep = MaxCellTextLength - 1;
    if (text.at(keep - 1).isHighSurrogate())
        --keep; // never split a character in two
    return text.left(keep) + QChar(0x2026);
}

void selectWholeRows(QAbstractItemView* table)
{
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
}
