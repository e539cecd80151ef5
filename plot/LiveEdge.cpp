#include "LiveEdge.h"

#include <qcustomplot.h>

#include <cmath>

namespace {
// Half the widest scatter disc the charts draw, a wide pen and the
// antialiasing fringe: nothing drawn for a point reaches farther sideways.
constexpr double reachPx = 8;
} // namespace

int LiveEdge::pixel(const QCPAxis* keyAxis) const
{
    const double previous = keyAxis->coordToPixel(lastKey - 1);
    const double last = keyAxis->coordToPixel(lastKey);
    return int(std::floor(std::min(previous, last - reachPx) - 2));
}

int LiveEdge::endPixel(const QCPAxis* keyAxis) const
{
    const double next = keyAxis->coordToPixel(lastKey + 1);
    const double last = keyAxis->coordToPixel(lastKey);
    return int(std::ceil(std::max(next, last + reachPx) + 2));
}

double LiveEdge::firstKey(const QCPAxis* keyAxis) const
{
    const double byPixels = keyAxis->pixelToCoord(pixel(keyAxis) - reachPx - 2);
    return std::min(byPixels, lastKey - 2);
}
