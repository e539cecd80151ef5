/*
 * Moves a text item sideways by a number of pixels in its drawing, its hit tests and its anchors
 * alike, while its position on the axes stays as it was set.
 */
#include "PositionLabel.h"

PositionLabel::PositionLabel(QCustomPlot* plot)
    : QCPItemText(plot)
{}

QRectF PositionLabel::shownRect() const
{
    return QRectF(topLeft->pixelPosition(), bottomRight->pixelPosition()).normalized();
}

double PositionLabel::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const
{
    // The point moves back by the shift, so the base test sees it against the unshifted label.
    return QCPItemText::selectTest(pos - QPointF(shift, 0), onlySelectable, details);
}

void PositionLabel::draw(QCPPainter* painter)
{
    painter->translate(shift, 0);
    QCPItemText::draw(painter);
    painter->translate(-shift, 0);
}

QPointF PositionLabel::anchorPixelPosition(int anchorId) const
{
    return QCPItemText::anchorPixelPosition(anchorId) + QPointF(shift, 0);
}
