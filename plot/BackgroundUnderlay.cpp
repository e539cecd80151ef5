#include "BackgroundUnderlay.h"

BackgroundUnderlay::BackgroundUnderlay(QCustomPlot* plot, const QString& layerName)
    : QCPLayerable(plot, layerName)
{}

void BackgroundUnderlay::applyDefaultAntialiasingHint(QCPPainter* painter) const
{
    painter->setAntialiasing(false);
}

// First in the freshly cleared buffer: a plain fill, which the layers
// above blend over as the paint event blends them over its filled
// background. (Laid under the layers afterwards instead, it had to blend
// every pixel of the buffer, costing more than the candles themselves.)
void BackgroundUnderlay::draw(QCPPainter* painter)
{
    m_laid = QColor();
    if (!m_colour.isValid() || m_colour.alpha() != 255)
        return;
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(mParentPlot->viewport(), m_colour);
    m_laid = m_colour;
}

// The layer clips each child a pixel row above its clip rectangle: one row
// more keeps the viewport's bottom row.
QRect BackgroundUnderlay::clipRect() const
{
    return mParentPlot->viewport().adjusted(0, 0, 0, 1);
}
