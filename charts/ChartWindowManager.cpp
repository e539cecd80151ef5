/*
 * Runs the chart windows of one MDI area, where the area's subwindows, read in creation order, are
 * the only list of charts. createNewChart wraps buildChart, which adds the subwindow, feeds it the
 * store's last tick, shows it, wires its signals, attaches a one-click panel and applies trade
 * permissions, in that order; if a step throws, every subwindow added since the call is removed.
 * Toolbar commands reach either the active chart or every chart. Tick batches fan out to charts
 * that are not hidden, and workspace lines are written and restored. The chartItems map keeps the
 * net-volume label of each symbol, and a chart's destruction drops its symbol's entry.
 */
#include "ChartWindowManager.h"

#include <QHash>

#include "OneClickTradingButtons.h"

#include "ChartColor.h"
#include "ChartFrameClock.h"
#include "ChartTiler.h"
#include "ChartManager.h"
#include "ChartWindowRegistry.h"
#include "ChartWindows.h"
#include "PositionDataStore.h"
#include "Protocol.h"
#include "SymbolChartWidget.h"
#include "SymbolDataStorage.h"
#include "TerminalContext.h"
#include "TradeCommands.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWheelEvent>

#include <cmath>
#include <exception>

ChartWindowManager::ChartWindowManager(TerminalContext* terminal, QMdiArea* chartArea, QObject* parent)
    : QObject(parent)
    , context(terminal)
    , area(chartArea)
    , tiler(new ChartTiler(chartArea, this))
{
    // The context is used without a check here, so it must be non-null; only the area may be null,
    // and the other methods guard it.
    connect(context->symbolStore(), &SymbolDataStorage::ticksUpdated, this, &ChartWindowManager::applyTicks);
    connect(context->tradeCommands(), &TradeCommands::permissionsChanged, this,
            &ChartWindowManager::applyTradePermissions);
    // The timeframe toolbar shows the period of the chart in front.
    if (area)
        connect(area, &QMdiArea::subWindowActivated, this, &ChartWindowManager::onSubWindowActivated);
}

void ChartWindowManager::onSubWindowActivated(QMdiSubWindow* sub)
{
    if (const SymbolChartWidget* chart = chartOf(sub))
        emit timeframeChanged(chart->period());
}

SymbolChartWidget* ChartWindowManager::chartOf(const QMdiSubWindow* sub)
{
    // Null for a null subwindow or for one whose widget is not a SymbolChartWidget, so callers
    // skip such windows instead of failing.
    return sub ? qobject_cast<SymbolChartWidget*>(sub->widget()) : nullptr;
}

QList<SymbolChartWidget*> ChartWindowManager::charts() const
{
    QList<SymbolChartWidget*> list;
    if (!area)
        return list;
    // Creation order keeps charts(), workspaceCharts() and restoreCharts() in the same order from
    // one session to the next.
    for (const QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        if (SymbolChartWidget* chart = chartOf(sub))
            list.append(chart);
    }
    return list;
}

QList<SymbolChartWidget*> ChartWindowManager::liveCharts(const QString& symbol) const
{
    // Hidden charts are left out here; charts() and activateChart() include them.
    return visibleChartWindows<SymbolChartWidget>(area, symbol);
}

SymbolChartWidget* ChartWindowManager::makeChart(const QString& symbol, int period)
{
    return new SymbolChartWidget(context->chartManager(), symbol, period);
}

SymbolChartWidget* ChartWindowManager::createNewChart(const QString& symbol, int period)
{
    if (!context->chartManager() || !area) {
        qCritical() << "Chart manager or graph area is not initialized!";
        return nullptr;
    }
    // Counted before building so that the catch removes only windows this call added. Example: 3
    // windows before, buildChart adds one and throws, the list holds 4, and the loop removes index
    // 3 only.
    const int before = area->subWindowList().size();
    try {
        SymbolChartWidget* chart = buildChart(symbol, period);
        emit chartCreated(chart);
        return chart;
    } catch (const std::exception& error) {
        qCritical() << "Error creating chart for symbol:" << symbol << "Error:" << error.what();
        // No half-made window stays behind.
        const QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::CreationOrder);
        // Walks from the newest down to the first new index, deleting at once so nothing
        // half-built is left for a later event-loop turn.
        for (int i = subs.size() - 1; i >= before; --i) {
            area->removeSubWindow(subs.at(i));
            delete subs.at(i);
        }
        return nullptr;
    }
}

SymbolChartWidget* ChartWindowManager::buildChart(const QString& symbol, int period)
{
    // makeChart is virtual and may throw; the catch in createNewChart handles that.
    SymbolChartWidget* chart = makeChart(symbol, period);
    // The symbol list gives the digits before any quote (a closed market
    // sends none): the first paint writes every price with them.
    chart->setSymbolStore(context->symbolStore());
    // With WA_DeleteOnClose, closing the window deletes the chart too, which fires the destroyed
    // connection set up in wire().
    QMdiSubWindow* sub = area->addSubWindow(chart);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Set again on the whole area for every new chart; repeating it changes nothing.
    area->setStyleSheet(QStringLiteral("QMdiSubWindow { padding: 4; }"));

    const TickData tick = context->symbolStore()->tick(symbol);
    // An empty symbol means the store holds no tick for this symbol yet, so the chart waits for
    // the first one from applyTicks.
    if (!tick.symbol.isEmpty())
        chart->applyTick(tick);
    else
        qWarning() << "No tick data available for symbol:" << symbol;
    sub->show();
    wire(chart);
    attachOneClickPanel(chart);
    // Only the starting state; later changes come through applyTradePermissions.
    const SymbolTradePermissions permissions = context->tradeCommands()->permissions(symbol);
    chart->setTradeButtonsEnabled(permissions.buy, permissions.sell);
    return chart;
}

void ChartWindowManager::wire(SymbolChartWidget* chart)
{
    const QString symbol = chart->symbol;
    // The symbol's whole item entry goes, even when another chart of the same symbol stays open.
    connect(chart, &QObject::destroyed, this, [this, symbol] { chartItems.remove(symbol); });
    // The toolbar follows a period change of the chart in front only.
    const QPointer<SymbolChartWidget> changed(chart);
    connect(
        chart, &SymbolChartWidget::timeframeChanged, this,
        [this, changed](int period) {
            const SymbolChartWidget* active = activeChart();
            if (changed && (!active || active == changed))
                emit timeframeChanged(period);
        },
        Qt::QueuedConnection);
    // Direct and unfiltered: any chart's period change is reported, whether or not it is active.
    connect(chart, &SymbolChartWidget::timeframeChanged, this, &ChartWindowManager::chartPeriodChanged);
    connect(chart, &SymbolChartWidget::drawStateFinished, this, &ChartWindowManager::drawStateFinished);
    // The net volume label is drawn anew in the language just chosen.
    connect(chart, &SymbolChartWidget::retranslated, this, [this, symbol] {
        // Redrawn only when the symbol already carries items, so a language change never adds a
        // label that was not there.
        if (!chartItems.value(symbol).isEmpty())
            updateNetVolumes({symbol});
    });
    context->chartWindows()->add(chart, chart);
    PositionDataStore* store = context->positionStore();
    // The lambda keeps only the store pointer, so marks are read fresh each time the chart asks
    // for them.
    chart->setPositionSource([store](const QString& symbol) { return positionMarks(store, symbol); });
    // The chart is the receiver, so this connection ends when the chart is destroyed.
    connect(store, &PositionDataStore::openPositionChanged, chart, &SymbolChartWidget::refreshPositionLines);
    chart->refreshPositionLines();
}

// Open positions and pending orders of the symbol, by exact name.
QList<PositionMark> ChartWindowManager::positionMarks(const PositionDataStore* store, const QString& symbol)
{
    QList<PositionMark> marks;
    for (const Position& position : store->openPositions()) {
        if (position.symbol == symbol) {
            const bool isBuy = !position.isSell();
            // The fourth field is false for open positions and true for the pending orders added
            // below.
            marks.append({isBuy, position.price, isBuy ? QStringLiteral("Buy") : QStringLiteral("Sell"), false});
        }
    }
    for (const PendingOrder& order : store->pendingOrders()) {
        // Orders whose type isPending rejects are not marked, even when the symbol matches.
        if (order.symbol == symbol && Protocol::OrderType::isPending(order.type))
            marks.append({Protocol::OrderType::isBuySide(order.type), order.price, orderLabel(order.type), true});
    }
    return marks;
}

// "buy limit stop" reads "Buy Limit Stop" on the chart.
QString ChartWindowManager::orderLabel(int type)
{
    QStringList words = QString::fromLatin1(Protocol::OrderType::text(type)).split(QLatin1Char(' '));
    for (QString& word : words)
        word[0] = word.at(0).toUpper();
    return words.join(QLatin1Char(' '));
}

void ChartWindowManager::setDrawState(int state)
{
    for (SymbolChartWidget* chart : charts()) {
        // Every chart gets the same tool; any state other than DrawCrosshair drops an existing
        // crosshair.
        chart->drawState = state;
        if (state == SymbolChartWidget::DrawCrosshair)
            chart->startCrosshair();
        else
            chart->dropCrosshair();
    }
}

// The panel shows the chart's quotes and volume limits, follows its trade
// permissions and sends its clicks to the trade commands itself.
void ChartWindowManager::attachOneClickPanel(SymbolChartWidget* chart)
{
    auto* panel = new OneClickTradingButtons(chart->symbol);
    // Every new panel starts at 0.1 lots.
    panel->setVolume(0.1);
    panel->setChartWindows(context->chartWindows());
    panel->setSession(context->session());
    panel->setTradeCommands(context->tradeCommands());
    chart->setOneClickPanel(panel);
    // These connections carry later permission changes and quotes; the current quote is copied
    // from the store below.
    connect(chart, &SymbolChartWidget::tradeButtonsEnabledChanged, panel, &OneClickTradingButtons::setTradeEnabled);
    connect(chart, &SymbolChartWidget::quoteApplied, panel, &OneClickTradingButtons::setQuote);
    const TickData tick = context->symbolStore()->tick(chart->symbol);
    // With no stored tick the panel shows no prices until the chart's first quoteApplied.
    if (!tick.symbol.isEmpty()) {
        panel->setBidPrice(tick.bid, tick.digits);
        panel->setAskPrice(tick.ask, tick.digits);
    }
}

SymbolChartWidget* ChartWindowManager::findChartForSymbol(const QString& symbol) const
{
    const QList<SymbolChartWidget*> live = liveCharts(symbol);
    // The first chart in creation order among those not hidden.
    return live.isEmpty() ? nullptr : live.first();
}

SymbolChartWidget* ChartWindowManager::findChart(const QString& symbol, int period) const
{
    for (SymbolChartWidget* chart : charts()) {
        // Both symbol and period must match, so an M1 chart never stands in for an H1 chart.
        if (chart->symbol == symbol && chart->period() == period)
            return chart;
    }
    return nullptr;
}

bool ChartWindowManager::activateChart(const QString& symbol)
{
    if (!area)
        return false;
    // Hidden charts can be activated too, since chartOf does not check visibility.
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        const SymbolChartWidget* chart = chartOf(sub);
        if (chart && chart->symbol == symbol) {
            area->setActiveSubWindow(sub);
            return true;
        }
    }
    return false;
}

void ChartWindowManager::openDefaultCharts()
{
    const QStringList symbols = context->symbolStore()->shownSymbols();
    // Takes at most four symbols; charts that fail to build are skipped, and the area is tiled
    // anyway.
    for (const QString& symbol : symbols.mid(0, DefaultChartCount))
        createNewChart(symbol, DefaultPeriod);
    tile();
}

SymbolChartWidget* ChartWindowManager::activeChart() const
{
    return area ? chartOf(area->activeSubWindow()) : nullptr;
}

void ChartWindowManager::setWindowsVisible(bool visible)
{
    if (!area)
        return;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
        sub->setVisible(visible);
}

void ChartWindowManager::tile()
{
    tiler->tile();
}

void ChartWindowManager::cascade()
{
    if (area)
        area->cascadeSubWindows();
}

void ChartWindowManager::closeAll()
{
    if (!area)
        return;
    // At once, not at the next turn of the event loop: a window of the
    // session that ended must not take the next session's data.
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        // Removed and deleted synchronously; close() with WA_DeleteOnClose would only delete
        // later.
        area->removeSubWindow(sub);
        delete sub;
    }
}

void ChartWindowManager::reloadAll()
{
    for (SymbolChartWidget* chart : charts())
        chart->reloadChart();
}

void ChartWindowManager::closeChartDialogs()
{
    for (SymbolChartWidget* chart : charts()) {
        // findChildren searches recursively, so dialogs nested deeper under the chart are found
        // too; only visible ones are rejected.
        for (QDialog* dialog : chart->findChildren<QDialog*>()) {
            if (dialog->isVisible())
                dialog->reject();
        }
    }
}

void ChartWindowManager::applyTimeframe(QAction* action)
{
    if (!action) {
        qWarning() << "No action triggered.";
        return;
    }
    if (!area) {
        qWarning() << "UI or graphArea is null.";
        return;
    }
    QMdiSubWindow* sub = area->activeSubWindow();
    if (!sub) {
        qWarning() << "No active subwindow.";
        return;
    }
    SymbolChartWidget* chart = chartOf(sub);
    if (!chart) {
        qWarning() << "Failed to cast to SymbolChartWidget.";
        return;
    }
    // The chart reads the new period from the action itself; the manager's toolbar signal follows
    // through wire()'s queued connection.
    chart->onTimeframeChanged(action);
}

void ChartWindowManager::setActiveChartStyle(int style)
{
    if (SymbolChartWidget* chart = activeChart()) {
        chart->setChartStyle(style);
        // A queued replot, so several changes in one event-loop turn draw once.
        chart->replot(QCustomPlot::rpQueuedReplot);
    }
}

void ChartWindowManager::zoomActiveChart(bool in)
{
    SymbolChartWidget* chart = activeChart();
    if (!chart)
        return;
    const QPoint centre(chart->width() / 2, chart->height() / 2);
    // 120 is one wheel notch in Qt's eighths of a degree; the sign gives the direction.
    const QPoint notch(0, in ? 120 : -120);
    QWheelEvent wheel(centre, chart->mapToGlobal(centre), notch, notch, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false, Qt::MouseEventNotSynthesized);
    // Sent synchronously at the chart's centre, so the chart's own wheel handling does the zoom.
    QApplication::sendEvent(chart, &wheel);
}

void ChartWindowManager::resetColors()
{
    // Defaults are turned into QColor through their ARGB value, and each chart also has them
    // stored under its symbol and period.
    const QList<ChartColor> defaults = ChartManager::defaultColors();
    QVector<QColor> colors;
    for (const ChartColor& color : defaults)
        colors.append(QColor::fromRgba(color.argb()));
    for (SymbolChartWidget* chart : charts()) {
        chart->applyColors(colors);
        context->chartManager()->setChartColors(chart->symbol, chart->period(), defaults, true);
        chart->replot(QCustomPlot::rpRefreshHint);
    }
}

void ChartWindowManager::restartActiveRedrawTimer()
{
    if (SymbolChartWidget* chart = activeChart())
        chart->startRedrawTimer();
}

void ChartWindowManager::applyTradePermissions(const QString& symbol, SymbolTradePermissions permissions)
{
    for (SymbolChartWidget* chart : charts()) {
        if (chart->symbol == symbol)
            chart->setTradeButtonsEnabled(permissions.buy, permissions.sell);
    }
}

QList<WorkspaceChart> ChartWindowManager::workspaceCharts() const
{
    QList<WorkspaceChart> lines;
    for (const SymbolChartWidget* chart : charts()) {
        // Charts without a symbol are left out, so the result can be shorter than charts().
        if (chart->symbol.isEmpty())
            continue;
        WorkspaceChart line;
        line.symbol = chart->symbol;
        line.oneClickTradingVisible = chart->isOneClickTradingVisible();
        line.x = chart->x();
        line.y = chart->y();
        line.width = chart->width();
        line.height = chart->height();
        line.period = chart->period();
        lines.append(line);
    }
    return lines;
}

int ChartWindowManager::restoreCharts(const QList<WorkspaceChart>& saved)
{
    int opened = 0;
    for (const WorkspaceChart& line : saved) {
        if (line.symbol.isEmpty())
            continue;
        // A period the file does not hold as a number gets the default one,
        // not a chart that could never ask for bars.
        const int period = line.period > 0 ? line.period : DefaultPeriod;
        // Matched by symbol and period: an M1 and an H1 chart of one symbol
        // both come back.
        if (SymbolChartWidget* open = findChart(line.symbol, period)) {
            open->reloadChart();
            continue;
        }
        // One-click visibility is applied only to charts opened here, not to reloaded ones.
        if (SymbolChartWidget* chart = createNewChart(line.symbol, period)) {
            chart->setOneClickTradingVisible(line.oneClickTradingVisible);
            ++opened;
        }
    }
    // No tiling when every line was already open or failed to open, so existing window positions
    // stay.
    if (opened > 0)
        tile();
    return opened;
}

// One walk over the windows per batch, not one per tick: a batch holds a
// tick of every symbol that moved, and most have no chart.
void ChartWindowManager::applyTicks(const QList<TickData>& ticks)
{
    if (!area)
        return;
    // Built once per batch; a symbol maps to every live chart of it, for example both its M1 and
    // H1 charts.
    QHash<QString, QList<SymbolChartWidget*>> live;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        SymbolChartWidget* chart = chartOf(sub);
        if (chart && !chart->isHidden())
            live[chart->symbol].append(chart);
    }
    if (live.isEmpty())
        return;
    for (const TickData& tick : ticks) {
        // Ticks with no symbol or a zero timestamp are dropped before the lookup.
        if (tick.symbol.isEmpty() || tick.timestamp == 0)
            continue;
        const auto found = live.constFind(tick.symbol);
        if (found == live.cend())
            continue;
        for (SymbolChartWidget* chart : *found)
            chart->applyTick(tick);
    }
    // Runs once after the whole batch, not after each tick, and only when at least one live chart
    // exists.
    ChartFrameClock::instance()->drawDueFrame();
}

void ChartWindowManager::refreshPositionLines()
{
    for (SymbolChartWidget* chart : charts()) {
        if (!chart->isHidden())
            chart->refreshPositionLines();
    }
}

double ChartWindowManager::netVolume(const PositionDataStore* store, const QString& symbol)
{
    double net = 0.0;
    for (const Position& position : store->openPositions()) {
        if (position.symbol != symbol)
            continue;
        // Types are compared exactly; any type other than "buy" or "sell" adds nothing. Example:
        // buy 1.0 and sell 0.3 give 0.7.
        if (position.type == QLatin1String("buy"))
            net += position.volume;
        else if (position.type == QLatin1String("sell"))
            net -= position.volume;
    }
    return net;
}

QMap<QString, QCPAbstractItem*> ChartWindowManager::chartItemsOf(const QString& symbol) const
{
    QMap<QString, QCPAbstractItem*> items;
    // An unknown symbol gives an empty map; an item already deleted shows up as a null pointer
    // through its QPointer.
    const auto entry = chartItems.constFind(symbol);
    if (entry == chartItems.cend())
        return items;
    for (auto it = entry->cbegin(); it != entry->cend(); ++it)
        items.insert(it.key(), it.value().data());
    return items;
}

void ChartWindowManager::updateChartWithnetVolume(const QString& symbol, SymbolChartWidget* chart)
{
    if (!chart) {
        qCritical() << "Chart is null for symbol:" << symbol;
        return;
    }
    // operator[] creates the symbol's entry when it is missing.
    QMap<QString, QPointer<QCPAbstractItem>>& entry = chartItems[symbol];
    for (auto it = entry.cbegin(); it != entry.cend(); ++it) {
        // Items already deleted, or not on this chart, are only warned about; the entry is still
        // cleared below.
        if (it.value() && chart->hasItem(it.value()))
            chart->removeItem(it.value());
        else
            qWarning() << "[Client_Terminal] Chart item not in list for symbol:" << symbol << "label:" << it.key();
    }
    entry.clear();

    const double net = netVolume(context->positionStore(), symbol);
    // The tolerance hides floating residue: buys of 0.1 and 0.2 against a sell of 0.3 leave about
    // 5.6e-17, which shows no label.
    if (std::fabs(net) > 0.000001) {
        // The item is created on this chart's plot, so it goes when the chart does.
        auto* label = new QCPItemText(chart);
        label->position->setType(QCPItemPosition::ptAbsolute);
        // Absolute pixels from the plot's top-left corner, not price or time coordinates.
        label->position->setCoords(100, 25);
        // Two decimals: a net of -0.7 reads "Net Volume: -0.70".
        label->setText(tr("Net Volume: %1").arg(net, 0, 'f', 2));
        label->setFont(QFont(QStringLiteral("Arial"), 6));
        label->setColor(Qt::yellow);
        label->setBrush(QBrush(QColor(0, 0, 0, 150)));
        label->setPen(QPen(Qt::yellow));
        entry.insert(QStringLiteral("netVolume"), label);
    }
    // Hidden charts are not replotted; the new label appears on their next draw.
    if (!chart->isHidden())
        chart->replot(QCustomPlot::rpRefreshHint);
}

void ChartWindowManager::updateNetVolumes(const QStringList& symbols)
{
    // Duplicates in the input update a symbol only once.
    QStringList done;
    for (const QString& symbol : symbols) {
        if (done.contains(symbol))
            continue;
        done.append(symbol);
        // Only the first chart of the symbol that is not hidden gets the label; symbols without
        // one are skipped.
        if (SymbolChartWidget* chart = findChartForSymbol(symbol))
            updateChartWithnetVolume(symbol, chart);
    }
}
