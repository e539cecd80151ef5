#include "WorkspaceChart.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <iterator>

QString WorkspaceChart::toLine() const
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
        .arg(symbol, oneClickTradingVisible ? QStringLiteral("1") : QStringLiteral("0"))
        .arg(x)
        .arg(y)
        .arg(width)
        .arg(height)
        .arg(period);
}

std::optional<WorkspaceChart> WorkspaceChart::fromLine(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() < 6 || fields.at(0).isEmpty())
        return std::nullopt;
    WorkspaceChart chart;
    chart.symbol = fields.at(0);
    chart.oneClickTradingVisible = fields.at(1) == QLatin1String("1");
    chart.x = fields.at(2).toInt();
    chart.y = fields.at(3).toInt();
    chart.width = fields.at(4).toInt();
    chart.height = fields.at(5).toInt();
    chart.period = fields.size() == 7 ? fields.at(6).toInt() : 1;
    return chart;
}

bool WorkspaceChart::operator==(const WorkspaceChart& other) const
{
    return symbol == other.symbol && oneClickTradingVisible == other.oneClickTradingVisible && x == other.x
           && y == other.y && width == other.width && height == other.height && period == other.period;
}

bool WorkspaceChart::isKnownPeriod(int period)
{
    // Monthly bars are 40000 (the toolbar's MN) or 43200 (thirty days), not
    // any larger number: a period from a file is sent to the server as the
    // history interval.
    static constexpr int periods[] = {1, 5, 15, 30, 60, 240, 1440, 10080, 40000, 43200};
    return std::find(std::begin(periods), std::end(periods), period) != std::end(periods);
}

WorkspaceChart::Selection WorkspaceChart::selectForRestore(const QList<WorkspaceChart>& saved,
                                                           const QStringList& symbols)
{
    Selection selection;
    const QSet<QString> known(symbols.cbegin(), symbols.cend());
    QSet<QPair<QString, int>> taken;
    for (const WorkspaceChart& chart : saved) {
        // A damaged line: a chart of a period no toolbar offers would be
        // titled and drawn as some other period.
        if (!isKnownPeriod(chart.period)) {
            ++selection.unknownPeriods;
            continue;
        }
        if (!known.isEmpty() && !known.contains(chart.symbol)) {
            ++selection.unknownSymbols;
            continue;
        }
        const QPair<QString, int> key(chart.symbol, chart.period);
        if (taken.contains(key))
            continue; // the same window again: reopening it once is enough
        if (selection.charts.size() >= MaxRestored) {
            ++selection.beyondLimit;
            continue;
        }
        taken.insert(key);
        selection.charts.append(chart);
    }
    return selection;
}
