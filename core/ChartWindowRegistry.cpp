#include "ChartWindowRegistry.h"

ChartWindowRegistry::ChartWindowRegistry(QObject* parent)
    : QObject(parent)
{}

void ChartWindowRegistry::add(QObject* window, PositionLineTarget* target)
{
    if (!window || !target)
        return;
    remove(window);
    entries.append({window, target});
    // The target pointer is never used once its window starts dying.
    connect(window, &QObject::destroyed, this, [this](QObject* gone) { remove(gone); });
}

void ChartWindowRegistry::remove(QObject* window)
{
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).window == window) {
            disconnect(window, &QObject::destroyed, this, nullptr);
            entries.removeAt(i);
        }
    }
}

PositionLineTarget* ChartWindowRegistry::findChartForSymbol(const QString& symbol) const
{
    if (symbol.isEmpty())
        return nullptr;
    for (const Entry& entry : entries) {
        if (entry.target->isChartShown() && entry.target->chartSymbol() == symbol)
            return entry.target;
    }
    return nullptr;
}

bool ChartWindowRegistry::markTrade(const QString& symbol, bool buy, double price) const
{
    PositionLineTarget* chart = findChartForSymbol(symbol);
    if (!chart)
        return false;
    chart->addPositionLineAndReplot(buy, price);
    return true;
}
