// Position lines: a dashed line with a "Buy"/"Sell" label at the price of
// each open trade on the chart's symbol, and a dotted one labelled with its
// type ("Buy Limit", ...) for each pending order. Not drawn objects: never
// named, listed or saved.
//
// A refresh rebuilds the whole set in one pass, reusing the items it already
// has, and replots once: a symbol with a thousand positions costs one
// replot, not one per line. Each replot draws only what can be seen: lines
// inside the price range, one per pixel row and style, and labels that do
// not overlap one drawn already.
#include "SymbolChartWidget.h"

#include "ChartColorRole.h"
#include "PositionLabel.h"
#include "PriceDigits.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QSet>

namespace {
// The marks carry their kind in English (it comes from the trade's type);
// the label shows it in the user's language.
const char* const markLabels[] = {
    QT_TRANSLATE_NOOP("SymbolChartWidget", "Buy"),
    QT_TRANSLATE_NOOP("SymbolChartWidget", "Sell"),
    QT_TRANSLATE_NOOP("SymbolChartWidget", "Buy Limit"),
    QT_TRANSLATE_NOOP("SymbolChartWidget", "Sell Limit"),
    QT_TRANSLATE_NOOP("SymbolChartWidget", "Buy Stop"),
    QT_TRANSLATE_NOOP("SymbolChartWidget", "Sell Stop"),
    QT_TRANSLATE_NOOP("SymbolChartWidget", "Buy Limit Stop"),
    QT_TRANSLATE_NOOP("SymbolChartWidget", "Sell Limit Stop"),
};
const QColor buyColor(255, 255, 255);
const QColor sellColor(192, 192, 192);
} // namespace

QString SymbolChartWidget::markDisplayLabel(const QString& label)
{
    for (const char* known : markLabels) {
        if (label == QLatin1String(known))
            return QCoreApplication::translate("SymbolChartWidget", known);
    }
    return label;
}

bool SymbolChartWidget::isChartShown() const
{
    return !isHidden();
}

void SymbolChartWidget::addPositionLine(bool isBuy, double price)
{
    addPositionLine(PositionMark{isBuy, price, isBuy ? QStringLiteral("Buy") : QStringLiteral("Sell"), false});
}

void SymbolChartWidget::addPositionLine(const PositionMark& mark)
{
    appendPositionLine(mark);
    replot();
}

void SymbolChartWidget::addPositionLineAndReplot(bool isBuy, double price)
{
    addPositionLine(isBuy, price);
    replot();
}

QPair<QCPItemLine*, QCPItemText*> SymbolChartWidget::makePositionLine()
{
    auto* line = new QCPItemLine(this);
    for (QCPItemPosition* point : {line->start, line->end}) {
        point->setType(QCPItemPosition::ptPlotCoords);
        point->setAxes(xAxis, yAxis2);
    }
    auto* label = new PositionLabel(this);
    label->position->setType(QCPItemPosition::ptPlotCoords);
    label->position->setAxes(xAxis, yAxis2);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setPadding(QMargins(4, 2, 4, 2));
    QFont small = font();
    small.setPointSize(6);
    label->setFont(small);
    return qMakePair(line, label);
}

// Pen, text and colours of one mark, with the chart's digits of this moment.
void SymbolChartWidget::stylePositionLine(const QPair<QCPItemLine*, QCPItemText*>& pair, const PositionMark& mark)
{
    const QColor color = mark.isBuy ? buyColor : sellColor;
    pair.first->setPen(QPen(color, 1, mark.pending ? Qt::DotLine : Qt::DashLine));
    pair.second->setText(QStringLiteral("%1 %2").arg(markDisplayLabel(mark.label),
                                                     QString::number(mark.price, 'f', PriceDigits::clamped(m_digits))));
    pair.second->setColor(color);
    pair.second->setPen(QPen(color));
    pair.second->setBrush(QBrush(m_colors.at(int(ChartColorRole::Background))));
}

// Stretched far beyond the view once, so panning needs no recomputation.
void SymbolChartWidget::placePositionLine(QCPItemLine* line, QCPItemText* label, double price, const QCPRange& range)
{
    const double size = range.upper - range.lower;
    line->start->setCoords(range.lower - 100 * size, price);
    line->end->setCoords(range.upper + 100 * size, price);
    label->position->setCoords(range.lower + 0.02 * size, price);
}

void SymbolChartWidget::appendPositionLine(const PositionMark& mark)
{
    const auto pair = makePositionLine();
    stylePositionLine(pair, mark);
    m_positionLines.append(pair);
    m_positionMarks.append(mark);
    placePositionLine(pair.first, pair.second, mark.price, xAxis->range());
    m_positionDigits = m_digits;
}

void SymbolChartWidget::updateTradeLineRange(QCPItemLine* line, QCPItemText* label, double price, QCPRange range)
{
    if (!line || !label)
        return;
    placePositionLine(line, label, price, range);
    replot();
}

void SymbolChartWidget::removePositionLinesFrom(int first)
{
    for (int i = m_positionLines.size() - 1; i >= first; --i) {
        const auto pair = m_positionLines.at(i);
        if (hasItem(pair.first))
            removeItem(pair.first);
        if (hasItem(pair.second))
            removeItem(pair.second);
    }
    m_positionLines.erase(m_positionLines.begin() + first, m_positionLines.end());
    m_positionMarks.erase(m_positionMarks.begin() + std::min(first, int(m_positionMarks.size())),
                          m_positionMarks.end());
}

void SymbolChartWidget::clearPositionLines()
{
    removePositionLinesFrom(0);
    replot();
}

void SymbolChartWidget::refreshPositionLines()
{
    const QList<PositionMark> marks = positionSource ? positionSource(symbol) : QList<PositionMark>();
    // The items there are take the new marks; only the difference is made or removed.
    const int kept = std::min(marks.size(), m_positionLines.size());
    removePositionLinesFrom(kept);
    m_positionMarks = marks.mid(0, kept);
    for (int i = kept; i < marks.size(); ++i) {
        m_positionLines.append(makePositionLine());
        m_positionMarks.append(marks.at(i));
    }
    placePositionLines();
    replot();
}

// Places every line over the bars in view with the chart's digits: when
// bars arrive (the lines may have been laid out over an empty chart) and
// when the symbol's digits become known with the first quote.
void SymbolChartWidget::layoutPositionLines()
{
    if (m_positionLines.isEmpty())
        return;
    placePositionLines();
    replot(QCustomPlot::rpQueuedReplot);
}

void SymbolChartWidget::placePositionLines()
{
    const QCPRange range = xAxis->range();
    for (int i = 0; i < m_positionLines.size(); ++i) {
        const auto& pair = m_positionLines.at(i);
        const PositionMark& mark = m_positionMarks.at(i);
        stylePositionLine(pair, mark);
        placePositionLine(pair.first, pair.second, mark.price, range);
    }
    m_positionDigits = m_digits;
}

void SymbolChartWidget::followQuoteDigits()
{
    if (m_positionDigits != m_digits)
        layoutPositionLines();
}

// Before each replot: hides what would be drawn over itself or outside the
// price range, so that many positions cost what the visible rows cost.
void SymbolChartWidget::cullPositionLines()
{
    if (m_positionLines.isEmpty())
        return;
    const QCPRange prices = yAxis2->range();
    const int labelHeight = QFontMetrics(m_positionLines.first().second->font()).height() + 4;
    const QRect pane = yAxis2->axisRect()->rect();
    QSet<qint64> lineRows; // pixel row and style
    QSet<int> labelRows;   // middle pixel rows of the labels drawn
    for (int i = 0; i < m_positionLines.size(); ++i) {
        const PositionMark& mark = m_positionMarks.at(i);
        const auto& pair = m_positionLines.at(i);
        const bool inRange = prices.contains(mark.price);
        const int row = inRange ? qRound(yAxis2->coordToPixel(mark.price)) : 0;
        const qint64 lineKey = qint64(row) * 4 + (mark.isBuy ? 1 : 0) + (mark.pending ? 2 : 0);
        bool lineShown = false;
        if (inRange && !lineRows.contains(lineKey)) {
            lineRows.insert(lineKey);
            lineShown = true;
        }
        pair.first->setVisible(lineShown);
        const int middle = inRange ? keepLabelInPane(pair.second, row, labelHeight, pane) : 0;
        bool labelShown = inRange;
        for (int r = middle - labelHeight + 1; labelShown && r < middle + labelHeight; ++r)
            labelShown = !labelRows.contains(r);
        if (labelShown)
            labelRows.insert(middle);
        pair.second->setVisible(labelShown);
    }
    stepLabelsAside();
}

// A label is centred on its line, except at the edges of the price pane:
// there it sits above the line at the bottom and below it at the top, so
// none is drawn half under the time axis or cut off at the top. Answers
// the label's middle pixel row.
int SymbolChartWidget::keepLabelInPane(QCPItemText* label, int row, int labelHeight, const QRect& pane)
{
    Qt::Alignment vertical = Qt::AlignVCenter;
    int middle = row;
    if (row + labelHeight / 2 > pane.bottom()) {
        vertical = Qt::AlignBottom;
        middle = row - labelHeight / 2;
    } else if (row - labelHeight / 2 < pane.top()) {
        vertical = Qt::AlignTop;
        middle = row + labelHeight / 2;
    }
    label->setPositionAlignment(Qt::AlignLeft | vertical);
    return middle;
}

// What is laid over the price pane at fixed pixels: the title, the
// indicator line, the one-click panel and tags such as the net volume.
QList<QRectF> SymbolChartWidget::overlayRects() const
{
    QList<QRectF> rects;
    for (const QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && !child->isWindow()) // not the context menu
            rects.append(child->geometry());
    }
    for (int i = 0; i < itemCount(); ++i) {
        const auto* text = qobject_cast<const QCPItemText*>(item(i));
        if (text && text->visible() && text->position->type() == QCPItemPosition::ptAbsolute)
            rects.append(QRectF(text->topLeft->pixelPosition(), text->bottomRight->pixelPosition()).normalized());
    }
    return rects;
}

// A label that would be drawn under something laid over the chart moves
// right, past it, on its own row: the panel and the net-volume tag hid the
// labels at the chart's left.
void SymbolChartWidget::stepLabelsAside()
{
    const QList<QRectF> overlays = overlayRects();
    constexpr double gap = 4;
    for (const auto& pair : qAsConst(m_positionLines)) {
        auto* label = static_cast<PositionLabel*>(pair.second);
        label->setShift(0);
        if (!label->visible() || overlays.isEmpty())
            continue;
        QRectF shown = label->shownRect();
        double shift = 0;
        // Each pass moves past one overlay at least; past all, none is hit.
        for (int pass = 0; pass <= overlays.size(); ++pass) {
            bool moved = false;
            for (const QRectF& overlay : overlays) {
                if (shown.intersects(overlay)) {
                    shift += overlay.right() + gap - shown.left();
                    shown.moveLeft(overlay.right() + gap);
                    moved = true;
                }
            }
            if (!moved)
                break;
        }
        label->setShift(shift);
    }
}
