#pragma once

#include "PositionMark.h"
#include "PositionMarkRows.h"
#include "CandleStick.h"
#include "ChartObjectData.h"
#include "IndicatorSeries.h"
#include "IndicatorTable.h"
#include "PositionLineTarget.h"
#include "PriceSeries.h"
#include "TickData.h"

#include <QColor>
#include <QList>
#include <QMutex>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

#include <qcustomplot.h>

class AxisTag;
class LiveEdge;
class BackgroundUnderlay;
class LiveLayer;
class PositionLabel;
class ChartManager;
class QAction;
class QLabel;
class QMenu;
class QContextMenuEvent;
class QDialog;
class QMouseEvent;
class QTimer;
class SymbolDataStorage;

// The chart window of one symbol at one period: bid bars at bar-index keys
// on a price axis at the right, a live last bar, a bid price tag and the
// indicator panes stacked under the price pane. Lives on the GUI thread.
//
// Ticks only mark the window dirty; the frame clock replots dirty charts.
// Bars come from ChartManager's cache and its history replies.
class SymbolChartWidget : public QCustomPlot, public PositionLineTarget
{
    Q_OBJECT

public:
    SymbolChartWidget(ChartManager* manager, QString symbol, int period, QWidget* parent = nullptr);
    ~SymbolChartWidget() override;

    // Fixed at construction.
    const QString symbol;

    QSize sizeHint() const override;
    int period() const { return m_period; }

    void reloadChart();
    void applyTick(const TickData& tick);
    // 0 bars (open-high-low-close), 1 candlesticks; shows at the next replot.
    void setChartStyle(int style);
    void startRedrawTimer();

    // The one-click panel sits in a holder at the window's top left; the
    // panel itself is handed in (the window takes it over).
    void setOneClickPanel(QWidget* panel);
    QWidget* oneClickPanelHolder() const { return panelHolder; }
    void setOneClickTradingVisible(bool visible);
    bool isOneClickTradingVisible() const { return oneClickVisible; }
    void setTradeButtonsEnabled(bool buyEnabled, bool sellEnabled);

    void setBackgroundColor(const QColor& color);
    void setAxisColor(const QColor& color);
    void setLineColor(const QColor& color);
    void setBullCandleColor(const QColor& color);
    void setBearCandleColor(const QColor& color);
    void setGridColor(const QColor& color);
    void setBullOutlineColor(const QColor& color);
    void setBearOutlineColor(const QColor& color);
    // In ChartColorRole order.
    QVector<QColor> colors() const { return m_colors; }
    void applyColors(const QVector<QColor>& colors);

    // Hands the colours to the chart manager and writes the chart settings.
    void saveChartSettings();
    // Recomputes the indicator outputs (they feed the panes and their fit)
    // and fits the value axes to the bars in view.
    void recalculateIndicators();
    // Ticks of the forming bar only mark it changed; the redraw brings the
    // indicators up to date once per frame, not once per tick.
    void recalculateFormingBar();
    // The lines whose values in view fit a pane's value axis, by pane name
    // ("Adx", "MACD", ...); set by the indicators after each calculation.
    void setPaneFitLines(const QString& pane, const QList<IndicatorSeries>& lines);
    QCPAxisRect* pane(const QString& name) const { return panes.value(name); }
    static QStringList paneNames();

    // The twenty-one indicators, in context-menu order.
    static const QVector<IndicatorSpec>& indicators() { return IndicatorTable::all(); }
    // Shows or hides an indicator (by id or menu text): a pane enters or
    // leaves the layout, an overlay's lines turn on or off. The caller
    // recalculates and saves the settings after the choice.
    void setIndicatorVisible(const QString& id, bool visible);
    bool isIndicatorVisible(const QString& id) const;
    // The shown indicator's lines by script name; empty when the name is
    // unknown or the indicator is not shown. Safe from any thread: a copy
    // taken under the same lock as recalculation and visibility changes.
    IndicatorLines indicatorSeries(const QString& name) const;
    // Per symbol in the settings store ("Indicator/<symbol>/<key>").
    void loadIndicatorSettings();
    void saveIndicatorSettings();
    // Takes a pane out of the plot layout, leaving its row empty.
    void removePaneFromLayout(QCPAxisRect* pane);
    // The plot lines of one indicator line ("Adx", "pdi"), or null.
    QCPAbstractPlottable* indicatorPlottable(const QString& id, const QString& line) const;
    // The value tooltip, offered by the mouse-move handler while an item is
    // being drawn: names the shown line nearest the cursor in the pane under
    // it; hides the tooltip when none is near.
    bool offerIndicatorTooltips(QMouseEvent* event);
    void hideIndicatorTooltip();
    // A price (`isPrice`, a line over the bars) reads with the symbol's digits.
    void showIndicatorTooltip(const IndicatorSeries& series, const QString& displayName, QMouseEvent* event,
                              bool isPrice = false);
    QString lastTooltipText() const { return lastTooltip; }

    // What the window shows, for its owner and for tests.
    const PriceSeries& priceSeries() const { return series; }
    QCPFinancial* candles() const { return candleChart; }
    QCPAxis* priceAxis() const;
    QCPAxis* barAxis() const;
    AxisTag* bidTag() const { return tag; }
    QColor bidTagColor() const { return tagColor; }
    int digits() const { return m_digits; }
    // The store the chart reads its symbol's digits from (read only), from
    // now on and at each change of the symbol list; null for none.
    void setSymbolStore(const SymbolDataStorage* store);
    bool isDirty() const { return dirty; }
    bool isRedrawScheduled() const;
    QString titleText() const;
    // The date-time format of the bottom axis' labels at a period.
    static QString timeLabelFormat(int period);
    static QLocale timeLabelLocale();

    // --- Drawing tools and drawn objects (SymbolChartWidget_drawing.cpp) ---
    enum DrawStateValue {
        DrawNone = 0,
        DrawHorizontalLine = 1,
        DrawVerticalLine = 2,
        DrawCrosshair = 3,
        DrawTrendLine = 4,
        DrawFibonacci = 5,
        DrawScaling = 6
    };
    // Written by the main window's tool actions; a use of a tool ends at the next release.
    int drawState = DrawNone;
    void startCrosshair();
    // Takes away a crosshair this window still shows after another window
    // ended the tool.
    void dropCrosshair();
    // The current period's drawn items with their names.
    QMap<QCPAbstractItem*, QString> currentObjects() const;
    bool removeObject(QCPAbstractItem* item);
    int objectCounter() const { return m_objectCounter; }
    int objectId(QCPAbstractItem* item) const;
    AxisTag* priceTagOf(QCPAbstractItem* item) const { return m_priceTags.value(item); }
    QColor lineColor() const;

    // --- Position lines (SymbolChartWidget_positions.cpp) ---
    using PositionSource = std::function<QList<PositionMark>(const QString& symbol)>;
    // The marks of the symbol's open positions and pending orders; set by the window manager.
    void setPositionSource(PositionSource source) { positionSource = std::move(source); }
    void addPositionLine(bool isBuy, double price);
    void addPositionLine(const PositionMark& mark);
    void addPositionLineAndReplot(bool isBuy, double price) override;
    void clearPositionLines();
    // Takes the marks from the position source in one pass, one replot.
    void refreshPositionLines();
    // Lays the lines out again over the bars in view, with the chart's digits.
    void layoutPositionLines();
    // What the chart marks: every open position and pending order of its symbol.
    QList<PositionMark> positionMarks() const { return m_positionMarks; }
    // The lines and labels drawn by the last replot, in the marks' order:
    // only those of marks that show something (see PositionMarkRows).
    QList<QPair<QCPItemLine*, QCPItemText*>> positionLines() const { return m_positionLines; }
    QString chartSymbol() const override { return symbol; }
    bool isChartShown() const override;

    // --- Context menu (SymbolChartWidget_menu.cpp) ---
    // The indicator code answers whether an indicator is shown and toggles it
    // (and stores its settings); until it is set the entries are disabled.
    void setIndicatorMenuHooks(std::function<bool(const QString&)> shown, std::function<void(const QString&)> toggle);
    QMenu* contextMenu() const { return menu; }
    // What a chosen menu action does; `action` may be null (menu dismissed).
    void handleMenuAction(QAction* action);
    // The English menu texts, in menu order; the entries show them translated.
    static QStringList indicatorMenuNames();
    // An indicator's menu text in the current language (by id or English
    // menu text); empty for an unknown indicator.
    static QString indicatorMenuText(const QString& id);
    // A drawn object's stored name ("Trend Line 3") as the user reads it.
    static QString objectDisplayName(const QString& storedName);
    // A position mark's label ("Buy Limit") as the user reads it.
    static QString markDisplayLabel(const QString& label);

signals:
    void timeframeChanged(int new_period);
    void drawStateFinished();
    // Each applied quote and trade-permission change, for the one-click panel.
    void quoteApplied(TickData tick);
    void tradeButtonsEnabledChanged(bool buyEnabled, bool sellEnabled);
    // A frame that redrew only the live layer (the forming bar, the last
    // points of the lines and the price tag); a whole replot emits afterReplot.
    void liveRedrawn();
    // The window took the texts of a new language; what others draw on it
    // (the net volume label) follows.
    void retranslated();

public slots:
    void onTimeframeChanged(QAction* timeframe_action);
    void onReadyChartHistory(QString symbol, int period);
    void onDrawTimer();
    void rescaleYAxis(QCPRange new_range);
    void setCandleStickData(QList<CandleStick> data);
    void updateTradeLineRange(QCPItemLine* line, QCPItemText* label, double price, QCPRange range);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setBackgroundBrush(const QColor& color);
    void setupPlot();
    void keepPricePaneHalf();
    void createPanes();
    void stylePriceAxes();
    void stylePane(QCPAxisRect* rect);
    static void skipTicks(QCPAxis* axis);
    void createCandles();
    void createLabels();
    void updateTitle();
    void requestHistory(const QList<CandleStick>& cached);
    void setBottomRange(const QCPRange& range);
    void fitPriceAxis(const QCPRange& range);
    void fitPanes(const QCPRange& range);
    void widenPanes(const QCPRange& range);
    void updateFormingBar(double bid);
    void openBar(const TickData& tick);
    void followNewestBar();
    void moveBidTag(double bid);
    void widenPriceAxis(double bid);
    QString labelStyle() const;
    void createIndicatorLines();
    void planRecalculation();
    void clearIndicatorOutputs();
    bool isShownLocked(const IndicatorSpec& spec) const;
    bool isPaneShown(const QString& id) const;
    bool isPaneShown(const QCPAxisRect* rect) const;
    QCPAxisRect* shownRectAt(const QPointF& pos) const;
    void showPane(QCPAxisRect* rect);
    void hidePane(QCPAxisRect* rect);
    void setOverlayLineVisible(const QString& id, const QString& line, bool visible);
    void computeIndicators();
    // Cuts the indicator outputs to bars 0 .. count - 1; the plot follows at
    // the next calculation.
    void keepIndicatorBars(int count);
    bool applyChangedBars(const QVector<CandleStick>& bars, qint64 changedFrom);
    // One indicator of a recalculation, with what it reads found once: the
    // panes and plot lines live as long as the chart, and each tick's
    // recalculation looked them all up by name again.
    struct RecalculationStep
    {
        const IndicatorSpec* spec = nullptr;
        bool always = false;                           // computed whether shown or not
        const QCPAxisRect* pane = nullptr;             // a pane indicator's, shown with it
        const QCPAbstractPlottable* shownBy = nullptr; // an overlay computed while this line shows
        QVector<QCPAbstractPlottable*> plots;          // one per line of the indicator
    };
    bool isWanted(const RecalculationStep& step) const;
    void pushLinesToPlot(const RecalculationStep& step);

    // Drawing (SymbolChartWidget_drawing.cpp).
    QPointF chartPoint(const QPoint& pos) const;
    int takeObjectId();
    int nextObjectId(int highest) const;
    void registerObject(QCPAbstractItem* item, int id, const QString& name);
    QCPItemStraightLine* makeStraightLine(const QPointF& p1, const QPointF& p2, const QColor& color);
    QCPItemLine* makeTrendLine(const QPointF& start, const QPointF& end);
    AxisTag* makeLineTag(double price);
    void beginHorizontalLine(const QPointF& at);
    void fibonacciClick(const QPointF& at);
    void addFibonacciLevel(double level, double x1, double x2, double price, int lineId, int labelId);
    void dragCurrentItem(const QPointF& at);
    void scaleByDrag(const QPoint& pos);
    void endCrosshair();
    void restoreObjects();
    void restoreObject(const ChartObjectData& record);
    // The chart manager went over to another account: the drawings of the
    // one before go (saved already), the new account's come with its bars.
    void followAccount();
    void saveObjects();
    QString priceText(double price) const;
    // The symbol's digits from the store or a quote: every price shown is
    // written with them.
    void followPriceDigits(int digits);
    void showAxisDigits();
    void followSymbolStore();
    std::optional<double> timeAtBar(double position) const;
    double barAtTime(double time) const; // with bars only
    void showPeriodObjects(int period, bool shown);

    // Context menu (SymbolChartWidget_menu.cpp).
    void buildContextMenu();
    void retranslateMenu();
    void runContextMenu(const QPoint& globalPos);
    void checkTimeframeAction(QAction* action);
    void pickColor(int role);
    bool runOwnedDialog(QDialog* dialog);

    // Drawing state and the registry of drawn objects.
    QCPAbstractItem* m_currentItem = nullptr;
    QCPAbstractItem* m_crosshairVertical = nullptr;
    AxisTag* m_currentTag = nullptr;
    QPoint m_scaleLastPos;
    bool m_scaleMoved = false; // a right click that did not drag opens the menu
    int m_objectCounter = 0;
    QMap<int, QMap<int, QCPAbstractItem*>> m_objects; // period -> id -> item
    QMap<QCPAbstractItem*, QString> m_objectNames;
    // Keyed by the line itself: ids of different periods may coincide.
    QMap<QCPAbstractItem*, AxisTag*> m_priceTags;
    // Periods whose saved objects were put back (or found empty); only
    // these are written back, so an unrestored period keeps its file.
    QSet<int> m_restoredPeriods;

    // Position lines (SymbolChartWidget_positions.cpp).
    QPair<QCPItemLine*, QCPItemText*> makePositionLine();
    QCPLayer* positionLabelLayer();
    QFont positionLabelFont() const;
    QString positionLabelText(const PositionMark& mark, int more) const;
    void stylePositionLine(const QPair<QCPItemLine*, QCPItemText*>& pair, const PositionMark& mark);
    void placePositionLine(QCPItemLine* line, QCPItemText* label, double price, const QCPRange& range);
    void appendPositionLine(const PositionMark& mark);
    void setPositionMarks(const QList<PositionMark>& marks);
    void keepPositionItems(int count);
    void removePositionLinesFrom(int first);
    void placePositionLines();
    void cullPositionLines();
    PositionMarkRows::Pane positionPane() const;
    void drawPositionMark(int slot, const PositionMarkRows::Shown& shown);
    QList<QRectF> overlayRects() const;
    QVector<PositionLabel*> labelsByPrice() const;
    void stepLabelsAside();

    // The items drawn: a pair per mark that shows something, made as the
    // replots need them and kept for the next one.
    QList<QPair<QCPItemLine*, QCPItemText*>> m_positionLines;
    QVector<int> m_drawnMarks;           // per pair, the mark it was styled for; -1 none
    QVector<int> m_drawnMore;            // per pair, the marks its label counts beside it
    QList<PositionMark> m_positionMarks; // every mark, in the source's order
    PositionMarkRows m_markRows;         // the marks by price, to find those in view
    QCPRange m_positionRange;            // the bars the lines were laid out over
    PositionSource positionSource;

    QMenu* menu = nullptr;
    QMenu* timeframeMenu = nullptr;
    QMenu* indicatorMenu = nullptr;
    QMenu* colourMenu = nullptr;
    QPointer<QAction> infoAction; // the entry the info label names
    QAction* oneClickAction = nullptr;
    QAction* objectListAction = nullptr;
    QMap<QAction*, int> colorActions; // action -> ChartColorRole
    QList<QAction*> indicatorActions;
    std::function<bool(const QString&)> indicatorShown;
    std::function<void(const QString&)> indicatorToggle;

    QPointer<ChartManager> chartManager;
    QPointer<const SymbolDataStorage> symbolStore;
    int m_period;
    int m_digits = 0;
    bool m_digitsKnown = false; // the symbol list or a quote brought m_digits
    bool dirty = false;
    // Dirty charts are drawn by the program's one frame clock (ChartFrameClock),
    // so an idle chart costs no wake-ups; a mouse gesture holds the drawing
    // until its release.
    bool redrawHeld = false;
    void markDirty();
    void scheduleRedraw();
    bool isOutOfSight() const;
    void holdRedraw();
    void releaseRedraw();
    bool fitting = false;
    // What a whole replot laid out: while the view is the same, a tick that
    // moved only the forming bar redraws the live layer alone.
    struct ViewState
    {
        QCPRange bars;
        QCPRange prices;
        QVector<QCPRange> panes; // the value ranges of the panes shown
        int barCount = -1;
        QSize size;
        int layoutCells = 0;
        bool operator==(const ViewState& other) const;
    };
    ViewState currentView() const;
    void rememberView();
    void placeLiveEdge();
    void redrawLive();
    ViewState drawnView;
    std::shared_ptr<LiveEdge> liveEdge;
    LiveLayer* liveLayer = nullptr;
    BackgroundUnderlay* underlay = nullptr;
    QRegion liveLayerArea() const;
    QRegion drawnLiveArea; // what the live layer's buffer holds: all it drew
    void installLiveLayer();
    bool isBaseBufferOpaque() const;
    bool isDrawLive();
    bool oneClickVisible = false;
    QLabel* titleLabel = nullptr;
    QLabel* infoLabel = nullptr;
    QWidget* panelHolder = nullptr;
    QCPFinancial* candleChart = nullptr;
    QCPFinancial* liveCandle = nullptr; // the forming bar's side of the candles, on the live layer
    AxisTag* tag = nullptr;
    QColor tagColor = Qt::green;
    QMap<QString, QCPAxisRect*> panes;  // the sixteen indicator panes and four companion rects
    QSet<const QCPAxisRect*> paneRects; // the same, to tell a pane from the price pane
    QMap<QString, QList<IndicatorSeries>> paneFitLines;
    QVector<QColor> m_colors;
    PriceSeries series;
    // Guards the outputs and the shown state against the script thread.
    mutable QMutex indicatorLock;
    QMap<QString, IndicatorLines> indicatorOutputs;                     // by indicator id
    QMap<QString, QMap<QString, QCPAbstractPlottable*>> indicatorPlots; // id -> line -> plottable
    // Per indicator id: the bars the outputs had when their lines last
    // reached the plot; absent, the plot lines are replaced whole.
    QMap<QString, int> plottedBars;
    QVector<RecalculationStep> recalculationSteps; // in the recalculation order
    bool formingBarChanged = false;                // since the last calculation
    // The chart manager's history revision this window's bars reflect; 0
    // when they came from elsewhere.
    quint64 historyRevision = 0;
    QString lastTooltip;
};
