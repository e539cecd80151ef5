#include "LiveLayer.h"

LiveLayer::LiveLayer(QCustomPlot* parentPlot, const QString& name)
    : QCPLayer(parentPlot, name)
{
}

bool LiveLayer::redrawBuffer()
{
    const QSharedPointer<QCPAbstractPaintBuffer> buffer = mPaintBuffer.toStrongRef();
    if (mMode != lmBuffered || !buffer || buffer->invalidated())
        return false;
    buffer->clear(Qt::transparent);
    drawToPaintBuffer();
    buffer->setInvalidated(false);
    return true;
}
