#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

class CellTextDelegate;
class QModelIndex;
class QPainter;
class QStyle;
class QStyleOptionViewItem;
class QTableView;

// The pixels a quote leaves in the part of a cell it changed, kept for the
// next quote that leaves the same. A price moving by a point changes its
// last digit or two, and the same digits in the same colour come back all
// the time down a column: painting such a part is then one blit, where the
// delegate sets up the cell's clip, fills, pen and glyphs each time.
// A part is known by all that decides its pixels: the cell's size, the
// part's place in it, the row's colour, the text's colour and the glyphs
// that may reach the part, with their places. It is kept only when the
// delegate paints every pixel of it opaquely, so what lay beneath cannot
// show. The table's look (font, palette, style, layout direction) changing
// drops every part kept.
class CellPatchCache
{
public:
    explicit CellPatchCache(const CellTextDelegate* cells);

    // Before a batch's cells, with the options the view starts each cell's
    // from; whether the view's style paints nothing under a plain cell
    // (then no row panel need be drawn under one).
    bool startBatch(const QStyleOptionViewItem& base);
    // Paints `area` of the cell `option` describes (its rectangle holds the
    // area) as CellTextDelegate::paintShown() paints it; false when it does
    // not, and the cell is the caller's to paint. The area lies inside what
    // the painter was asked to paint (its system clip).
    bool paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, const QString& text,
               const QColor& colour, const QRect& area);

    // The pixels of the parts kept (a part found not to be opaque counts
    // as a small one), and the parts painted from what was kept: for tests.
    qint64 keptPixels() const { return m_pixels; }
    qint64 reused() const { return m_reused; }
    static constexpr int AreaLimit = 64 * 32;        // pixels of a part worth keeping
    static constexpr qint64 PixelLimit = 512 * 1024; // of all parts kept: 2 MB

    static constexpr int TailLimit = 16; // characters of a text's tail worth keeping

    // Held in place, without an allocation of its own.
    struct Key
    {
        ushort tail[TailLimit]; // the text from the first glyph that may reach the part
        int tailLength;
        int pen64; // where that glyph starts, in 1/64 pixel from the cell's left
        QRgb colour;
        QSize cell;
        QRect area; // in the cell
        int flags;  // the row's colour and the cell's state

        bool operator==(const Key& other) const;
    };

private:
    struct Look
    {
        QFont font;
        qint64 palette = 0;
        qint64 viewportPalette = 0;
        const QStyle* style = nullptr;
        int direction = 0;
        int alignment = 0;
        int features = 0;
        int elideMode = 0;
        int state = 0;
        // Follow from the rest: the style paints nothing under a plain
        // cell, and then parts are kept when rows are of solid colours.
        bool panelsEmpty = false;
        bool keepsParts = false;

        bool operator==(const Look& other) const;
    };

    static Look lookOf(const QStyleOptionViewItem& option);
    static bool panelsEmpty(const QStyleOptionViewItem& base, const QTableView* view);
    static bool rowsSolid(const QStyleOptionViewItem& base, const QTableView* view);
    bool keyOf(const QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
               const QString& text, const QColor& colour, const QRect& area, Key* key) const;
    static void blit(QPainter* painter, const QRect& area, const QImage& patch);
    QImage render(const QStyleOptionViewItem& option, const QModelIndex& index, const QString& text,
                  const QColor& colour, const QRect& area, const QColor& under) const;

    const CellTextDelegate* m_cells;
    QHash<Key, QImage> m_patches; // a null image: a part not painted opaquely
    qint64 m_pixels = 0;          // of the parts kept
    Look m_look;
    qint64 m_reused = 0; // a long session reuses billions
};

uint qHash(const CellPatchCache::Key& key, uint seed = 0);
