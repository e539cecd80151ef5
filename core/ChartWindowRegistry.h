#pragma once

#include "PositionLineTarget.h"

#include <QList>
#include <QObject>
#include <QString>

// The open chart windows that can mark trades, in the order they opened.
// A chart window adds itself when it is built; it leaves the registry by
// itself when its object is destroyed. Until chart windows exist the
// registry is empty and every lookup finds nothing.
//
// Threads: chart windows are GUI-thread objects, and so is the registry:
// every method belongs to its own thread (the GUI thread) and checks it.
class ChartWindowRegistry : public QObject
{
    Q_OBJECT

public:
    explicit ChartWindowRegistry(QObject* parent = nullptr);

    // `window` is the chart's object, `target` the same chart seen as a
    // PositionLineTarget; the entry goes when `window` is destroyed.
    void add(QObject* window, PositionLineTarget* target);
    void remove(QObject* window);

    // The first shown chart window of the symbol; null when there is none.
    PositionLineTarget* findChartForSymbol(const QString& symbol) const;
    // Marks a trade on the symbol's chart window, if one is shown; true when marked.
    bool markTrade(const QString& symbol, bool buy, double price) const;

    int count() const { return entries.size(); }

private:
    struct Entry
    {
        QObject* window;
        PositionLineTarget* target;
    };
    QList<Entry> entries;
};
