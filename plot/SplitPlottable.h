#pragma once

#include "LiveEdge.h"

#include <QPointer>
#include <memory>
#include <type_traits>

#include <qcustomplot.h>

// A plottable drawn in two parts around a chart's live edge (see LiveEdge):
// the main part, which holds the data and is what the chart's code sees,
// draws left of the edge; its live twin, on a buffered layer, draws right of
// it from a copy of the main part's last points, taken as it draws. Together
// they paint what one plottable would.
template <class Plottable>
class SplitPlottable : public Plottable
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
            if (!mainPart || !mainPart->realVisibility() || !edge || !edge->isSet())
                return;
            copyStyle(*mainPart);
            copyTail();
        }
        Plottable::draw(painter);
    }

private:
    void copyTail()
    {
        const auto& from = *mainPart->data();
        const double first = edge->firstKey(this->mKeyAxis.data());
        auto begin = from.findBegin(first, true);
        QVector<std::decay_t<decltype(*begin)>> tail;
        tail.reserve(int(from.constEnd() - begin));
        for (auto it = begin; it != from.constEnd(); ++it)
            tail.append(*it);
        this->data()->set(tail, true);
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
