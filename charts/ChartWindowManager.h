#pragma once

#include "PositionMark.h"
#include "SymbolTradePermissions.h"
#include "TickData.h"
#include "WorkspaceChart.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class ChartTiler;
class QMdiArea;
class QMdiSubWindow;
class PositionDataStore;
class QCPAbstractItem;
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
    // Every chart window asks for its bars again (after a new login).
    void reloadAll();
    // Ends every dialog a chart window has open (rejected).
    void closeChartDialogs();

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
    // Every chart window that is not itself hidden redraws its position
    // lines: after each open-positions reply.
    void refreshPositionLines();

    // The net-volume label on `chart`, a chart window of `symbol`: the old
    // items of the symbol go, a label with the signed net lots of its open
    // positions comes when they do not cancel out.
    void updateChartWithnetVolume(const QString& symbol, SymbolChartWidget* chart);
    // The same for the first chart window of each symbol that has one.
    void updateNetVolumes(const QStringList& symbols);
    // Buy lots minus sell lots of the symbol's open positions.
    static double netVolume(const PositionDataStore* store, const QString& symbol);
    // The items drawn on the symbol's chart by name ("netVolume").
    QMap<QString, QCPAbstractItem*> chartItemsOf(const QString& symbol) const;
    // A drawing tool (SymbolChartWidget::DrawStateValue) for every chart window.
    void setDrawState(int state);

    // What a chart of the symbol marks: its open positions and pending orders.
    static QList<PositionMark> positionMarks(const PositionDataStore* store, const QString& symbol);

signals:
    void timeframeChanged(int period);
    // Any chart window changed its period.
    void chartPeriodChanged();
    void drawStateFinished();
    void chartCreated(SymbolChartWidget* chart);

protected:
    // Builds one chart window; may throw, and createNewChart then reports it.
    virtual SymbolChartWidget* makeChart(const QString& symbol, int period);

private:
    static SymbolChartWidget* chartOf(const QMdiSubWindow* sub);
    void onSubWindowActivated(QMdiSubWindow* sub);
    SymbolChartWidget* buildChart(const QString& symbol, int period);
    SymbolChartWidget* findChart(const QString& symbol, int period) const;
    void wire(SymbolChartWidget* chart);
    void attachOneClickPanel(SymbolChartWidget* chart);
    static QString orderLabel(int type);

    TerminalContext* context;
    QMdiArea* area;
    ChartTiler* tiler;
    // Items the terminal draws on chart windows, by symbol and name. An item
    // goes with its chart; the symbol's entry goes when a chart of it does.
    QMap<QString, QMap<QString, QPointer<QCPAbstractItem>>> chartItems;
};
