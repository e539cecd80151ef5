#include "LiveLayer.h"

namespace {
// The pixmap a pixmap paint buffer holds; QCustomPlot keeps it protected.
struct PixmapBuffer : QCPPaintBufferPixmap
{
    static const QPixmap* pixmapOf(const QCPAbstractPaintBuffer* buffer)
    {
        const auto* pixmapBuffer = dynamic_cast<const QCPPaintBufferPixmap*>(buffer);
        return pixmapBuffer ? &(pixmapBuffer->*(&PixmapBuffer::mBuffer)) : nullptr;
    }
};
} // namespace

LiveLayer::LiveLayer(QCustomPlot* parentPlot, const QString& name)
    : QCPLayer(parentPlot, name)
{}

// The buffer's pixels: where pixmaps are images (the raster platforms), a
// shallow copy, which must be gone before the buffer is painted again, or
// painting would copy it whole.
QImage LiveLayer::bufferImage() const
{
    const QSharedPointer<QCPAbstractPaintBuffer> buffer = mPaintBuffer.toStrongRef();
    const QPixmap* pixmap = PixmapBuffer::pixmapOf(buffer.data());
    return pixmap ? pixmap->toImage() : QImage();
}

QRegion LiveLayer::changedArea(const QRegion& area)
{
    return m_pixels.changed(bufferImage(), area);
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
    m_pixels.keep(bufferImage(), area);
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
