/*
 * Finds which pixels of a 32-bit image changed between keep and changed. keep copies the image's
 * rows within each rectangle of the area into one flat array. changed rebuilds each row from those
 * copies, with zero wherever no rectangle covered it, and compares it with the image now. It then
 * merges consecutive changed rows into rectangles bounded by their outermost changed columns.
 */
#include "ChangedPixels.h"

#include <algorithm>
#include <limits>

void ChangedPixels::keep(const QImage& image, const QRegion& area)
{
    m_kept.clear();
    m_pixels.clear();
    // Only unscaled 32-bit images are kept, so one pixel is one QRgb and a scan line is indexed
    // directly by x.
    m_valid = image.depth() == 32 && qFuzzyCompare(image.devicePixelRatio(), 1.0);
    if (!m_valid)
        return;
    m_size = image.size();
    m_format = image.format();
    for (const QRect& whole : area) {
        const QRect rect = whole & image.rect();
        if (rect.isEmpty())
            continue;
        // The offset is the array's size before this rectangle's width×height pixels are appended:
        // rectangles of 10×4 and then 3×2 start at 0 and 40.
        m_kept.append({rect, m_pixels.size()});
        m_pixels.resize(m_pixels.size() + rect.width() * rect.height());
        QRgb* to = m_pixels.data() + m_kept.last().offset;
        for (int y = rect.top(); y <= rect.bottom(); ++y, to += rect.width()) {
            const QRgb* from = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + rect.left();
            std::copy(from, from + rect.width(), to);
        }
    }
}

bool ChangedPixels::comparable(const QImage& image) const
{
    return m_valid && image.size() == m_size && image.depth() == 32 && image.format() == m_format
           && qFuzzyCompare(image.devicePixelRatio(), 1.0);
}

// Row y from `left` to `right` as it was kept, transparent where nothing was.
const QRgb* ChangedPixels::keptRow(int y, int left, int right)
{
    m_row.fill(0, right - left + 1);
    for (const Kept& kept : qAsConst(m_kept)) {
        const QRect& rect = kept.rect;
        const int from = qMax(left, rect.left());
        const int to = qMin(right, rect.right());
        if (y < rect.top() || y > rect.bottom() || from > to)
            continue;
        const QRgb* row = m_pixels.constData() + kept.offset + (y - rect.top()) * rect.width();
        std::copy(row + (from - rect.left()), row + (to - rect.left()) + 1, m_row.data() + (from - left));
    }
    return m_row.constData();
}

bool ChangedPixels::rowChanged(const QImage& image, int y, int left, int right, int* first, int* last)
{
    const QRgb* now = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + left;
    const QRgb* before = keptRow(y, left, right);
    const int width = right - left + 1;
    int x = 0;
    while (x < width && now[x] == before[x])
        ++x;
    if (x == width)
        return false;
    *first = left + x;
    x = width - 1;
    // No bound is needed here: the forward scan already found a differing pixel, so this scan
    // stops at or after it.
    while (now[x] == before[x])
        --x;
    *last = left + x;
    return true;
}

QRegion ChangedPixels::changed(const QImage& image, const QRegion& area)
{
    if (!comparable(image)) {
        m_valid = false;
        return area;
    }
    // Cleared before comparing, so any later call without a new keep returns the whole area.
    m_valid = false;
    QRegion changed;
    for (const QRect& whole : area) {
        const QRect rect = whole & image.rect();
        int runTop = -1;
        int runLeft = std::numeric_limits<int>::max();
        int runRight = -1;
        // Going one row past the bottom closes a run still open there. For example, rows 5 to 7
        // changing in columns 12–20 and 15–30 become the rectangle from (12,5) to (30,7).
        for (int y = rect.top(); y <= rect.bottom() + 1; ++y) {
            int first = 0;
            int last = 0;
            if (y <= rect.bottom() && rowChanged(image, y, rect.left(), rect.right(), &first, &last)) {
                runTop = runTop < 0 ? y : runTop;
                runLeft = qMin(runLeft, first);
                runRight = qMax(runRight, last);
            } else if (runTop >= 0) {
                changed += QRect(QPoint(runLeft, runTop), QPoint(runRight, y - 1));
                runTop = -1;
                runLeft = std::numeric_limits<int>::max();
                runRight = -1;
            }
        }
    }
    return changed;
}
