#pragma once

#include "PendingOrder.h"
#include "Position.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;
class QTimeZone;
class QXmlStreamWriter;

// The HTML account statement: the account, the closed positions with their
// totals row, the open positions and the account figures. Every text is
// written escaped, so names and symbols from the server stay plain text.
class StatementReport
{
public:
    // The figures of the summary section, as the window holds them.
    struct Figures
    {
        double profit = 0.0; // of the closed positions in the history shown
        double deposit = 0.0;
        double withdraw = 0.0;
        double swap = 0.0;   // of the deals
        double equity = 0.0; // of the account summary
    };

    struct Input
    {
        qint64 login = 0;
        QString clientName;
        QString accountGroup;
        QString serverName;
        QList<QStringList> closedRows; // the closed-positions table, totals row included
        QList<QStringList> openRows;   // the open positions, then the pending orders
        double balance = 0.0;
        Figures figures;
        QDate date; // the day the statement is dated
    };

    explicit StatementReport(Input input);

    // The open-positions section's rows: the positions, then the orders,
    // as the trade table words them in English.
    static QList<QStringList> openRows(const QList<Position>& positions, const QList<PendingOrder>& orders,
                                       const QTimeZone& zone);
    // "ReportHistory-<login>.html"
    static QString fileName(qint64 login);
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
