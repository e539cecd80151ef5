#pragma once

#include "IndicatorSeries.h"

#include <QColor>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct PriceSeries;

// How one plot line of an indicator looks.
struct IndicatorLineSpec
{
    enum Style { Line, Bars, Discs, Impulse };
    QString name; // the line's name in the indicator's output
    QColor color;
    Style style = Line;
    // The first bar the plot shows; the output keeps its earlier entries.
    int firstDrawn = 0;
};

// One of the chart's twenty-one indicators, described once: the context menu,
// the settings, the plot lines, the calculation and the script query all read
// this table.
struct IndicatorSpec
{
    QString id;       // the pane name for pane indicators, else the overlay's name
    QString menuText; // the context menu's text in English, its translation source
    bool isPane = false;
    QStringList settingsKeys; // after "Indicator/<symbol>/"
    QVector<IndicatorLineSpec> lines;
    QStringList queryNames;                   // lower case, as scripts ask
    QVector<QPair<QString, QString>> answers; // query line name, output line name
    // Brings the indicator's output up to date with the bars.
    std::function<void(const PriceSeries&, IndicatorLines&)> compute;
};

namespace IndicatorTable {
// In context-menu order.
const QVector<IndicatorSpec>& all();
// By id or menu text; null when there is none.
const IndicatorSpec* find(const QString& idOrMenuText);
// By a script's name for it, trimmed and case-blind; null when there is none.
const IndicatorSpec* findByQuery(const QString& name);
// Ids in the order the window recalculates them.
const QStringList& recalculationOrder();
// Settings keys in the order the window reads them back, each with its id.
const QVector<QPair<QString, QString>>& loadOrder();
} // namespace IndicatorTable
