// Position lines: a dashed line with a "Buy"/"Sell" label at the price of
// each open trade on the chart's symbol, and a dotted one labelled with its
// type ("Buy Limit", ...) for each pending order. Not drawn objects: never
// named, listed or saved.
//
// The chart keeps the marks, not an item per mark: before each replot it
// finds what can be seen (lines inside the price range, one per pixel row
// and style, and labels that do not overlap one drawn already) and draws
// that with a few items it keeps for the next replot. The labels lie on a
// layer of their own above every line, so no line strikes a label through;
// a label stands for the marks beside it that have none ("+2"). A hundred
// thousand positions cost what the rows they cover cost; a refresh takes
// the marks in one pass and replots once.
#include "SymbolChartWidget.h"

#include "ChartColorRole.h"
#include "PositionLabel.h"

#include <QCoreApplication>
#include <QFontMetrics>

#include <algorithm>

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
    label->setLayer(positionLabelLayer());
    label->position->setType(QCPItemPosition::ptPlotCoords);
    label->position->setAxes(xAxis, yAxis2);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setPadding(QMargins(4, 2, 4, 2));
    label->setFont(positionLabelFont());
    return qMakePair(line, label);
}

// Just above the layer of the lines, the bars and the drawn objects, below
// the axes and the live layer with the price tag.
QCPLayer* SymbolChartWidget::positionLabelLayer()
{
    const QString name = QStringLiteral("positionLabels");
    if (!layer(name))
        addLayer(name, layer(QStringLiteral("main")), limAbove);
    return layer(name);
}

QFont SymbolChartWidget::positionLabelFont() const
{
    QFont small = font();
    small.setPointSize(6);
    return small;
}

// Pen, text and colours of one mark, with the chart's digits of this moment.
void SymbolChartWidget::stylePositionLine(const QPair<QCPItemLine*, QCPItemText*>& pair, const PositionMark& mark)
{
    const QColor color = mark.isBuy ? buyColor : sellColor;
    pair.first->setPen(QPen(color, 1, mark.pending ? Qt::DotLine : Qt::DashLine));
    pair.second->setColor(color);
    pair.second->setPen(QPen(color));
    pair.second->setBrush(QBrush(m_colors.at(int(ChartColorRole::Background))));
}

// "Buy 1.08520", and "+3" after it for three marks beside it without a label.
QString SymbolChartWidget::positionLabelText(const PositionMark& mark, int more) const
{
    QString text = QStringLiteral("%1 %2").arg(markDisplayLabel(mark.label), priceText(mark.price));
    if (more > 0)
        text += QStringLiteral(" +%1").arg(more);
    return text;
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
    if (m_positionMarks.isEmpty())
        m_positionRange = xAxis->range();
    QList<PositionMark> marks = m_positionMarks;
    marks.append(mark);
    setPositionMarks(marks);
}

void SymbolChartWidget::setPositionMarks(const QList<PositionMark>& marks)
{
    m_positionMarks = marks;
    m_markRows.setMarks(marks);
    m_drawnMarks.fill(-1); // each pair is styled anew for the mark it shows next
}

void SymbolChartWidget::updateTradeLineRange(QCPItemLine* line, QCPItemText* label, double price, QCPRange range)
{
    if (!line || !label)
        return;
    placePositionLine(line, label, price, range);
    replot();
}

// Makes pairs up to `count` or removes those beyond it, from the end:
// a removal searches the plot's items, so the pairs stay few.
void SymbolChartWidget::keepPositionItems(int count)
{
    while (m_positionLines.size() < count) {
        m_positionLines.append(makePositionLine());
        m_drawnMarks.append(-1);
        m_drawnMore.append(0);
    }
    removePositionLinesFrom(count);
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
    m_positionLines.erase(m_positionLines.begin() + std::min(first, int(m_positionLines.size())),
                          m_positionLines.end());
    m_drawnMarks.resize(m_positionLines.size());
    m_drawnMore.resize(m_positionLines.size());
}

void SymbolChartWidget::clearPositionLines()
{
    setPositionMarks({});
    removePositionLinesFrom(0);
    replot();
}

void SymbolChartWidget::refreshPositionLines()
{
    setPositionMarks(positionSource ? positionSource(symbol) : QList<PositionMark>());
    placePositionLines();
    replot();
}

// Places every line over the bars in view with the chart's digits: when
// bars arrive (the lines may have been laid out over an empty chart) and
// when the symbol's digits become known or change.
void SymbolChartWidget::layoutPositionLines()
{
    if (m_positionMarks.isEmpty())
        return;
    placePositionLines();
    replot(QCustomPlot::rpQueuedReplot);
}

// The next replot draws the marks over the bars in view now, with the
// digits and the language of now.
void SymbolChartWidget::placePositionLines()
{
    m_positionRange = xAxis->range();
    m_drawnMarks.fill(-1);
}

PositionMarkRows::Pane SymbolChartWidget::positionPane() const
{
    PositionMarkRows::Pane pane;
    const QCPRange prices = yAxis2->range();
    const QRect rect = yAxis2->axisRect()->rect();
    pane.lowest = prices.lower;
    pane.highest = prices.upper;
    pane.top = rect.top();
    pane.bottom = rect.bottom();
    pane.labelHeight = QFontMetrics(positionLabelFont()).height() + 4;
    QCPAxis* axis = yAxis2;
    pane.rowOf = [axis](double price) { return axis->coordToPixel(price); };
    return pane;
}

// Before each replot: draws what can be seen of the marks, with as many
// pairs as that takes, so that many positions cost what the visible rows cost.
void SymbolChartWidget::cullPositionLines()
{
    if (m_positionMarks.isEmpty() && m_positionLines.isEmpty())
        return;
    const QVector<PositionMarkRows::Shown> shown = m_markRows.shown(positionPane());
    keepPositionItems(shown.size());
    for (int i = 0; i < shown.size(); ++i)
        drawPositionMark(i, shown.at(i));
    stepLabelsAside();
}

// A pair takes its mark's style only when it shows another mark than
// before, or the digits, the language or the bars changed.
void SymbolChartWidget::drawPositionMark(int slot, const PositionMarkRows::Shown& shown)
{
    const auto& pair = m_positionLines.at(slot);
    const PositionMark& mark = m_positionMarks.at(shown.mark);
    const bool restyled = m_drawnMarks.at(slot) != shown.mark;
    if (restyled) {
        stylePositionLine(pair, mark);
        placePositionLine(pair.first, pair.second, mark.price, m_positionRange);
        m_drawnMarks[slot] = shown.mark;
    }
    if (restyled || m_drawnMore.at(slot) != shown.more) {
        pair.second->setText(positionLabelText(mark, shown.more));
        m_drawnMore[slot] = shown.more;
    }
    pair.first->setVisible(shown.line);
    pair.second->setVisible(shown.label);
    pair.second->setPositionAlignment(Qt::AlignLeft | shown.labelAlignment);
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

// The shown labels from the lowest price up, as PositionMarkRows chose
// them: a label that counts the marks beside it ("+2") is the last of
// its crowd, so it steps aside last and stands at the crowd's right end.
QVector<PositionLabel*> SymbolChartWidget::labelsByPrice() const
{
    QVector<PositionLabel*> labels;
    for (const auto& pair : qAsConst(m_positionLines)) {
        if (pair.second->visible())
            labels.append(static_cast<PositionLabel*>(pair.second));
    }
    std::stable_sort(labels.begin(), labels.end(), [](const PositionLabel* a, const PositionLabel* b) {
        return a->position->coords().y() < b->position->coords().y();
    });
    return labels;
}

// A label that would be drawn under something laid over the chart, or
// under a label drawn already, moves right, past it, on its own row: the
// panel and the net-volume tag hid the labels at the chart's left, and a
// position's label the one of an order just beside it.
void SymbolChartWidget::stepLabelsAside()
{
    for (const auto& pair : qAsConst(m_positionLines))
        static_cast<PositionLabel*>(pair.second)->setShift(0);
    QList<QRectF> taken = overlayRects();
    constexpr double gap = 4;
    for (PositionLabel* label : labelsByPrice()) {
        QRectF shown = label->shownRect();
        double shift = 0;
        // Each pass moves past one taken place at least; past all, none is hit.
        for (int pass = 0; pass <= taken.size(); ++pass) {
            bool moved = false;
            for (const QRectF& place : qAsConst(taken)) {
                if (shown.intersects(place)) {
                    shift += place.right() + gap - shown.left();
                    shown.moveLeft(place.right() + gap);
                    moved = true;
                }
            }
            if (!moved)
                break;
        }
        label->setShift(shift);
        taken.append(shown);
    }
}
