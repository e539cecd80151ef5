#pragma once

#include "LiveEdge.h"
#include "LivePart.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

#include <qcustomplot.h>

// A plottable drawn in two parts around a chart's live edge (see LiveEdge):
// the main part, which holds the data and is what the chart's code sees,
// draws left of the edge; its live twin, on a buffered layer, draws right of
// it from a copy of the main part's last points, taken as it draws. Together
// they paint what one plottable would. The live twin records the pixels it
// drew (see LivePart).
template <class Plottable>
class SplitPlottable : public Plottable, public LivePart
{
public:
    // A main part when `source` is null, else the live twin of `source`.
    SplitPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, std::shared_ptr<const LiveEdge> liveEdge,
                   Plottable* source = nullptr)
        : Plottable(keyAxis, valueAxis)
        , edge(std::move(liveEdge))
        , mainPart(source)
        , twin(source != nullptr)
    {
        if (source)
            this->setSelectable(QCP::stNone);
    }

    bool isLivePart() const { return twin; }

protected:
    QRect clipRect() const override
    {
        QRect rect = Plottable::clipRect();
        if (!edge || !edge->isSet() || !this->mKeyAxis)
            return twin ? QRect() : rect;
        const int column = edge->pixel(this->mKeyAxis.data());
        if (twin)
            rect.setLeft(std::max(rect.left(), column));
        else
            rect.setRight(std::min(rect.right(), column - 1));
        return rect;
    }

    void draw(QCPPainter* painter) override
    {
        if (twin) {
            m_drawnArea = QRegion();
            if (!mainPart || !mainPart->realVisibility() || !edge || !edge->isSet())
                return;
            copyStyle(*mainPart);
            copyTail();
        }
        Plottable::draw(painter);
        if (twin)
            m_drawnArea = drawnTail();
    }

private:
    QRegion drawnTail() const
    {
        if constexpr (std::is_base_of_v<QCPFinancial, Plottable>)
            return candleAreas();
        return QRegion(tailArea());
    }

    // Each candle's own rectangle, its body's width by its wicks' height,
    // widened as the tail's area is: the tail's one rectangle also held the
    // empty columns beside a tall forming candle, each pixel of them kept,
    // cleared and compared at every tick.
    QRegion candleAreas() const
    {
        const QRect clip = clipRect().adjusted(0, -1, 0, 0);
        QCPAxis* keyAxis = this->mKeyAxis.data();
        QCPAxis* valueAxis = this->mValueAxis.data();
        if (clip.isEmpty() || !keyAxis || !valueAxis || keyAxis->orientation() != Qt::Horizontal
            || valueAxis->orientation() != Qt::Vertical)
            return QRegion(tailArea());
        const int reach = int(std::ceil(this->pen().widthF() / 2 + scatterReach(*this))) + 3;
        // Far outside the clip, a pixel no int holds: the clip's edge.
        const QRect bounds = clip.adjusted(-1, -1, 1, 1);
        const auto column = [&bounds](double x) {
            return int(std::clamp(x, double(bounds.left()), double(bounds.right())));
        };
        const auto row = [&bounds](double y) {
            return int(std::clamp(y, double(bounds.top()), double(bounds.bottom())));
        };
        QRegion area;
        for (auto it = this->mDataContainer->constBegin(); it != this->mDataContainer->constEnd(); ++it) {
            double low = qInf();
            double high = -qInf();
            widen(*it, low, high);
            if (low > high)
                continue;
            const double keyPixel = keyAxis->coordToPixel(it->key);
            const double half = std::abs(this->getPixelWidth(it->key, keyPixel));
            const double top = std::min(valueAxis->coordToPixel(high), valueAxis->coordToPixel(low));
            const double bottom = std::max(valueAxis->coordToPixel(high), valueAxis->coordToPixel(low));
            if (!std::isfinite(keyPixel) || !std::isfinite(half) || !std::isfinite(top) || !std::isfinite(bottom))
                continue;
            const QRect candle(QPoint(column(std::floor(keyPixel - half) - reach), row(std::floor(top) - reach)),
                               QPoint(column(std::ceil(keyPixel + half) + reach), row(std::ceil(bottom) + reach)));
            area += candle & clip;
        }
        return area;
    }

    // The rows between the tail's lowest and highest values (a bar's base,
    // a candle's wicks) and the columns from the edge to the forming bar's
    // reach, widened by the pen, a scatter disc and antialiasing; within the
    // clip rectangle the layer gave the draw (one pixel higher than ours).
    QRect tailArea() const
    {
        const QRect clip = clipRect().adjusted(0, -1, 0, 0);
        QCPAxis* valueAxis = this->mValueAxis.data();
        if (clip.isEmpty() || !valueAxis || valueAxis->orientation() != Qt::Vertical || fillsBeyondValues(*this))
            return clip;
        double low = qInf();
        double high = -qInf();
        for (auto it = this->mDataContainer->constBegin(); it != this->mDataContainer->constEnd(); ++it)
            widen(*it, low, high);
        if (low > high)
            return QRect();
        const double top = valueAxis->coordToPixel(high);
        const double bottom = valueAxis->coordToPixel(low);
        if (!std::isfinite(top) || !std::isfinite(bottom))
            return clip;
        const int reach = int(std::ceil(this->pen().widthF() / 2 + scatterReach(*this))) + 3;
        const int right = std::min(clip.right(), edge->endPixel(this->mKeyAxis.data()));
        const QRect area(QPoint(clip.left(), int(std::floor(std::min(top, bottom))) - reach),
                         QPoint(right, int(std::ceil(std::max(top, bottom))) + reach));
        return area & clip;
    }

    void widen(const QCPGraphData& point, double& low, double& high) const { widenBy(point.value, low, high); }
    void widen(const QCPBarsData& bar, double& low, double& high) const
    {
        widenBy(bar.value, low, high);
        widenBy(baseOf(*this), low, high);
    }
    void widen(const QCPFinancialData& bar, double& low, double& high) const
    {
        widenBy(bar.low, low, high);
        widenBy(bar.high, low, high);
        widenBy(bar.open, low, high);
        widenBy(bar.close, low, high);
    }
    static void widenBy(double value, double& low, double& high)
    {
        if (!std::isfinite(value))
            return;
        low = std::min(low, value);
        high = std::max(high, value);
    }

    // A graph's fill or impulse reaches its base line or another graph, stacked bars
    // start on the bars below: none is bounded by the tail's own values.
    static bool fillsBeyondValues(const QCPGraph& graph)
    {
        return graph.brush().style() != Qt::NoBrush || graph.channelFillGraph()
               || graph.lineStyle() == QCPGraph::lsImpulse;
    }
    static bool fillsBeyondValues(const QCPBars& bars) { return bars.barBelow() != nullptr; }
    static bool fillsBeyondValues(const QCPFinancial&) { return false; }
    static double baseOf(const QCPBars& bars) { return bars.baseValue(); }
    static double scatterReach(const QCPGraph& graph)
    {
        return graph.scatterStyle().isNone() ? 0
                                             : graph.scatterStyle().size() / 2 + graph.scatterStyle().pen().widthF();
    }
    static double scatterReach(const QCPFinancial& bars)
    {
        return std::max(bars.penPositive().widthF(), bars.penNegative().widthF());
    }
    static double scatterReach(const QCPBars&) { return 0; }

    void copyTail()
    {
        const auto& from = *mainPart->data();
        auto begin = tailBegin(from);
        QVector<std::decay_t<decltype(*begin)>> tail;
        tail.reserve(int(from.constEnd() - begin));
        for (auto it = begin; it != from.constEnd(); ++it)
            tail.append(*it);
        this->data()->set(tail, true);
    }

    // The first point the live side draws: from the edge's first key, the
    // point before it too (a line into the first); candles from the first
    // that reaches the live side.
    template <class Container>
    auto tailBegin(const Container& from) const
    {
        if constexpr (std::is_base_of_v<QCPFinancial, Plottable>) {
            const double first = firstCandleKey();
            if (std::isfinite(first))
                return from.findBegin(first, false);
        }
        return from.findBegin(edge->firstKey(this->mKeyAxis.data()), true);
    }

    // A candle reaches no farther sideways than its body's half width, its
    // pen and a pixel of rounding: only the candles reaching the live side
    // are drawn there, as each costs its every pixel row. NaN when the key
    // axis runs right to left (then the edge's own rule holds).
    double firstCandleKey() const
    {
        QCPAxis* keyAxis = this->mKeyAxis.data();
        if (keyAxis->orientation() != Qt::Horizontal || keyAxis->rangeReversed())
            return qQNaN();
        const double last = edge->key();
        const double lastPixel = keyAxis->coordToPixel(last);
        const double pen =
            std::max({1.0, this->penPositive().widthF(), this->penNegative().widthF(), this->pen().widthF()});
        const double reach = std::abs(this->getPixelWidth(last, lastPixel)) + pen + 2;
        return std::min(last, keyAxis->pixelToCoord(edge->pixel(keyAxis) - reach));
    }

    void copyStyle(const QCPGraph& from)
    {
        copyCommon(from);
        this->setLineStyle(from.lineStyle());
        this->setScatterStyle(from.scatterStyle());
        this->setAdaptiveSampling(from.adaptiveSampling());
    }
    void copyStyle(const QCPBars& from)
    {
        copyCommon(from);
        this->setWidth(from.width());
        this->setWidthType(from.widthType());
        this->setBaseValue(from.baseValue());
    }
    void copyStyle(const QCPFinancial& from)
    {
        copyCommon(from);
        this->setChartStyle(from.chartStyle());
        this->setWidth(from.width());
        this->setWidthType(from.widthType());
        this->setTwoColored(from.twoColored());
        this->setBrushPositive(from.brushPositive());
        this->setBrushNegative(from.brushNegative());
        this->setPenPositive(from.penPositive());
        this->setPenNegative(from.penNegative());
    }
    void copyCommon(const QCPAbstractPlottable& from)
    {
        this->setPen(from.pen());
        this->setBrush(from.brush());
        this->setAntialiased(from.antialiased());
        this->setAntialiasedFill(from.antialiasedFill());
        this->setAntialiasedScatters(from.antialiasedScatters());
    }

    std::shared_ptr<const LiveEdge> edge;
    QPointer<Plottable> mainPart; // null for a main part, or once the main part is gone
    const bool twin;
};
