// Drawing tools of a chart window (lines, crosshair, Fibonacci retracement,
// right-drag price scaling) and the per-period registry of drawn objects
// with its save to and restore from the chart settings.
#include "SymbolChartWidget.h"

#include "AxisTag.h"
#include "ChartColorRole.h"
#include "ChartManager.h"
#include "ChartObjectCounter.h"
#include "ChartTimeframe.h"
#include "Logger.h"
#include "PriceAxisTicker.h"
#include "PriceDigits.h"
#include "SymbolDataStorage.h"

#include <QHash>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QtMath>
#include <algorithm>

namespace {
constexpr int redrawIntervalMs = 50;
const QColor crosshairColor(160, 160, 164);
const QColor fibonacciColor(255, 255, 0);
const double fibonacciLevels[] = {0, 23.6, 38.2, 50, 61.8, 100};

// The first click of a retracement may be in one window and the second in
// another, so the anchor is shared by all chart windows. Bar positions mean
// different times in windows of other periods or other histories: the
// first click's time goes with it.
struct FibonacciAnchor
{
    int stage = 0;
    QPointF first;
    QPointer<const SymbolChartWidget> window;
    int period = 0;
    std::optional<double> time; // none when the first window had no bars
};
FibonacciAnchor& fibonacciAnchor()
{
    static FibonacciAnchor anchor;
    return anchor;
}

// The highest id handed out per symbol in this process: two windows of one
// symbol read the same stored counter and must not both hand out its next id.
QHash<QString, int>& issuedIds()
{
    static QHash<QString, int> ids;
    return ids;
}

int wholeBar(double position)
{
    return int(position + 0.5);
}

QString levelText(double level)
{
    return QString::number(level, 'g', 6);
}

// The length of a bar in seconds, for positions beyond the bars.
double barSeconds(int period)
{
    constexpr double monthSeconds = 30.0 * 86400.0;
    return ChartTimeframe::isMonthly(period) ? monthSeconds : double(period) * 60.0;
}
} // namespace

// The time at a bar position: between two bars in proportion (nights and
// weekends have no bars), beyond them by the period's length.
std::optional<double> SymbolChartWidget::timeAtBar(double position) const
{
    const QVector<double>& times = series.time;
    const int n = times.size();
    if (n == 0)
        return std::nullopt;
    if (position <= 0)
        return times.first() + position * barSeconds(m_period);
    if (position >= n - 1)
        return times.last() + (position - (n - 1)) * barSeconds(m_period);
    const int bar = int(position);
    return times.at(bar) + (position - bar) * (times.at(bar + 1) - times.at(bar));
}

// The bar position of a time: the inverse of timeAtBar.
double SymbolChartWidget::barAtTime(double time) const
{
    const QVector<double>& times = series.time;
    const int n = times.size();
    if (time <= times.first())
        return (time - times.first()) / barSeconds(m_period);
    if (time >= times.last())
        return (n - 1) + (time - times.last()) / barSeconds(m_period);
    const int bar = int(std::upper_bound(times.cbegin(), times.cend(), time) - times.cbegin()) - 1;
    const double span = times.at(bar + 1) - times.at(bar);
    return bar + (span > 0 ? (time - times.at(bar)) / span : 0.0);
}

// Objects are saved under English names (the restore reads their kind from
// the name); the object list shows them in the user's language.
QString SymbolChartWidget::objectDisplayName(const QString& storedName)
{
    static const QRegularExpression line(QStringLiteral("^(Horizontal|Vertical|Trend) Line (\\d+)$"));
    static const QRegularExpression fibonacci(QStringLiteral("^Fibonacci( Label)? (\\d+) \\((.*)%\\)$"));
    const QRegularExpressionMatch lineMatch = line.match(storedName);
    if (lineMatch.hasMatch()) {
        const QString kind = lineMatch.captured(1);
        const QString id = lineMatch.captured(2);
        if (kind == QLatin1String("Horizontal"))
            return tr("Horizontal Line %1").arg(id);
        if (kind == QLatin1String("Vertical"))
            return tr("Vertical Line %1").arg(id);
        return tr("Trend Line %1").arg(id);
    }
    const QRegularExpressionMatch fibonacciMatch = fibonacci.match(storedName);
    if (fibonacciMatch.hasMatch()) {
        const QString id = fibonacciMatch.captured(2);
        const QString level = fibonacciMatch.captured(3);
        return fibonacciMatch.captured(1).isEmpty() ? tr("Fibonacci %1 (%2%)").arg(id, level)
                                                    : tr("Fibonacci Label %1 (%2%)").arg(id, level);
    }
    return storedName;
}

QColor SymbolChartWidget::lineColor() const
{
    return m_colors.at(int(ChartColorRole::Line));
}

// Until the symbol list or a quote brings the symbol's digits (a chart
// without a store, or a symbol not listed yet) a price is shown with six
// significant digits: fixed notation with no digits would read "1" for
// 1.08321, and every price is written again when the digits come.
QString SymbolChartWidget::priceText(double price) const
{
    if (!m_digitsKnown)
        return QString::number(price, 'g', 6);
    return QString::number(price, 'f', PriceDigits::clamped(m_digits));
}

// From the symbol store when the chart opens and when the symbol list
// changes, and from each quote: every price the chart shows is written
// with them from then on, those shown already at once.
void SymbolChartWidget::followPriceDigits(int digits)
{
    if (m_digitsKnown && digits == m_digits)
        return;
    m_digits = digits;
    m_digitsKnown = true;
    for (AxisTag* priceTag : qAsConst(m_priceTags))
        priceTag->setText(priceText(priceTag->value));
    if (m_currentTag)
        m_currentTag->setText(priceText(m_currentTag->value));
    showAxisDigits();
    placePositionLines();
    // The axis and the labels are drawn by a whole replot, at the next frame
    // (a hidden chart's when it shows).
    drawnView = ViewState();
    markDirty();
}

void SymbolChartWidget::showAxisDigits()
{
    auto ticker = QSharedPointer<PriceAxisTicker>::create();
    ticker->setDigits(m_digits);
    yAxis2->setTicker(ticker);
    yAxis2->setNumberFormat(QStringLiteral("f"));
    yAxis2->setNumberPrecision(PriceDigits::clamped(m_digits));
}

void SymbolChartWidget::setSymbolStore(const SymbolDataStorage* store)
{
    if (symbolStore)
        disconnect(symbolStore, nullptr, this, nullptr);
    symbolStore = store;
    if (!store)
        return;
    connect(store, &SymbolDataStorage::symbolSettingChanged, this, &SymbolChartWidget::followSymbolStore);
    followSymbolStore();
}

// A symbol the list does not hold (not yet, or no longer) leaves the
// digits as they are.
void SymbolChartWidget::followSymbolStore()
{
    if (!symbolStore)
        return;
    const SymbolInfo info = symbolStore->symbolInfo(symbol);
    if (!info.name.isEmpty())
        followPriceDigits(info.digits);
}

// A window shows the objects of its period only: their points are bar
// indices of that period's bars, which mean other times on another period.
void SymbolChartWidget::showPeriodObjects(int period, bool shown)
{
    for (QCPAbstractItem* item : m_objects.value(period)) {
        item->setVisible(shown);
        if (AxisTag* priceTag = m_priceTags.value(item))
            priceTag->setVisible(shown);
    }
}

QPointF SymbolChartWidget::chartPoint(const QPoint& pos) const
{
    return QPointF(xAxis->pixelToCoord(pos.x()), yAxis2->pixelToCoord(pos.y()));
}

int SymbolChartWidget::takeObjectId()
{
    int& issued = issuedIds()[symbol];
    const int highest = std::max({m_objectCounter, issued, ChartObjectCounter::stored(symbol)});
    m_objectCounter = nextObjectId(highest);
    issued = std::max(issued, m_objectCounter);
    return m_objectCounter;
}

// Within the id bound; past it, an id the current period does not use.
int SymbolChartWidget::nextObjectId(int highest) const
{
    const QMap<int, QCPAbstractItem*> current = m_objects.value(m_period);
    return ChartObjectCounter::nextId(highest,
                                      [&current](int id) { return current.contains(id) || current.contains(id + 1); });
}

void SymbolChartWidget::registerObject(QCPAbstractItem* item, int id, const QString& name)
{
    m_objects[m_period].insert(id, item);
    m_objectNames.insert(item, name);
}

int SymbolChartWidget::objectId(QCPAbstractItem* item) const
{
    const QMap<int, QCPAbstractItem*> current = m_objects.value(m_period);
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        if (it.value() == item)
            return it.key();
    }
    return -1;
}

QCPItemStraightLine* SymbolChartWidget::makeStraightLine(const QPointF& p1, const QPointF& p2, const QColor& color)
{
    auto* line = new QCPItemStraightLine(this);
    line->setPen(QPen(color, 1));
    for (QCPItemPosition* point : {line->point1, line->point2}) {
        point->setType(QCPItemPosition::ptPlotCoords);
        point->setAxes(xAxis, yAxis2);
    }
    line->point1->setCoords(p1);
    line->point2->setCoords(p2);
    return line;
}

QCPItemLine* SymbolChartWidget::makeTrendLine(const QPointF& start, const QPointF& end)
{
    auto* line = new QCPItemLine(this);
    line->setPen(QPen(lineColor(), 1));
    for (QCPItemPosition* point : {line->start, line->end}) {
        point->setType(QCPItemPosition::ptPlotCoords);
        point->setAxes(xAxis, yAxis2);
    }
    line->start->setCoords(start);
    line->end->setCoords(end);
    return line;
}

AxisTag* SymbolChartWidget::makeLineTag(double price)
{
    auto* priceTag = new AxisTag(yAxis2);
    priceTag->setPen(Qt::NoPen);
    priceTag->setBrush(QBrush(lineColor()));
    priceTag->setText(priceText(price));
    priceTag->updatePosition(price);
    return priceTag;
}

void SymbolChartWidget::beginHorizontalLine(const QPointF& at)
{
    const int id = takeObjectId();
    auto* line = makeStraightLine(QPointF(0, at.y()), QPointF(wholeBar(at.x()), at.y()), lineColor());
    registerObject(line, id, QStringLiteral("Horizontal Line %1").arg(id));
    m_currentItem = line;
    m_currentTag = makeLineTag(at.y());
    m_priceTags.insert(line, m_currentTag);
}

void SymbolChartWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_currentItem)
        return;
    holdRedraw();
    const QPointF at = chartPoint(event->pos());
    const int bar = wholeBar(at.x());
    if (drawState == DrawNone && event->button() == Qt::RightButton) {
        drawState = DrawScaling;
        m_scaleLastPos = event->pos();
        m_scaleMoved = false;
    } else if (drawState == DrawHorizontalLine) {
        beginHorizontalLine(at);
    } else if (drawState == DrawVerticalLine) {
        const int id = takeObjectId();
        auto* line = makeStraightLine(QPointF(bar, 0), QPointF(bar, at.y()), lineColor());
        registerObject(line, id, QStringLiteral("Vertical Line %1").arg(id));
        m_currentItem = line;
    } else if (drawState == DrawTrendLine) {
        const int id = takeObjectId();
        auto* line = makeTrendLine(QPointF(bar, at.y()), QPointF(bar, at.y() + 1));
        registerObject(line, id, QStringLiteral("Trend Line %1").arg(id));
        m_currentItem = line;
    } else if (drawState == DrawFibonacci) {
        fibonacciClick(at);
    } else {
        QCustomPlot::mousePressEvent(event);
    }
}

void SymbolChartWidget::fibonacciClick(const QPointF& at)
{
    FibonacciAnchor& anchor = fibonacciAnchor();
    if (anchor.stage == 0) {
        auto* box = new QMessageBox(QMessageBox::Information, tr("Draw Fibonacci Retracement"),
                                    tr("Now click on the lowest Candle."), QMessageBox::Ok, this);
        if (!runOwnedDialog(box))
            return; // the window closed under its box
        anchor.first = at;
        anchor.window = this;
        anchor.period = m_period;
        anchor.time = timeAtBar(at.x());
        anchor.stage = 1;
        // The box took this click's release: redrawing resumes here.
        releaseRedraw();
        return;
    }
    // The first click's bar here: its own position in the same window and
    // period, else the bar of its time.
    double firstBar = anchor.first.x();
    const bool sameBars = anchor.window == this && anchor.period == m_period;
    if (!sameBars && anchor.time && !series.isEmpty())
        firstBar = barAtTime(*anchor.time);
    for (double level : fibonacciLevels) {
        const double price = at.y() + (level / 100.0) * (anchor.first.y() - at.y());
        const int lineId = takeObjectId();
        addFibonacciLevel(level, firstBar, at.x(), price, lineId, takeObjectId());
    }
    anchor.stage = 0;
}

void SymbolChartWidget::addFibonacciLevel(double level, double x1, double x2, double price, int lineId, int labelId)
{
    auto* line = makeStraightLine(QPointF(x1, price), QPointF(x2, price), fibonacciColor);
    registerObject(line, lineId, QStringLiteral("Fibonacci %1 (%2%)").arg(lineId).arg(levelText(level)));
    auto* label = new QCPItemText(this);
    label->position->setType(QCPItemPosition::ptPlotCoords);
    label->position->setAxes(xAxis, yAxis2);
    label->position->setCoords(x2, price);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setColor(fibonacciColor);
    label->setText(levelText(level) + QLatin1Char('%'));
    registerObject(label, labelId, QStringLiteral("Fibonacci Label %1 (%2%)").arg(labelId).arg(levelText(level)));
}

void SymbolChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (drawState == DrawScaling && (event->buttons() & Qt::RightButton)) {
        scaleByDrag(event->pos());
        return;
    }
    // Value tooltips while an item is being drawn (a line, the crosshair):
    // then the cursor stands on a bar and a price the user is choosing.
    if (!m_currentItem) {
        hideIndicatorTooltip();
        QCustomPlot::mouseMoveEvent(event);
        return;
    }
    offerIndicatorTooltips(event);
    if (drawState == DrawNone || drawState == DrawFibonacci || drawState == DrawScaling) {
        QCustomPlot::mouseMoveEvent(event);
        return;
    }
    dragCurrentItem(chartPoint(event->pos()));
}

void SymbolChartWidget::dragCurrentItem(const QPointF& at)
{
    const int bar = wholeBar(at.x());
    if (drawState == DrawHorizontalLine || drawState == DrawCrosshair) {
        if (auto* line = qobject_cast<QCPItemStraightLine*>(m_currentItem)) {
            line->point1->setCoords(0, at.y());
            line->point2->setCoords(bar, at.y());
        }
        if (m_currentTag) {
            m_currentTag->setText(priceText(at.y()));
            m_currentTag->updatePosition(at.y());
        }
    }
    QCPAbstractItem* vertical = drawState == DrawCrosshair ? m_crosshairVertical : m_currentItem;
    if (drawState == DrawVerticalLine || drawState == DrawCrosshair) {
        if (auto* line = qobject_cast<QCPItemStraightLine*>(vertical)) {
            line->point1->setCoords(bar, 0);
            line->point2->setCoords(bar, at.y());
        }
    }
    if (drawState == DrawTrendLine) {
        if (auto* line = qobject_cast<QCPItemLine*>(m_currentItem))
            line->end->setCoords(bar, at.y());
    }
    replot();
}

void SymbolChartWidget::scaleByDrag(const QPoint& pos)
{
    const double factor = qBound(0.5, 1.0 + 0.01 * (pos.y() - m_scaleLastPos.y()), 2.0);
    const QCPRange range = yAxis2->range();
    const double span = factor * range.size();
    if (span > 0.001 && span < 1000000.0) {
        const double centre = range.center();
        yAxis2->setRange(centre - span / 2, centre + span / 2);
    }
    m_scaleMoved = m_scaleMoved || pos != m_scaleLastPos;
    m_scaleLastPos = pos;
    replot(); // once per mouse step, whether or not the span was allowed to change
}

void SymbolChartWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (drawState == DrawScaling && event->button() == Qt::RightButton) {
        drawState = DrawNone;
        releaseRedraw();
        if (!m_scaleMoved)
            runContextMenu(event->globalPos());
        return;
    }
    if (drawState == DrawCrosshair)
        endCrosshair();
    drawState = DrawNone;
    m_currentItem = nullptr;
    m_crosshairVertical = nullptr;
    m_currentTag = nullptr;
    QCustomPlot::mouseReleaseEvent(event);
    releaseRedraw();
    emit drawStateFinished();
}

void SymbolChartWidget::startCrosshair()
{
    if (drawState != DrawCrosshair)
        return;
    endCrosshair(); // one left over from an earlier start in this window
    const QPointF centre = chartPoint(QPoint(width() / 2, height() / 2));
    const int bar = wholeBar(centre.x());
    m_currentItem = makeStraightLine(QPointF(0, centre.y()), QPointF(bar, centre.y()), crosshairColor);
    m_currentTag = new AxisTag(yAxis2);
    m_currentTag->setPen(Qt::NoPen);
    m_currentTag->setBrush(QBrush(Qt::red));
    m_currentTag->setText(priceText(centre.y()));
    m_currentTag->updatePosition(centre.y());
    m_crosshairVertical = makeStraightLine(QPointF(bar, 0), QPointF(bar, centre.y()), crosshairColor);
    replot();
}

void SymbolChartWidget::dropCrosshair()
{
    if (!m_crosshairVertical)
        return;
    endCrosshair();
    replot();
}

// The crosshair is never registered, so its items are only ever the ones
// held here; a registered item is never removed by this.
void SymbolChartWidget::endCrosshair()
{
    const bool registered = m_objectNames.contains(m_currentItem);
    if (m_currentItem && !registered && hasItem(m_currentItem))
        removeItem(m_currentItem);
    if (m_crosshairVertical && hasItem(m_crosshairVertical))
        removeItem(m_crosshairVertical);
    if (m_currentTag && !m_priceTags.values().contains(m_currentTag))
        delete m_currentTag;
    m_currentItem = nullptr;
    m_crosshairVertical = nullptr;
    m_currentTag = nullptr;
}

QMap<QCPAbstractItem*, QString> SymbolChartWidget::currentObjects() const
{
    QMap<QCPAbstractItem*, QString> found;
    if (!m_objects.contains(m_period)) {
        qWarning() << "m_objects for period" << m_period << "is empty.";
        return found;
    }
    for (QCPAbstractItem* item : m_objects.value(m_period))
        found.insert(item, m_objectNames.value(item));
    return found;
}

bool SymbolChartWidget::removeObject(QCPAbstractItem* item)
{
    const int id = item ? objectId(item) : -1;
    if (id < 0)
        return false;
    m_objects[m_period].remove(id);
    if (AxisTag* priceTag = m_priceTags.take(item))
        delete priceTag;
    m_objectNames.remove(item);
    if (m_currentItem == item) {
        m_currentItem = nullptr;
        m_currentTag = nullptr;
    }
    if (hasItem(item))
        removeItem(item);
    return true;
}

void SymbolChartWidget::setLineColor(const QColor& color)
{
    QColor& stored = m_colors[int(ChartColorRole::Line)];
    if (color == stored)
        return;
    stored = color;
    for (QCPAbstractItem* item : m_objects.value(m_period)) {
        if (AxisTag* priceTag = m_priceTags.value(item))
            priceTag->setBrush(QBrush(color));
        if (auto* straight = qobject_cast<QCPItemStraightLine*>(item))
            straight->setPen(QPen(color, 1));
        else if (auto* line = qobject_cast<QCPItemLine*>(item))
            line->setPen(QPen(color, 1));
    }
}

void SymbolChartWidget::saveObjects()
{
    ChartObjectCounter::store(symbol, m_objectCounter);
    // A period whose saved objects never came back must keep them: writing
    // this window's (empty) registry over them would wipe the user's
    // drawings. Having the manager load them makes the write carry them.
    if (!m_restoredPeriods.contains(m_period)) {
        chartManager->chartObjects(symbol, m_period);
    } else {
        QList<ChartObjectData> records;
        for (QCPAbstractItem* item : m_objects.value(m_period)) {
            const QString name = m_objectNames.value(item);
            if (auto* straight = qobject_cast<QCPItemStraightLine*>(item)) {
                const QPointF a = straight->point1->coords(), b = straight->point2->coords();
                records.append(ChartObjectData{wholeBar(a.x()), a.y(), wholeBar(b.x()), b.y(), name});
            } else if (auto* line = qobject_cast<QCPItemLine*>(item)) {
                const QPointF a = line->start->coords(), b = line->end->coords();
                records.append(ChartObjectData{wholeBar(a.x()), a.y(), wholeBar(b.x()), b.y(), name});
            }
        }
        chartManager->setChartObjects(symbol, m_period, records, false);
    }
    QList<double> levels;
    for (AxisTag* priceTag : qAsConst(m_priceTags))
        levels.append(priceTag->value);
    chartManager->setPriceLevels(symbol, m_period, levels, false);
}

// Once per period and window: a later history reply must not bring back
// objects the user deleted meanwhile.
void SymbolChartWidget::restoreObjects()
{
    if (!chartManager || m_restoredPeriods.contains(m_period))
        return;
    m_restoredPeriods.insert(m_period);
    if (!m_objects.value(m_period).isEmpty())
        return;
    int damaged = 0;
    for (const ChartObjectData& record : chartManager->chartObjects(symbol, m_period)) {
        int id = 0;
        if (record.nameId(&id) == ChartObjectData::IdState::OutOfRange || !record.hasFinitePrices())
            ++damaged;
        else
            restoreObject(record);
    }
    if (damaged > 0)
        Logger::instance()->log(
            QStringLiteral("Terminal"),
            LogText(QT_TRANSLATE_NOOP("Journal", "%1 %2: %3 saved drawn objects were left out as damaged "
                                                 "(an id outside 1..%4 or a price that is not a number)."),
                    {symbol, ChartTimeframe::label(m_period), QString::number(damaged),
                     QString::number(ChartObjectData::MaxId)}));
    // New ids go above every restored one.
    int highest = m_objectCounter;
    for (auto it = m_objects.value(m_period).cbegin(); it != m_objects.value(m_period).cend(); ++it)
        highest = std::max(highest, it.key());
    m_objectCounter = highest;
    int& issued = issuedIds()[symbol];
    issued = std::max(issued, highest);
}

// Objects are restored once per period and window; the drawings belong to
// the account, so another account's period starts unrestored.
void SymbolChartWidget::followAccount()
{
    endCrosshair();
    qDeleteAll(m_priceTags);
    m_priceTags.clear();
    for (const QMap<int, QCPAbstractItem*>& period : qAsConst(m_objects)) {
        for (QCPAbstractItem* item : period) {
            if (hasItem(item))
                removeItem(item);
        }
    }
    m_objects.clear();
    m_objectNames.clear();
    m_restoredPeriods.clear();
    reloadChart();
    replot();
}

void SymbolChartWidget::restoreObject(const ChartObjectData& record)
{
    const QStringList parts = record.name.split(QLatin1Char(' '));
    const QString kind = parts.first();
    bool fibonacci = kind.contains(QLatin1String("Fibonacci"));
    int id = 0;
    const bool numbered = record.nameId(&id) == ChartObjectData::IdState::Valid;
    if (fibonacci && (parts.size() != 3 || !parts.at(2).startsWith(QLatin1Char('('))))
        return; // a label: it comes back with its line
    // An id already in use (or none) would hide one object from the
    // registry and drop it at the next save; such a record takes a new id.
    // Ids are at most MaxId, so id + 1 never overflows.
    const QMap<int, QCPAbstractItem*>& current = m_objects[m_period];
    const bool clash = !numbered || current.contains(id) || (fibonacci && current.contains(id + 1));
    QString name = record.name;
    if (clash) {
        id = nextObjectId(std::max(m_objectCounter, current.isEmpty() ? 0 : current.lastKey()));
        m_objectCounter = id + (fibonacci ? 1 : 0);
        QStringList renamed = parts;
        renamed[fibonacci ? 1 : renamed.size() - 1] = QString::number(id);
        name = renamed.join(QLatin1Char(' '));
    }
    const QPointF p1(record.x1, record.y1), p2(record.x2, record.y2);
    if (kind.contains(QLatin1String("Horiz"))) {
        auto* line = makeStraightLine(p1, p2, lineColor());
        registerObject(line, id, name);
        m_priceTags.insert(line, makeLineTag(record.y2));
    } else if (kind.contains(QLatin1String("Vertical"))) {
        registerObject(makeStraightLine(p1, p2, lineColor()), id, name);
    } else if (kind.contains(QLatin1String("Trend"))) {
        registerObject(makeTrendLine(p1, p2), id, name);
    } else if (fibonacci) {
        QString level = parts.at(2);
        level = level.mid(1, level.size() - 3); // "(23.6%)"
        bool isNumber = false;
        const double value = level.toDouble(&isNumber);
        if (!isNumber)
            return;
        // The label is not saved; it comes back under the id after its line's.
        addFibonacciLevel(value, record.x1, record.x2, record.y2, id, id + 1);
    }
}
