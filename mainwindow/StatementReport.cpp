/*
 * Writes the HTML account statement with QXmlStreamWriter, either to a given device or, through
 * html(), into an in-memory buffer. write() emits the head and then a single table whose rows come
 * in a fixed order: the account heading, the closed positions, the open positions and the summary
 * figures. The helpers in the unnamed namespace each close every element they open, except
 * startWithAttributes, which leaves its element open for the caller. The static openRows, fileName
 * and figureText prepare the input and the names that callers need, so no instance is required for
 * them.
 */
#include "StatementReport.h"

#include "PriceText.h"
#include "TradeRowTexts.h"

#include <QBuffer>
#include <QXmlStreamWriter>

namespace {

// The closed section's thirteen column titles; each closed data row is written with as many cells
// as it carries itself.
const QStringList closedHeaders = {"Symbol",       "Ticket", "Time", "Type",       "Volume", "S / L",     "T / P",
                                   "Price (Open)", "Price",  "Swap", "Commission", "Profit", "Close Time"};
// The open section's twelve column titles; every open row is padded or cut to this count by
// dataRow.
const QStringList openHeaders = {"Symbol", "Ticket", "Time",          "Type", "Volume", "Open Price",
                                 "S / L",  "T / P",  "Current Price", "Swap", "Profit", "Commission"};

// Shared by every summary figure cell; the label style makes the caption small and grey above the
// value.
const char* const figureCellStyle = "padding: 10px; border-radius: 6px; border: 1px solid #7C7C7C;";
const char* const figureLabelStyle = "font-size: 10px; color: #7C7C7C;";

// Non-void elements get an end tag even when empty, so browsers read the
// document as it is meant.
void textElement(QXmlStreamWriter& xml, const QString& name, const QString& text)
{
    // Writing the text, even when it is empty, finishes the start tag, so the writer emits a
    // separate end tag instead of a self-closed element.
    xml.writeStartElement(name);
    xml.writeCharacters(text);
    xml.writeEndElement();
}

// Leaves the element open so the caller can write its content; the caller owns the matching
// writeEndElement. Names and values are C strings read as Latin-1.
void startWithAttributes(QXmlStreamWriter& xml, const QString& name,
                         std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    xml.writeStartElement(name);
    for (const auto& attribute : attributes)
        xml.writeAttribute(QLatin1String(attribute.first), QLatin1String(attribute.second));
}

// tr > th > div > b: a section title.
void sectionTitle(QXmlStreamWriter& xml, const char* colspan, const QString& title)
{
    // Opens tr, th and div; textElement closes the b, and the three end elements below close div,
    // th and tr in reverse order.
    xml.writeStartElement(QStringLiteral("tr"));
    startWithAttributes(xml, QStringLiteral("th"), {{"colspan", colspan}, {"style", "height: 25px"}});
    xml.writeStartElement(QStringLiteral("div"));
    textElement(xml, QStringLiteral("b"), title);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
}

void headerRow(QXmlStreamWriter& xml, const QStringList& headers, const char* cellStyle)
{
    // Centred on a grey background; each title is a bold text inside its own styled td.
    startWithAttributes(xml, QStringLiteral("tr"), {{"align", "center"}, {"bgcolor", "#A9A9A9"}});
    for (const QString& header : headers) {
        startWithAttributes(xml, QStringLiteral("td"), {{"style", cellStyle}});
        textElement(xml, QStringLiteral("b"), header);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// One data row of exactly `columns` cells; missing texts are empty cells.
void dataRow(QXmlStreamWriter& xml, const QStringList& texts, int columns)
{
    // texts.value(column) returns an empty string past the end, so three texts with columns 12
    // give three filled cells and nine empty ones; texts beyond columns are dropped.
    startWithAttributes(xml, QStringLiteral("tr"), {{"align", "right"}, {"bgcolor", "#FFFFFF"}});
    for (int column = 0; column < columns; ++column)
        textElement(xml, QStringLiteral("td"), texts.value(column));
    xml.writeEndElement();
}

void summarySpacer(QXmlStreamWriter& xml)
{
    // The empty text closes the start tag, so the row is written as an open and an end tag rather
    // than as a self-closed tr.
    startWithAttributes(xml, QStringLiteral("tr"), {{"height", "30px"}});
    xml.writeCharacters(QString());
    xml.writeEndElement();
}

void figureCell(QXmlStreamWriter& xml, const QString& label, double value, const char* valueStyle = nullptr)
{
    // Each figure spans five columns, so a row of three figures spans fifteen.
    startWithAttributes(xml, QStringLiteral("td"), {{"colspan", "5"}, {"style", figureCellStyle}});
    startWithAttributes(xml, QStringLiteral("div"), {{"style", figureLabelStyle}});
    xml.writeCharacters(label);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("div"));
    // Without a style the value keeps the table's default colour.
    if (valueStyle)
        xml.writeAttribute(QStringLiteral("style"), QLatin1String(valueStyle));
    // The value is formatted the same way as everywhere else in the statement, through figureText.
    xml.writeCharacters(StatementReport::figureText(value));
    xml.writeEndElement();
    xml.writeEndElement();
}

} // namespace

StatementReport::StatementReport(Input input)
    : m_input(std::move(input))
{}

QList<QStringList> StatementReport::openRows(const QList<Position>& positions, const QList<PendingOrder>& orders,
                                             const QTimeZone& zone)
{
    QList<QStringList> rows;
    // Positions come first and orders after them, so the reserve covers both lists in one
    // allocation.
    rows.reserve(positions.size() + orders.size());
    for (const Position& position : positions)
        rows << TradeRowTexts::position(position, zone);
    for (const PendingOrder& order : orders)
        rows << TradeRowTexts::order(order, zone);
    return rows;
}

QString StatementReport::fileName(qint64 login)
{
    // For example, login 12345 gives "ReportHistory-12345.html".
    return QStringLiteral("ReportHistory-%1.html").arg(login);
}

QString StatementReport::figureText(double value)
{
    // All money in the statement goes through PriceText::amount, so it matches the window's own
    // amounts.
    return PriceText::amount(value);
}

QByteArray StatementReport::html() const
{
    // The buffer writes into bytes, so once write returns the array holds the whole document.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(&buffer);
    return bytes;
}

void StatementReport::write(QIODevice* device) const
{
    QXmlStreamWriter xml(device);
    // No indentation and no newlines are added, so the whole document comes out on a single line.
    xml.setAutoFormatting(false);
    xml.writeDTD(QStringLiteral("<!DOCTYPE html>"));
    xml.writeStartElement(QStringLiteral("html"));
    xml.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.w3.org/1999/xhtml"));
    xml.writeAttribute(QStringLiteral("lang"), QStringLiteral("en"));
    // Sets lang a second time, in the XML namespace, so the writer emits it with the predefined
    // xml prefix.
    xml.writeAttribute(QStringLiteral("http://www.w3.org/XML/1998/namespace"), QStringLiteral("lang"),
                       QStringLiteral("en"));
    writeHead(xml);

    xml.writeStartElement(QStringLiteral("body"));
    startWithAttributes(xml, QStringLiteral("div"), {{"align", "center"}, {"style", "font: 10pt Tahoma;"}});
    startWithAttributes(xml, QStringLiteral("table"), {{"style", "font-size: 12px;"}});
    writeAccountRows(xml);
    writeClosedPositions(xml);
    writeOpenPositions(xml);
    writeSummary(xml);
    xml.writeEndElement(); // table
    xml.writeEndElement(); // div
    xml.writeEndElement(); // body
    xml.writeEndElement(); // html; no end-of-document newline: one line
}

void StatementReport::writeHead(QXmlStreamWriter& xml) const
{
    xml.writeStartElement(QStringLiteral("head"));
    // The empty element stays current, so the two attributes written next go onto meta.
    xml.writeEmptyElement(QStringLiteral("meta"));
    xml.writeAttribute(QStringLiteral("http-equiv"), QStringLiteral("Content-Type"));
    xml.writeAttribute(QStringLiteral("content"), QStringLiteral("text/html; charset=utf-8"));
    // The document title is a fixed text; it does not depend on the account.
    textElement(xml, QStringLiteral("title"), QStringLiteral("Test Page"));
    textElement(xml, QStringLiteral("style"), QStringLiteral("b { font-size: 12px; }"));
    xml.writeEndElement();
}

void StatementReport::writeAccountRows(QXmlStreamWriter& xml) const
{
    xml.writeStartElement(QStringLiteral("tr"));
    // The heading cell spans fourteen columns and lays the logo and the bold title at opposite
    // ends.
    startWithAttributes(xml, QStringLiteral("td"), {{"colspan", "14"}});
    startWithAttributes(xml, QStringLiteral("div"), {{"style", "display: flex; justify-content: space-between;"}});
    xml.writeEmptyElement(QStringLiteral("img"));
    // A relative source, so a browser resolves it from the folder the HTML file is opened from.
    xml.writeAttribute(QStringLiteral("src"), QStringLiteral("Quillon.png"));
    xml.writeStartElement(QStringLiteral("b"));
    xml.writeCharacters(QStringLiteral("Account Statement"));
    xml.writeEmptyElement(QStringLiteral("br"));
    // The line break puts the date under the title inside the same bold element; the date has a
    // two-digit day and month and a four-digit year.
    xml.writeCharacters(QStringLiteral("Dated: %1").arg(m_input.date.toString(QStringLiteral("dd-MM-yyyy"))));
    xml.writeEndElement(); // b
    xml.writeEndElement(); // div
    xml.writeEndElement(); // td
    xml.writeEndElement(); // tr

    // The three account lines are each written as their own left-aligned row, in this order.
    const QString lines[] = {
        QStringLiteral("Client Name: %1").arg(m_input.clientName),
        QStringLiteral("Account Number: %1, %2").arg(m_input.login).arg(m_input.accountGroup),
        QStringLiteral("Broker Name: %1").arg(m_input.serverName),
    };
    for (const QString& line : lines) {
        startWithAttributes(xml, QStringLiteral("tr"), {{"align", "left"}});
        startWithAttributes(xml, QStringLiteral("td"), {{"colspan", "14"}});
        xml.writeStartElement(QStringLiteral("div"));
        textElement(xml, QStringLiteral("b"), line);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    }
}

void StatementReport::writeClosedPositions(QXmlStreamWriter& xml) const
{
    // The title spans fifteen columns; the header row below it uses the thirteen closed titles.
    sectionTitle(xml, "15", QStringLiteral("Closed Positions"));
    headerRow(xml, closedHeaders, "height: 30px");
    // Each row gets exactly the cells it carries, so the totals row may be shorter than the
    // headers.
    for (const QStringList& row : m_input.closedRows)
        dataRow(xml, row, row.size());
    // A ten-pixel empty row separates the closed section from the open one; the empty text keeps
    // its end tag.
    xml.writeStartElement(QStringLiteral("tr"));
    startWithAttributes(xml, QStringLiteral("td"), {{"colspan", "15"}, {"style", "height: 10px;"}});
    xml.writeCharacters(QString());
    xml.writeEndElement();
    xml.writeEndElement();
}

void StatementReport::writeOpenPositions(QXmlStreamWriter& xml) const
{
    // The open section's title spans fourteen columns over the twelve open titles.
    sectionTitle(xml, "14", QStringLiteral("Open Positions"));
    headerRow(xml, openHeaders, "height: 30px; width: 100px;");
    for (const QStringList& row : m_input.openRows)
        dataRow(xml, row, openHeaders.size());
}

void StatementReport::writeSummary(QXmlStreamWriter& xml) const
{
    const Figures& figures = m_input.figures;
    // Wraps the cells that writeCells writes in one left-aligned row and closes it after them.
    auto figureRow = [&xml](auto writeCells) {
        startWithAttributes(xml, QStringLiteral("tr"), {{"align", "left"}});
        writeCells();
        xml.writeEndElement();
    };
    // Spacer rows sit between the three figure rows, and two more follow the last one.
    summarySpacer(xml);
    figureRow([&] {
        figureCell(xml, QStringLiteral("Balance"), m_input.balance);
        figureCell(xml, QStringLiteral("Deposit"), figures.deposit);
        figureCell(xml, QStringLiteral("Withdraw"), figures.withdraw);
    });
    summarySpacer(xml);
    figureRow([&] {
        figureCell(xml, QStringLiteral("Equity"), figures.equity);
        // The profit is split between two cells: a profit of -12.5 shows Profit 0.00 and Loss
        // -12.50, and a profit of 8 shows Profit 8.00 and Loss 0.00.
        figureCell(xml, QStringLiteral("Profit"), figures.profit >= 0.0 ? figures.profit : 0.0, "color: #0FA045;");
        figureCell(xml, QStringLiteral("Loss"), figures.profit < 0.0 ? figures.profit : 0.0, "color: #EE4343;");
    });
    summarySpacer(xml);
    figureRow([&] { figureCell(xml, QStringLiteral("Swap"), figures.swap, "color: #7C7C7C;"); });
    summarySpacer(xml);
    summarySpacer(xml);
}
