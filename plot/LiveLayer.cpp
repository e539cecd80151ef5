#include "LiveLayer.h"

LiveLayer::LiveLayer(QCustomPlot* parentPlot, const QString& name)
    : QCPLayer(parentPlot, name)
{
}

bool LiveLayer::redrawBuffer(const QRegion& area)
{
    const QSharedPointer<QCPAbstractPaintBuffer> buffer = mPaintBuffer.toStrongRef();
    if (mMode != lmBuffered || !buffer || buffer->invalidated())
        return false;
    // Clearing the whole buffer, the plot's size, cost more than drawing
    // the few items in it; an antialiased fill takes the slow path for the
    // same pixels.
    QCPPainter* painter = buffer->startPainting();
    if (!painter)
        return false;
    painter->setRenderHints(painter->renderHints(), false);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : area)
        painter->fillRect(rect, Qt::transparent);
    delete painter;
    buffer->donePainting();
    drawToPaintBuffer();
    buffer->setInvalidated(false);
    return true;
}
