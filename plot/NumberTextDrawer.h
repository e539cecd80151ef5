#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>

class QPainter;
class QRect;

// Draws a number-like text (digits, '.', ',', ':', '-', '+', spaces) on one
// line as a glyph run built from each character's glyph and advance,
// without shaping: a price never shown before then costs what a cached
// static text does, where preparing one cost about twice a whole cell.
// Each font's glyphs and advances are learned by shaping every pair of these
// characters once; a font in which any pair shapes otherwise than glyph after glyph
// (kerning, ligatures, another font for a character) is left to the static
// texts, as is any text or painter this cannot draw exactly as the style's
// text layout does (elided, reordered right to left, transformed).
class NumberTextDrawer
{
public:
    // Lays `text` out for `painter` in a line `width` wide, placed there
    // as the horizontal `alignment` says for the layout `direction`, if it
    // can draw it; false otherwise.
    bool layOut(const QPainter* painter, const QString& text, const QFont& font, int width, int alignment,
                int direction);
    // Draws the text laid out last in `textRect`, vertically as `alignment`
    // says: the glyphs whose ink meets the area the painter was asked to
    // paint (its system clip), as a changed price asks for its last digits.
    void draw(QPainter* painter, const QRect& textRect, Qt::Alignment alignment) const;
    // Draws it with its line's top left corner at `lineTopLeft`; the line
    // is lineHeight() high (ascent and descent, unrounded).
    void drawAt(QPainter* painter, const QPointF& lineTopLeft) const;
    // Where the ink of the text laid out last may reach when drawn in
    // `textRect` as draw() places it, antialiasing included.
    QRect inkRect(const QRect& textRect, Qt::Alignment alignment) const;
    qreal lineHeight() const { return m_lineHeight; }
    // Of the text laid out last, x from the left edge of its line's width:
    // the first glyph whose ink may reach x or beyond (the glyph count when
    // none does), and where a glyph's pen starts, in 1/64 pixel.
    int firstGlyphReaching(qreal x) const;
    int penOf64(int glyph) const;
    // Whether every digit of `font` advances as far as '0' and no pair of
    // these characters shapes otherwise than glyph after glyph: a number's
    // width is then that of its digits turned to '0'.
    bool hasEvenDigits(const QFont& font);

    static constexpr int FontLimit = 16; // fonts learned, a bound for fonts set per item

private:
    static constexpr int CharacterCount = 16;

    // One font's glyphs, learned from its shaping.
    struct Glyphs
    {
        bool usable = false;
        QRawFont rawFont;
        quint32 index[CharacterCount] = {};
        int advance[CharacterCount] = {}; // in 1/64 pixel, as the text engine adds them
        // Where each glyph's ink may reach, in pixels from its pen position,
        // with a pixel of antialiasing either side.
        int inkLeft[CharacterCount] = {};
        int inkRight[CharacterCount] = {};
        int inkTop = 0; // of all these glyphs, in pixels from the line's top
        int inkBottom = 0;
        qreal baseline = 0;   // from the line's top
        int height = 0;       // of the line, as a static text measures it
        qreal lineHeight = 0; // ascent and descent
    };

    const Glyphs& glyphsOf(const QFont& font);
    static Glyphs learn(const QFont& font);
    // The glyphs [first, last] whose ink meets the span of x (in the
    // painter's coordinates) that its system clip holds on `line`; false
    // when none does.
    bool shownGlyphs(const QPainter* painter, const QRect& line, qreal penX, int* first, int* last) const;

    QHash<QFont, Glyphs> m_fonts;
    QGlyphRun m_run;
    QVector<quint32> m_indexes; // of the run
    QVector<QPointF> m_positions;
    int m_inkLeft[64] = {}; // each glyph's, as Glyphs has them
    int m_inkRight[64] = {};
    int m_inkTop = 0;
    int m_inkBottom = 0;
    int m_count = 0;
    qreal m_offset = 0; // of the line in the text's width
    int m_height = 0;
    qreal m_lineHeight = 0;
    QFont m_lastFont;
    const Glyphs* m_last = nullptr;
};
