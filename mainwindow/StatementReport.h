#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;
class QXmlStreamWriter;

// The HTML account statement: the account, the closed positions with their
// totals row, the open positions and the account figures. Every text is
// written escaped, so names and symbols from the server stay plain text.
class StatementReport
{
public:
    struct Input
    {
        qint64 login = 0;
        QString clientName;
        QString accountGroup;
        QString serverName;
        QList<QStringList> closedRows; // the closed-positions table, totals row included
        QList<QStringList> openRows;   // the trade table
        double balance = 0.0;
        QString dealsTotals;    // the deals table's totals text
        QString accountSummary; // the account summary line
        QDate date;             // the day the statement is dated
    };

    // The figures of the summary section, read back from the texts shown.
    struct Figures
    {
        double profit = 0.0;
        double deposit = 0.0;
        double withdraw = 0.0;
        double swap = 0.0;
        double equity = 0.0;
    };

    explicit StatementReport(Input input);

    // "ReportHistory-<login>.html"
    static QString fileName(qint64 login);
    // Figures from the deals totals text and the account summary line;
    // a field that is missing reads as 0.
    static Figures readFigures(const QString& dealsTotals, const QString& accountSummary);
    // A figure as printed: money, two decimals.
    static QString figureText(double value);

    void write(QIODevice* device) const;
    QByteArray html() const;

private:
    void writeHead(QXmlStreamWriter& xml) const;
    void writeAccountRows(QXmlStreamWriter& xml) const;
    void writeClosedPositions(QXmlStreamWriter& xml) const;
    void writeOpenPositions(QXmlStreamWriter& xml) const;
    void writeSummary(QXmlStreamWriter& xml) const;

    Input m_input;
};
