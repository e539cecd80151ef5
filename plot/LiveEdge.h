#pragma once

#include <QtGlobal>

class QCPAxis;

// The pixel column where a chart's forming bar starts to show: a tick moves
// the last bar's points, and so everything drawn from the second-to-last
// point on (the line segment into the last point, a disc or bar around it).
// Plottables split at this column draw their left side with the rest of the
// chart and their right side on a layer of its own, which a tick alone redraws.
class LiveEdge
{
public:
    // The key of the forming bar; a non-finite key means no split (the
    // main parts draw everything, the live parts nothing).
    void setLastKey(double key) { lastKey = key; }
    bool isSet() const { return qIsFinite(lastKey); }
    double key() const { return lastKey; }

    // The first pixel column on the live side, on a horizontal key axis.
    int pixel(const QCPAxis* keyAxis) const;
    // The last pixel column anything drawn for the forming bar reaches.
    int endPixel(const QCPAxis* keyAxis) const;
    // The smallest key whose drawing can reach that column: a live part
    // draws its points from here on.
    double firstKey(const QCPAxis* keyAxis) const;

private:
    double lastKey = qQNaN();
};
