#pragma once

#include <QImage>
#include <QRegion>
#include <QVector>

// Which pixels of an image a redraw changed: the pixels of the area it
// clears are kept before it, and compared with the image after it. Outside
// that area the image is taken to have been transparent, as a layer's
// buffer is beyond what it last drew.
class ChangedPixels
{
public:
    // Keeps the pixels of `image` within `area`, rectangle by rectangle:
    // a price tag and a tall forming bar far apart hold a few thousand
    // pixels, their bounding rectangle several times as many.
    void keep(const QImage& image, const QRegion& area);
    // The parts of `area` where `image` now differs from what was kept: for
    // each run of changed rows, one rectangle from its leftmost to its
    // rightmost changed pixel. All of `area` when nothing comparable was
    // kept (another size or format, a scaled image). Each keep serves one call.
    QRegion changed(const QImage& image, const QRegion& area);

private:
    // A kept rectangle; its rows lie one after another from `offset` in
    // m_pixels.
    struct Kept
    {
        QRect rect;
        int offset = 0;
    };

    bool comparable(const QImage& image) const;
    const QRgb* keptRow(int y, int left, int right);
    bool rowChanged(const QImage& image, int y, int left, int right, int* first, int* last);

    QVector<Kept> m_kept;
    QVector<QRgb> m_pixels;
    QVector<QRgb> m_row; // what row y held from left to right, as keptRow fills it
    QSize m_size;        // the whole image's
    QImage::Format m_format = QImage::Format_Invalid;
    bool m_valid = false;
};
