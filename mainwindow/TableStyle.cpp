/*
 * Gives a table the shared header and body fonts and sizes, and shortens overlong cell texts with
 * an ellipsis.
 */
#include "TableStyle.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

void styleTableWidget(QTableWidget* table)
{
    QHeaderView* header = table->horizontalHeader();
    QFont headerFont = header->font();
    headerFont.setPointSize(8);
    headerFont.setWeight(QFont::Normal);
    header->setFont(headerFont);
    // The header height follows the font: a font height of 13 gives 19 pixels.
    header->setFixedHeight(QFontMetrics(headerFont).height() + 6);
    header->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background-color: #D3D3D3; font-size: 8pt; font-weight: normal; padding: 4px;}"
        "QHeaderView::section:pressed { background-color: #B0B0B0;}"
        "QHeaderView::section:hover { background-color: #E0E0E0;}"));

    QFont bodyFont = table->font();
    bodyFont.setPointSize(7);
    table->setFont(bodyFont);
    // Rows are the body font's height plus four pixels.
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(bodyFont).height() + 4);
}

QString cellText(const QString& text)
{
    if (text.size() <= MaxCellTextLength)
        return text;
    // One place is left for the ellipsis; if the last kept unit is a high surrogate it is dropped
    // too, so the result never exceeds MaxCellTextLength.
    int keep = MaxCellTextLength - 1;
    if (text.at(keep - 1).isHighSurrogate())
        --keep; // never split a character in two
    return text.left(keep) + QChar(0x2026);
}
