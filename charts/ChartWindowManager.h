#pragma once

#include "PositionMark.h"
#include "SymbolTradePermissions.h"
#include "TickData.h"
#include "WorkspaceChart.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class PositionDataStore;
class SymbolChartWidget;
class TerminalContext;

// The chart windows of the main window's chart area: it opens, finds,
// arranges and closes them, carries the toolbar's chart commands to them,
// feeds them the store's ticks, and turns them into the workspace's
// "charts" lines and back. It keeps no list of its own: the area's
// subwindows, in creation order, are the chart windows.
class ChartWindowManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultPeriod = 60;
    static constexpr int DefaultChartCount = 4;

    ChartWindowManager(TerminalContext* context, QMdiArea* area, QObject* parent = nullptr);

    // Opens, shows and wires a chart window; null when it cannot be made.
    SymbolChartWidget* createNewChart(const QString& symbol, int period = DefaultPeriod);
    // The first chart window of the symbol that is not itself hidden.
    SymbolChartWidget* findChartForSymbol(const QString& symbol) const;
    // Activates the symbol's first chart window; false when it has none.
    bool activateChart(const QString& symbol);
    // Charts of the first four market-watch symbols, tiled.
    void openDefaultCharts();

    QList<SymbolChartWidget*> charts() const;
    // The symbol's charts that are not themselves hidden: they take its ticks.
    QList<SymbolChartWidget*> liveCharts(const QString& symbol) const;
    SymbolChartWidget* activeChart() const;

    void setWindowsVisible(bool visible);
    void tile();
    void cascade();
    void closeAll();

    // Toolbar commands: the timeframe and style reach the active chart, the
    // default colours every chart.
    void applyTimeframe(QAction* action);
    void setActiveChartStyle(int style);
    // One wheel notch at the active chart's centre: in (true) or out.
    void zoomActiveChart(bool in);
    void resetColors();
    void restartActiveRedrawTimer();
    void applyTradePermissions(const QString& symbol, SymbolTradePermissions permissions);

    // One line per chart window, in creation order.
    QList<WorkspaceChart> workspaceCharts() const;
    // Reloads the window of each (symbol, period) that is open, opens the
    // others, and tiles when it opened any. Returns how many it opened.
    int restoreCharts(const QList<WorkspaceChart>& saved);

    void applyTicks(const QList<TickData>& ticks);
    // A drawing tool (SymbolChartWidget::DrawStateValue) for every chart window.
    void setDrawState(int state);

    // What a chart of the symbol marks: its open positions and pending orders.
    static QList<PositionMark> positionMarks(const PositionDataStore* store, const QString& symbol);

signals:
    void buy(QString symbol, double volume);
    void sell(QString symbol, double volume);
    void timeframeChanged(int period);
    void drawStateFinished();
    void chartCreated(SymbolChartWidget* chart);

private:
    static SymbolChartWidget* chartOf(const QMdiSubWindow* sub);
    SymbolChartWidget* findChart(const QString& symbol, int period) const;
    void wire(SymbolChartWidget* chart);
    void attachOneClickPanel(SymbolChartWidget* chart);
    static QString orderLabel(int type);

    TerminalContext* context;
    QMdiArea* area;
};
