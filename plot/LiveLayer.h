#pragma once

#include "ChangedPixels.h"

#include <qcustomplot.h>

// A buffered layer that redraws its own paint buffer and leaves the repaint
// to its plot, so that the plot can ask the window system for the few pixels
// that changed instead of the whole widget (QCPLayer::replot repaints it all).
class LiveLayer : public QCPLayer
{
    Q_OBJECT

public:
    LiveLayer(QCustomPlot* parentPlot, const QString& name);

    // Draws the layer's children into its buffer, clearing only `area`,
    // which holds all of them; false when the buffer is missing or due for
    // a whole replot (then nothing was drawn).
    bool redrawBuffer(const QRegion& area);
    // What of `area` (all the last redraw cleared and drew) that redraw
    // changed, so that only those pixels are repainted.
    QRegion changedArea(const QRegion& area);

private:
    QImage bufferImage() const;

    ChangedPixels m_pixels;
};
