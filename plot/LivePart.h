#pragma once

#include <QRegion>

// A layerable drawn on a chart's live layer that knows the pixels its last
// draw covered, so that the next redraw clears and repaints those rows
// alone: a pixel row costs a cache miss in every buffer it passes through,
// whatever its width, and a tick moves only a few rows of the forming bar.
class LivePart
{
public:
    virtual ~LivePart() = default;

    // Everything the last draw painted (more, never less); empty when it
    // painted nothing.
    QRegion drawnArea() const { return m_drawnArea; }

protected:
    QRegion m_drawnArea;
};
