// Construction, plot set-up, labels, redraw timer and the one-click panel.
#include "SymbolChartWidget.h"

#include "AxisTag.h"
#include "ChartManager.h"
#include "LiveEdge.h"
#include "LiveLayer.h"
#include "SplitPlottable.h"
#include "ChartObjectCounter.h"
#include "ChartTimeframe.h"
#include "MyDateTimeTicker.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include "BackgroundUnderlay.h"
#include "ChartFrameClock.h"

namespace {
constexpr int paneMaximumHeight = 100;
constexpr int paneLeastMargin = 4;
constexpr double candleWidth = 0.6;

// Initial colours in ChartColorRole order; the chart manager's colours
// replace them as soon as the window has one.
QVector<QColor> initialColors()
{
    return {Qt::black,         Qt::white,          Qt::white,           QColor(0, 255, 255),
            QColor(255, 0, 0), QColor(70, 70, 70), QColor(0, 255, 255), QColor(255, 0, 0)};
}

// The indicator panes, and the four rects that keep the overlays company.
const QStringList panesBeforeOverlays = {"Adx", "CommodityChannelIndex", "MACD", "Momentum"};
const QStringList companionRects = {"MovingAverage", "ParabolicSAR", "Envelopes", "Alligator"};
const QStringList panesAfterOverlays = {"RSI",
                                        "StandardDeviation",
                                        "ForceIndex",
                                        "WilliamsPercentRange",
                                        "AverageTrueRange",
                                        "DeMarker",
                                        "AccumulationDistribution",
                                        "OnBalanceVolume",
                                        "MoneyFlowIndex",
                                        "RelativeVigorIndex",
                                        "BearsPower",
                                        "BullsPower"};
} // namespace

SymbolChartWidget::SymbolChartWidget(ChartManager* manager, QString symbolName, int period, QWidget* parent)
    : QCustomPlot(parent)
    , symbol(std::move(symbolName))
    , chartManager(manager)
    , m_period(period)
    , liveEdge(std::make_shared<LiveEdge>())
    , m_colors(initialColors())
{
    QPixmap icon(1, 1);
    icon.fill(Qt::transparent);
    setWindowIcon(QIcon(icon));
    updateTitle();

    setupPlot();
    createLabels();
    buildContextMenu();
    m_objectCounter = ChartObjectCounter::stored(symbol);

    if (chartManager) {
        connect(chartManager, &ChartManager::readyChartHistory, this, &SymbolChartWidget::onReadyChartHistory,
                Qt::QueuedConnection);
        connect(chartManager, &ChartManager::accountAboutToChange, this, &SymbolChartWidget::saveChartSettings);
        connect(chartManager, &ChartManager::accountChanged, this, &SymbolChartWidget::followAccount);
        reloadChart();
    }
    loadIndicatorSettings();
    // The context menu's indicator entries show and toggle this chart's indicators.
    // The menu recalculates and saves the settings after every choice.
    setIndicatorMenuHooks([this](const QString& name) { return isIndicatorVisible(name); },
                          [this](const QString& name) { setIndicatorVisible(name, !isIndicatorVisible(name)); });
    setMouseTracking(true);
    // After the layout: a replot of a resized chart lays its panes out anew,
    // and labels placed by the old rows were drawn half outside the pane.
    connect(this, &QCustomPlot::afterLayout, this, &SymbolChartWidget::cullPositionLines);
    connect(this, &QCustomPlot::beforeReplot, this, &SymbolChartWidget::placeLiveEdge);
    connect(this, &QCustomPlot::afterReplot, this, &SymbolChartWidget::rememberView);

    // Bars drag sideways only; the price axis follows through the fit.
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeDragAxes(xAxis, nullptr);
    axisRect()->setRangeZoom(Qt::Horizontal);
    axisRect()->setRangeZoomAxes(xAxis, nullptr);
}

SymbolChartWidget::~SymbolChartWidget()
{
    if (chartManager)
        saveChartSettings();
}

QSize SymbolChartWidget::sizeHint() const
{
    return QSize(800, 600);
}

QStringList SymbolChartWidget::paneNames()
{
    return panesBeforeOverlays + panesAfterOverlays;
}

QCPAxis* SymbolChartWidget::priceAxis() const
{
    return yAxis2;
}

QCPAxis* SymbolChartWidget::barAxis() const
{
    return xAxis;
}

void SymbolChartWidget::setupPlot()
{
    installLiveLayer();
    positionLabelLayer(); // made with the others, before any buffer is drawn
    createPanes();
    plotLayout()->setFillOrder(QCPLayoutGrid::foRowsFirst, true);
    plotLayout()->setRowSpacing(0);
    plotLayout()->setColumnSpacing(0);

    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &SymbolChartWidget::rescaleYAxis);
    for (QCPAxisRect* rect : qAsConst(panes))
        connect(rect->axis(QCPAxis::atBottom), qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
                &SymbolChartWidget::rescaleYAxis);
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // The legend is never shown, yet every replot lays out an entry per
    // plottable (text measuring for thirty-odd indicator lines): keep it empty.
    setAutoAddPlottableToLegend(false);

    // A fixed right margin keeps the price axis at one width; panes copy it.
    QCPAxisRect* price = axisRect();
    price->setAutoMargins(QCP::msLeft | QCP::msTop | QCP::msBottom);
    const int axisWidth = QFontMetrics(yAxis->tickLabelFont()).horizontalAdvance(QStringLiteral("000000000"));
    price->setMargins(QMargins(0, 0, axisWidth, 0));
    setBackgroundBrush(m_colors.at(0));
    stylePriceAxes();
    for (const QString& name : paneNames())
        stylePane(panes.value(name));
    createCandles();
    createIndicatorLines();
    planRecalculation();

    tag = new AxisTag(yAxis2);
    tag->setPen(QPen(Qt::white));
}

// The price tag's layer, on top of all, also takes the forming bar's side of
// the candles and lines (see LiveEdge): a tick redraws that layer alone. It
// stands in for QCustomPlot's own overlay layer, still empty here.
void SymbolChartWidget::installLiveLayer()
{
    const QString name = QStringLiteral("overlay");
    const int at = layer(name)->index();
    removeLayer(layer(name));
    liveLayer = new LiveLayer(this, name);
    mLayers.insert(at, liveLayer);
    updateLayerIndices();
    liveLayer->setMode(QCPLayer::lmBuffered);
    // First in the buffer the layers below the live one share.
    const QString underlayName = QStringLiteral("underlay");
    addLayer(underlayName, layer(0), limBelow);
    underlay = new BackgroundUnderlay(this, underlayName);
    setupPaintBuffers();
}

// Whether the first paint buffer holds the background colour under all its
// layers (see BackgroundUnderlay), so that it covers the window as it is.
bool SymbolChartWidget::isBaseBufferOpaque() const
{
    if (!underlay || !underlay->laidColour().isValid() || underlay->laidColour() != underlay->colour()
        || !mBackgroundPixmap.isNull() || mPaintBuffers.isEmpty() || mPaintBuffers.first()->invalidated())
        return false;
    // The underlay's layer draws first into the first buffer.
    return !mLayers.isEmpty() && mLayers.first() == underlay->layer();
}

void SymbolChartWidget::createPanes()
{
    // Outside every layout until an indicator shows them.
    for (const QStringList* names : {&panesBeforeOverlays, &companionRects, &panesAfterOverlays}) {
        for (const QString& name : *names)
            panes.insert(name, new QCPAxisRect(this));
    }
    for (QCPAxisRect* rect : qAsConst(panes))
        paneRects.insert(rect);
}

void SymbolChartWidget::stylePriceAxes()
{
    QFont font = xAxis->tickLabelFont();
    font.setPointSize(8);
    xAxis->setTickLabelFont(font);
    yAxis2->setTickLabelFont(font);

    const QColor axisColor = m_colors.at(1);
    QPen grid = yAxis2->grid()->pen();
    grid.setColor(m_colors.at(5));
    yAxis2->setVisible(true);
    yAxis2->setTickLabels(true);
    yAxis2->grid()->setVisible(true);
    yAxis2->grid()->setPen(grid);
    yAxis2->setSubTicks(false);
    yAxis->setVisible(false);
    skipTicks(yAxis);
    skipTicks(xAxis2);
    xAxis->grid()->setPen(grid);
    for (QCPAxis* axis : {xAxis, yAxis2}) {
        axis->setBasePen(QPen(axisColor));
        axis->setTickPen(QPen(axisColor));
        axis->setTickLabelColor(axisColor);
    }
    auto ticker = QSharedPointer<MyDateTimeTicker>::create();
    ticker->setDateTimeFormat(timeLabelFormat(m_period));
    ticker->setNameLocale(timeLabelLocale());
    ticker->setLabelAxis(xAxis);
    xAxis->setTicker(ticker);
}

// Month names on the time axis follow the chosen language.
QLocale SymbolChartWidget::timeLabelLocale()
{
    //: The locale whose month names the chart's time axis uses (e.g. tr_TR).
    return QLocale(tr("en_US"));
}

// A hidden axis still makes its ticks and labels at every replot while it
// has ticks, labels or a grid; none of them is seen.
void SymbolChartWidget::skipTicks(QCPAxis* axis)
{
    axis->setTicks(false);
    axis->setTickLabels(false);
    axis->grid()->setVisible(false);
}

// Weekly and monthly bars span years: their labels carry the year, and the
// time of day (always the same) gives way to it.
QString SymbolChartWidget::timeLabelFormat(int period)
{
    if (ChartTimeframe::isMonthly(period))
        return QStringLiteral("MMM yyyy");
    if (period >= 10080)
        return QStringLiteral("dd MMM yyyy");
    return QStringLiteral("dd MMM HH:mm");
}

void SymbolChartWidget::stylePane(QCPAxisRect* rect)
{
    rect->setAutoMargins(axisRect()->autoMargins());
    rect->setMargins(axisRect()->margins());
    rect->setVisible(false);
    for (QCPAxis* hidden : {rect->axis(QCPAxis::atLeft), rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atTop)}) {
        hidden->setVisible(false);
        skipTicks(hidden);
    }
    QCPAxis* value = rect->axis(QCPAxis::atRight);
    value->setVisible(true);
    value->grid()->setVisible(true);
    value->setTickLabelColor(m_colors.at(1));
    value->setBasePen(QPen(m_colors.at(1)));
    value->ticker()->setTickCount(3);
    rect->setMaximumSize(QWIDGETSIZE_MAX, paneMaximumHeight);
    // Small minimums, so that many panes share what the price pane leaves
    // (at least half of the window stays the price pane's).
    rect->setMinimumSize(rect->minimumSize().width(), 0);
    QMargins least = rect->minimumMargins();
    least.setTop(paneLeastMargin);
    least.setBottom(paneLeastMargin);
    rect->setMinimumMargins(least);
}

void SymbolChartWidget::createCandles()
{
    candleChart = new SplitPlottable<QCPFinancial>(xAxis, yAxis2, liveEdge);
    candleChart->setName(QStringLiteral("Candlestick"));
    candleChart->setChartStyle(QCPFinancial::csCandlestick);
    candleChart->setWidth(candleWidth);
    candleChart->setTwoColored(true);
    candleChart->setBrushPositive(QBrush(QColor(0, 200, 200)));
    candleChart->setPenPositive(QPen(QColor(0, 200, 200)));
    candleChart->setBrushNegative(QBrush(QColor(220, 38, 38)));
    candleChart->setPenNegative(QPen(QColor(220, 38, 38)));
    // Upright bodies and wicks: smoothing their edges shows nothing and
    // costs the most of their drawing.
    candleChart->setAntialiased(false);
    candleChart->setAntialiasedFill(false);
    liveCandle = new SplitPlottable<QCPFinancial>(xAxis, yAxis2, liveEdge, candleChart);
    liveCandle->setLayer(liveLayer);
}

void SymbolChartWidget::createLabels()
{
    titleLabel = new QLabel(this);
    titleLabel->setTextFormat(Qt::PlainText); // the symbol is the server's text
    titleLabel->setStyleSheet(labelStyle());
    updateTitle();

    infoLabel = new QLabel(this);
    infoLabel->setStyleSheet(labelStyle());
    infoLabel->setGeometry(10, 50, 110, 15);

    // Where the one-click trading panel goes.
    panelHolder = new QWidget(this);
    panelHolder->setObjectName(QStringLiteral("oneClickPanelHolder"));
    panelHolder->setGeometry(10, 40, 240, 55);
    panelHolder->setLayout(new QVBoxLayout);
    panelHolder->layout()->setContentsMargins(0, 0, 0, 0);
    panelHolder->hide();
}

QString SymbolChartWidget::labelStyle() const
{
    return QStringLiteral("QLabel { color: %1; font-size: 12px}").arg(m_colors.at(1).name(QColor::HexArgb));
}

void SymbolChartWidget::updateTitle()
{
    const QString label = ChartTimeframe::label(m_period);
    setWindowTitle(QStringLiteral("%1, %2").arg(symbol, label));
    if (titleLabel) {
        titleLabel->setText(tr("Chart: %1 Time Frame: %2").arg(symbol, label));
        titleLabel->adjustSize();
    }
}

QString SymbolChartWidget::titleText() const
{
    return titleLabel ? titleLabel->text() : QString();
}

// The frame clock's call: draws what changed since the last frame; when
// only the forming bar and its tag moved, that is the live layer alone.
void SymbolChartWidget::onDrawTimer()
{
    if (!dirty || redrawHeld || isOutOfSight())
        return;
    dirty = false;
    recalculateFormingBar();
    if (currentView() == drawnView)
        redrawLive();
    else
        replot();
}

// Whether the next draw is a redraw of the live layer alone.
bool SymbolChartWidget::isDrawLive()
{
    return currentView() == drawnView && !hasInvalidatedPaintBuffers();
}

// Only the live layer's buffer is drawn, and only the pixels it changed
// (of those the forming bar, its lines and the price tag covered and now
// cover) are repainted: a tick mostly moves a few rows of the bar and a
// digit of the tag. A paint buffer due for a whole replot (a resize, a layer
// change) replots all.
void SymbolChartWidget::redrawLive()
{
    const QRegion before = drawnLiveArea;
    if (hasInvalidatedPaintBuffers() || !liveLayer->redrawBuffer(before)) {
        replot();
        return;
    }
    drawnLiveArea = liveLayerArea();
    update(liveLayer->changedArea(before + drawnLiveArea));
    emit liveRedrawn();
}

// What the live layer's buffer holds: the area each live part last drew and
// the price tag's. A layerable there that cannot tell (none so far) makes
// it the whole window.
QRegion SymbolChartWidget::liveLayerArea() const
{
    if (!liveEdge->isSet())
        return QRegion(rect());
    QRegion area(tag->pixelArea());
    for (QCPLayerable* child : liveLayer->children()) {
        if (const auto* part = dynamic_cast<const LivePart*>(child))
            area += part->drawnArea();
        else if (!tag->owns(child))
            return QRegion(rect());
    }
    return area & rect();
}

bool SymbolChartWidget::ViewState::operator==(const ViewState& other) const
{
    return bars == other.bars && prices == other.prices && panes == other.panes && barCount == other.barCount
           && size == other.size && layoutCells == other.layoutCells;
}

SymbolChartWidget::ViewState SymbolChartWidget::currentView() const
{
    ViewState view;
    view.bars = xAxis->range();
    view.prices = yAxis2->range();
    // The panes laid out, found from the layout's few cells: walking all
    // twenty panes each frame cost a cache miss apiece.
    QCPLayoutGrid* layout = plotLayout();
    for (int i = 0; i < layout->elementCount(); ++i) {
        auto* rect = qobject_cast<QCPAxisRect*>(layout->elementAt(i));
        if (rect && rect->visible() && paneRects.contains(rect))
            view.panes.append(rect->axis(QCPAxis::atRight)->range());
    }
    view.barCount = series.size();
    view.size = size();
    view.layoutCells = plotLayout()->elementCount();
    return view;
}

void SymbolChartWidget::rememberView()
{
    drawnView = currentView();
    drawnLiveArea = tag ? liveLayerArea() : QRegion(rect());
}

// Set before each whole replot; the live layer's redraws keep it, as the
// bar count is part of the view they require.
void SymbolChartWidget::placeLiveEdge()
{
    liveEdge->setLastKey(series.isEmpty() ? qQNaN() : double(series.size() - 1));
}

// A chart in a window nobody can see (a hidden or minimized chart window)
// draws nothing; it is drawn when shown again. A chart outside any window,
// as tests build it, draws as usual.
bool SymbolChartWidget::isOutOfSight() const
{
    return parentWidget() && !isVisible();
}

bool SymbolChartWidget::isRedrawScheduled() const
{
    return ChartFrameClock::instance()->isRequested(this);
}

void SymbolChartWidget::scheduleRedraw()
{
    if (dirty && !redrawHeld && !isOutOfSight())
        ChartFrameClock::instance()->request(
            this, [this] { onDrawTimer(); }, [this] { return isDrawLive(); });
}

void SymbolChartWidget::markDirty()
{
    dirty = true;
    // A press whose release never reached this window (a modal box or a
    // popup took it) must not stop redrawing for good.
    if (redrawHeld && QGuiApplication::mouseButtons() == Qt::NoButton)
        redrawHeld = false;
    scheduleRedraw();
}

void SymbolChartWidget::holdRedraw()
{
    redrawHeld = true;
    ChartFrameClock::instance()->cancel(this);
}

void SymbolChartWidget::releaseRedraw()
{
    redrawHeld = false;
    scheduleRedraw();
}

void SymbolChartWidget::startRedrawTimer()
{
    releaseRedraw();
}

void SymbolChartWidget::focusInEvent(QFocusEvent* event)
{
    QCustomPlot::focusInEvent(event);
    if (!isRedrawScheduled())
        releaseRedraw();
}

void SymbolChartWidget::showEvent(QShowEvent* event)
{
    QCustomPlot::showEvent(event);
    scheduleRedraw();
}

// A language switch reaches every widget: the title, the menu and the
// position labels take the new texts at once.
void SymbolChartWidget::changeEvent(QEvent* event)
{
    QCustomPlot::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    updateTitle();
    if (auto ticker = xAxis->ticker().dynamicCast<MyDateTimeTicker>())
        ticker->setNameLocale(timeLabelLocale());
    retranslateMenu();
    placePositionLines();
    emit retranslated();
    replot(QCustomPlot::rpQueuedReplot);
}

void SymbolChartWidget::resizeEvent(QResizeEvent* event)
{
    keepPricePaneHalf();
    QCustomPlot::resizeEvent(event);
}

// As QCustomPlot paints, but without its antialiasing hint: an antialiased
// fill of the aligned background gives the same pixels through the slow
// path, and after every tick it cost more than the layers drawn over it.
// The layers' buffers are drawn pixel for pixel, where the hint changes
// nothing.
void SymbolChartWidget::paintEvent(QPaintEvent* event)
{
    if (!qFuzzyCompare(bufferDevicePixelRatio(), devicePixelRatioF())) {
        QCustomPlot::paintEvent(event); // it adapts its buffers and replots
        return;
    }
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    // Rectangle by rectangle, each under its own clip rectangle: under the
    // event's clip of several rectangles (a tick's column and its price
    // tag) each fill and each buffer's blit goes span by span.
    // An opaque first buffer already holds the background: it is copied,
    // not blended over a fill of its own colour.
    const bool opaqueBase = isBaseBufferOpaque();
    for (const QRect& rect : event->region()) {
        painter.setClipRect(rect);
        if (!opaqueBase) {
            if (mBackgroundBrush.style() != Qt::NoBrush)
                painter.fillRect(rect & mViewport, mBackgroundBrush);
            drawBackground(&painter);
        }
        for (int i = 0; i < mPaintBuffers.size(); ++i) {
            const bool copied = opaqueBase && i == 0;
            if (copied)
                painter.setCompositionMode(QPainter::CompositionMode_Source);
            mPaintBuffers.at(i)->draw(&painter);
            if (copied)
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
}

// However many panes are shown, the bars keep at least half of the window;
// the panes share the rest.
void SymbolChartWidget::keepPricePaneHalf()
{
    axisRect()->setMinimumSize(axisRect()->minimumSize().width(), height() / 2);
}

void SymbolChartWidget::setChartStyle(int style)
{
    candleChart->setChartStyle(style == 0 ? QCPFinancial::csOhlc : QCPFinancial::csCandlestick);
}

void SymbolChartWidget::setOneClickPanel(QWidget* panel)
{
    if (!panel)
        return;
    panelHolder->layout()->addWidget(panel);
}

void SymbolChartWidget::setOneClickTradingVisible(bool visible)
{
    oneClickVisible = visible;
    panelHolder->setVisible(visible);
    // The position labels step aside from the panel, or back, at a replot.
    replot(QCustomPlot::rpQueuedReplot);
}

void SymbolChartWidget::setTradeButtonsEnabled(bool buyEnabled, bool sellEnabled)
{
    emit tradeButtonsEnabledChanged(buyEnabled, sellEnabled);
}

void SymbolChartWidget::saveChartSettings()
{
    if (!chartManager)
        return;
    QList<ChartColor> list;
    for (const QColor& color : qAsConst(m_colors))
        list.append(ChartColor::fromArgb(color.rgba()));
    chartManager->setChartColors(symbol, m_period, list, false);
    saveObjects();
    chartManager->saveChartSettings(symbol, m_period);
}
