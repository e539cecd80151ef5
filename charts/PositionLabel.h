#pragma once

#include <qcustomplot.h>

// A position line's label that can step aside to the right, by a number of
// pixels, of what is laid over the chart on its row (the one-click panel, the
// net-volume tag): it keeps its place on the price axis and at the bar where
// it was put, and is drawn, hit and anchored that many pixels further on.
class PositionLabel : public QCPItemText
{
public:
    explicit PositionLabel(QCustomPlot* plot);

    void setShift(double pixels) { shift = pixels; }
    double shiftInPixels() const { return shift; }
    // Where it is drawn, in the plot's pixels.
    QRectF shownRect() const;

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;

protected:
    void draw(QCPPainter* painter) override;
    QPointF anchorPixelPosition(int anchorId) const override;

private:
    double shift = 0;
};
