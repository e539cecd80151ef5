#pragma once

#include <QImage>
#include <QRegion>

// Which pixels of an image a redraw changed: the pixels of the area it
// clears are kept before it, and compared with the image after it. Outside
// that area the image is taken to have been transparent, as a layer's
// buffer is beyond what it last drew.
class ChangedPixels
{
public:
    // Keeps the pixels of `image` within the bounding rectangle of `area`.
    void keep(const QImage& image, const QRegion& area);
    // The parts of `area` where `image` now differs from what was kept: for
    // each run of changed rows, one rectangle from its leftmost to its
    // rightmost changed pixel. All of `area` when nothing comparable was
    // kept (another size or format, a scaled image). Each keep serves one call.
    QRegion changed(const QImage& image, const QRegion& area);

private:
    bool comparable(const QImage& image) const;
    QRgb keptAt(int x, int y) const;
    bool rowChanged(const QImage& image, int y, int left, int right, int* first, int* last) const;

    QImage m_kept;
    QRect m_keptRect; // where m_kept lies in the image
    QSize m_size;     // the whole image's
    QImage::Format m_format = QImage::Format_Invalid;
    bool m_valid = false;
};
