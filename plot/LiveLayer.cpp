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
    // One painter clears and draws: beginning one on the buffer costs as
    // much as the clearing.
    QCPPainter* painter = buffer->startPainting();
    if (!painter)
        return false;
    if (painter->isActive()) {
        painter->save();
        painter->setRenderHints(painter->renderHints(), false);
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : area)
            painter->fillRect(rect, Qt::transparent);
        painter->restore();
        draw(painter);
    }
    delete painter;
    buffer->donePainting();
    buffer->setInvalidated(false);
    return true;
}
