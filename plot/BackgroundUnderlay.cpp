#include "BackgroundUnderlay.h"

BackgroundUnderlay::BackgroundUnderlay(QCustomPlot* plot, const QString& layerName)
    : QCPLayerable(plot, layerName)
{
}

void BackgroundUnderlay::applyDefaultAntialiasingHint(QCPPainter* painter) const
{
    painter->setAntialiasing(false);
}

// Under what is there: destination over a solid colour adds the colour's
// share that each pixel leaves uncovered, as the paint event's blend of
// the buffer over the filled background does.
void BackgroundUnderlay::draw(QCPPainter* painter)
{
    m_laid = QColor();
    if (!m_colour.isValid() || m_colour.alpha() != 255)
        return;
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter->fillRect(mParentPlot->viewport(), m_colour);
    m_laid = m_colour;
}

// The layer clips each child a pixel row above its clip rectangle: one row
// more keeps the viewport's bottom row.
QRect BackgroundUnderlay::clipRect() const
{
    return mParentPlot->viewport().adjusted(0, 0, 0, 1);
}
