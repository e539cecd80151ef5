#include "ChangedPixels.h"

#include <limits>

void ChangedPixels::keep(const QImage& image, const QRegion& area)
{
    m_valid = image.depth() == 32 && qFuzzyCompare(image.devicePixelRatio(), 1.0);
    if (!m_valid)
        return;
    m_size = image.size();
    m_format = image.format();
    m_keptRect = area.boundingRect() & image.rect();
    // A null rectangle would copy the whole image.
    m_kept = m_keptRect.isEmpty() ? QImage() : image.copy(m_keptRect);
}

bool ChangedPixels::comparable(const QImage& image) const
{
    return m_valid && image.size() == m_size && image.depth() == 32 && image.format() == m_format
           && qFuzzyCompare(image.devicePixelRatio(), 1.0);
}

QRgb ChangedPixels::keptAt(int x, int y) const
{
    if (!m_keptRect.contains(x, y))
        return 0; // transparent
    return reinterpret_cast<const QRgb*>(m_kept.constScanLine(y - m_keptRect.top()))[x - m_keptRect.left()];
}

bool ChangedPixels::rowChanged(const QImage& image, int y, int left, int right, int* first, int* last) const
{
    const QRgb* now = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int x = left;
    while (x <= right && now[x] == keptAt(x, y))
        ++x;
    if (x > right)
        return false;
    *first = x;
    x = right;
    while (now[x] == keptAt(x, y))
        --x;
    *last = x;
    return true;
}

QRegion ChangedPixels::changed(const QImage& image, const QRegion& area)
{
    if (!comparable(image)) {
        m_valid = false;
        return area;
    }
    m_valid = false;
    QRegion changed;
    for (const QRect& whole : area) {
        const QRect rect = whole & image.rect();
        int runTop = -1;
        int runLeft = std::numeric_limits<int>::max();
        int runRight = -1;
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
