/*
 * Keeps the chart windows that can mark trades, in the order they were added, and finds the first
 * shown one for a symbol. An entry leaves when its window's destroyed signal arrives, and every
 * method checks the thread it runs on.
 */
#include "ChartWindowRegistry.h"

#include "OwnerThread.h"

ChartWindowRegistry::ChartWindowRegistry(QObject* parent)
    : QObject(parent)
{}

void ChartWindowRegistry::add(QObject* window, PositionLineTarget* target)
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (!window || !target)
        return;
    // Removing first keeps one entry and one destroyed connection per window when the same window
    // is added again.
    remove(window);
    entries.append({window, target});
    // The target pointer is never used once its window starts dying.
    connect(window, &QObject::destroyed, this, [this](QObject* gone) { remove(gone); });
}

void ChartWindowRegistry::remove(QObject* window)
{
    VELMARIX_OWNER_THREAD_ONLY();
    // The loop runs backwards so that removeAt does not skip the entry after one it has removed.
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).window == window) {
            disconnect(window, &QObject::destroyed, this, nullptr);
            entries.removeAt(i);
        }
    }
}

PositionLineTarget* ChartWindowRegistry::findChartForSymbol(const QString& symbol) const
{
    VELMARIX_OWNER_THREAD_ONLY();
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
    VELMARIX_OWNER_THREAD_ONLY();
    PositionLineTarget* chart = findChartForSymbol(symbol);
    if (!chart)
        return false;
    chart->addPositionLineAndReplot(buy, price);
    return true;
}
