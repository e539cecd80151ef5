/*
 * Learns, once per font, the glyph index and advance (in 1/64 pixel) of each of 16 characters by
 * shaping a string in which each ordered pair of them appears next to each other, then builds
 * glyph runs for number texts from those tables alone. layOut() checks the text, painter and font,
 * places the glyphs and keeps the run, its per-glyph ink extents and the alignment offset in
 * members. draw(), drawAt(), inkRect(), firstGlyphReaching() and penOf64() all read that last
 * layout, so they follow a layOut() that returned true. glyphsOf() keeps learned fonts in a
 * bounded hash with a fast path for the font used last.
 */
#include "NumberTextDrawer.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <qmath.h>

namespace {

// The order fixes each character's place: placeOf() must return the same indexes, and
// hasEvenDigits() relies on '0' to '9' taking places 0 to 9.
const char Characters[] = "0123456789.,:-+ ";

// The character's place in Characters, or -1.
int placeOf(ushort u)
{
    if (u >= '0' && u <= '9')
        return u - '0';
    switch (u) {
    case '.':
        return 10;
    case ',':
        return 11;
    case ':':
        return 12;
    case '-':
        return 13;
    case '+':
        return 14;
    case ' ':
        return 15;
    default:
        return -1;
    }
}

bool isDigit(ushort u)
{
    return u >= '0' && u <= '9';
}

// Whether the text lays out glyph after glyph, left to right, as one run:
// left to right, anything but a space at either end (trailing spaces do not
// count in the alignment); right to left, digits with single separators
// ('.', ',', ':') between them, which the bidi algorithm keeps as one
// number; anything else there (signs, spaces) is reordered.
bool laysOutInOrder(const QString& text, int direction)
{
    // Example: left to right, "12 " fails on its trailing space; right to left, "1.234" passes,
    // while "-5" and "1..2" fail (a sign, or a separator without a digit on both sides).
    const int n = text.size();
    if (n == 0 || text.at(0).unicode() == ' ' || text.at(n - 1).unicode() == ' ')
        return false;
    if (direction == Qt::LeftToRight)
        return true;
    for (int i = 0; i < n; ++i) {
        const ushort u = text.at(i).unicode();
        if (isDigit(u))
            continue;
        const bool separator = u == '.' || u == ',' || u == ':';
        if (!separator || i == 0 || i == n - 1 || !isDigit(text.at(i - 1).unicode())
            || !isDigit(text.at(i + 1).unicode()))
            return false;
    }
    return true;
}

// Every pair of Characters once, each after the other (a de Bruijn
// sequence): each character alone, then with each character after it.
QString everyPair()
{
    // The string literal's terminating NUL is not a character: 16.
    const int count = int(sizeof(Characters)) - 1;
    QString pairs;
    for (int i = 0; i < count; ++i) {
        pairs += QLatin1Char(Characters[i]);
        for (int j = i + 1; j < count; ++j) {
            pairs += QLatin1Char(Characters[i]);
            pairs += QLatin1Char(Characters[j]);
        }
    }
    // The blocks give 16 + 2 × 120 = 256 characters; the closing '0' makes 257, one adjacency for
    // each of the 16 × 16 ordered pairs, including the last character's pair with '0'.
    return pairs + QLatin1Char(Characters[0]);
}

} // namespace

NumberTextDrawer::Glyphs NumberTextDrawer::learn(const QFont& font)
{
    Glyphs glyphs;
    // Spacing, capitalization and decorations change what the style draws, so such a font stays
    // unusable and its texts go to static texts.
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase
        || font.underline() || font.overline() || font.strikeOut())
        return glyphs;
    // Every pair shaped on one line as a static text lays it out.
    static const QString pairs = everyPair();
    QTextLayout layout(pairs, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    // A width far beyond the text, with manual wrapping, keeps all 257 characters on one line.
    line.setLineWidth(1e6);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // One glyph per character in a single run is required, since glyph i is matched to character i
    // below.
    if (runs.size() != 1 || runs.first().glyphIndexes().size() != pairs.size())
        return glyphs; // another font for some character, or ligatures
    const QGlyphRun& run = runs.first();
    const QVector<quint32> indexes = run.glyphIndexes();
    const QVector<QPointF> at = run.positions();
    glyphs.rawFont = run.rawFont();
    glyphs.baseline = at[0].y();
    // Pen positions are measured from the first glyph, which must therefore start at 0.
    if (at[0].x() != 0)
        return glyphs;
    // Each character the same glyph and advance next to any other: no
    // kerning, no contextual forms.
    bool known[CharacterCount] = {};
    for (int i = 0; i + 1 < pairs.size(); ++i) {
        const int place = placeOf(pairs.at(i).unicode());
        // The distance to the next glyph, in 1/64 pixel; e.g. 7.5 px gives 480 and passes, while
        // 7.51 px gives 480.64 and makes the font unusable.
        const qreal advance = (at[i + 1].x() - at[i].x()) * 64;
        if (at[i].y() != glyphs.baseline || advance != qRound(advance))
            return glyphs;
        // A character seen before with another glyph or advance means kerning or a contextual form
        // in some pair.
        if (known[place] && (glyphs.index[place] != indexes[i] || glyphs.advance[place] != qRound(advance)))
            return glyphs;
        glyphs.index[place] = indexes[i];
        glyphs.advance[place] = qRound(advance);
        known[place] = true;
    }
    // The last character has no glyph after it, so only its index and baseline are checked.
    if (indexes.last() != glyphs.index[placeOf(pairs.back().unicode())] || at.last().y() != glyphs.baseline)
        return glyphs;
    glyphs.inkTop = std::numeric_limits<int>::max();
    glyphs.inkBottom = std::numeric_limits<int>::min();
    for (int place = 0; place < CharacterCount; ++place) {
        const QRectF ink = glyphs.rawFont.boundingRect(glyphs.index[place]);
        // Ink is kept relative to the pen, with a pixel margin each side; top and bottom are one
        // band over all the glyphs, measured from the line's top through the baseline.
        glyphs.inkLeft[place] = qFloor(ink.left()) - 1;
        glyphs.inkRight[place] = qCeil(ink.right()) + 1;
        glyphs.inkTop = std::min(glyphs.inkTop, qFloor(glyphs.baseline + ink.top()) - 1);
        glyphs.inkBottom = std::max(glyphs.inkBottom, qCeil(glyphs.baseline + ink.bottom()) + 1);
    }
    glyphs.height = layout.boundingRect().size().toSize().height();
    glyphs.lineHeight = line.ascent() + line.descent();
    glyphs.usable = true;
    return glyphs;
}

const NumberTextDrawer::Glyphs& NumberTextDrawer::glyphsOf(const QFont& font)
{
    // Consecutive calls mostly use one font, which skips hashing it.
    if (m_last && font == m_lastFont)
        return *m_last;
    auto found = m_fonts.find(font);
    if (found == m_fonts.end()) {
        // The 17th distinct font empties the cache rather than evicting a single entry; m_last is
        // reassigned below.
        if (m_fonts.size() >= FontLimit)
            m_fonts.clear();
        found = m_fonts.insert(font, learn(font));
    }
    m_lastFont = font;
    m_last = &found.value();
    return *m_last;
}

bool NumberTextDrawer::hasEvenDigits(const QFont& font)
{
    const Glyphs& glyphs = glyphsOf(font);
    if (!glyphs.usable)
        return false;
    const int* digits = glyphs.advance; // '0' to '9' come first
    return std::all_of(digits + 1, digits + 10, [&](int advance) { return advance == digits[0]; });
}

bool NumberTextDrawer::layOut(const QPainter* painter, const QString& text, const QFont& font, int width, int alignment,
                              int direction)
{
    const int n = text.size();
    // 64 is the size of places and of the per-glyph ink arrays; justified text is left to the text
    // layout.
    if (n > 64 || (alignment & Qt::AlignJustify) || !laysOutInOrder(text, direction))
        return false;
    int places[64];
    for (int i = 0; i < n; ++i) {
        places[i] = placeOf(text.at(i).unicode());
        if (places[i] < 0)
            return false;
    }
    // Glyphs are placed at unscaled pixel positions, so only translated raster painting is
    // accepted.
    if (painter->deviceTransform().type() > QTransform::TxTranslate
        || painter->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const Glyphs& glyphs = glyphsOf(font);
    if (!glyphs.usable)
        return false;

    QVector<quint32> indexes(n);
    QVector<QPointF> positions(n);
    // Example: with digits of 448 and '.' of 224, "12.5" puts pens at 0, 7, 14 and 17.5 px and
    // ends at x = 1568 (24.5 px).
    int x = 0; // in 1/64 pixel
    for (int i = 0; i < n; ++i) {
        indexes[i] = glyphs.index[places[i]];
        positions[i] = QPointF(x / 64.0, glyphs.baseline);
        x += glyphs.advance[places[i]];
    }
    const int room = width * 64;
    // Text wider than the line would be elided by the style's layout, which these glyphs cannot
    // match.
    if (x > room)
        return false; // elided
    // Where the text layout puts the line in its width (QTextEngine::alignLine).
    int horizontal = alignment;
    // Right to left, a left or right alignment mirrors unless it is absolute.
    if (!(horizontal & Qt::AlignAbsolute) && (horizontal & (Qt::AlignLeft | Qt::AlignRight))
        && direction == Qt::RightToLeft)
        horizontal ^= Qt::AlignLeft | Qt::AlignRight;
    // Example: width 30 gives room 1920; right-aligned "12.5" gets 1920 − 1568 = 352 (5.5 px),
    // centred gets 176 (2.75 px).
    int offset = 0;
    if (horizontal & Qt::AlignRight)
        offset = room - x;
    else if (horizontal & Qt::AlignHCenter)
        offset = (room - x) / 2;

    m_run.setRawFont(glyphs.rawFont);
    m_run.setGlyphIndexes(indexes);
    m_run.setPositions(positions);
    // Member copies of the glyph indexes and positions, from which draw() builds a run over only
    // part of the glyphs.
    m_indexes = indexes;
    m_positions = positions;
    for (int i = 0; i < n; ++i) {
        m_inkLeft[i] = glyphs.inkLeft[places[i]];
        m_inkRight[i] = glyphs.inkRight[places[i]];
    }
    m_inkTop = glyphs.inkTop;
    m_inkBottom = glyphs.inkBottom;
    m_count = n;
    m_offset = offset / 64.0;
    m_height = glyphs.height;
    m_lineHeight = glyphs.lineHeight;
    return true;
}

QRect NumberTextDrawer::inkRect(const QRect& textRect, Qt::Alignment alignment) const
{
    if (m_count == 0)
        return QRect();
    // The line, at full width and m_height high, is placed vertically as alignment says; its top
    // anchors the ink band and the baseline.
    const QRect lineRect =
        QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment, QSize(textRect.width(), m_height), textRect);
    const qreal penX = textRect.x() + m_offset;
    int left = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    for (int i = 0; i < m_count; ++i) {
        left = std::min(left, qFloor(penX + m_positions[i].x()) + m_inkLeft[i]);
        right = std::max(right, qCeil(penX + m_positions[i].x()) + m_inkRight[i]);
    }
    return QRect(QPoint(left, lineRect.top() + m_inkTop), QPoint(right, lineRect.top() + m_inkBottom));
}

void NumberTextDrawer::draw(QPainter* painter, const QRect& textRect, Qt::Alignment alignment) const
{
    const QRect lineRect =
        QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment, QSize(textRect.width(), m_height), textRect);
    const QPointF origin(textRect.x() + m_offset, lineRect.top());
    int first = 0;
    int last = m_count - 1;
    if (!shownGlyphs(painter, lineRect, origin.x(), &first, &last))
        return;
    if (first == 0 && last == m_count - 1) {
        painter->drawGlyphRun(origin, m_run);
        return;
    }
    QGlyphRun shown;
    shown.setRawFont(m_run.rawFont());
    // The partial run starts at glyph first, with last − first + 1 glyphs, keeping their original
    // x so they land where the full run would put them.
    shown.setRawData(m_indexes.constData() + first, m_positions.constData() + first, last - first + 1);
    painter->drawGlyphRun(origin, shown);
}

bool NumberTextDrawer::shownGlyphs(const QPainter* painter, const QRect& line, qreal penX, int* first, int* last) const
{
    const QRegion clip = painter->paintEngine() ? painter->paintEngine()->systemClip() : QRegion();
    const QTransform& toDevice = painter->deviceTransform();
    // With no system clip, or a transform beyond translation, first and last stay unchanged and
    // every glyph is drawn.
    if (clip.isEmpty() || toDevice.type() > QTransform::TxTranslate)
        return true; // all of it
    // The clip is in device pixels; this rounded translation converts between it and painter
    // coordinates.
    const QPoint offset(qRound(toDevice.dx()), qRound(toDevice.dy()));
    // The line's whole width and more: no digit's ink reaches that far out.
    constexpr int beyond = 64;
    // Two pixels above and below cover the antialiasing margins stored with the ink.
    const QRect row =
        QRect(line.left() - beyond, line.top() - 2, line.width() + 2 * beyond, line.height() + 4).translated(offset);
    // A region's rectangles come in bands from top to bottom.
    const QRect* band = std::lower_bound(clip.begin(), clip.end(), row.top(),
                                         [](const QRect& rect, int top) { return rect.bottom() < top; });
    int left = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    // The horizontal span of all clip rectangles crossing the row, converted back to painter x.
    for (; band != clip.end() && band->top() <= row.bottom(); ++band) {
        const QRect meets = *band & row;
        if (!meets.isEmpty()) {
            left = std::min(left, meets.left() - offset.x());
            right = std::max(right, meets.right() - offset.x());
        }
    }
    if (left > right)
        return false;
    *first = std::max(*first, firstGlyphReaching(left - (penX - m_offset)));
    // right is an inclusive pixel column, so a glyph whose ink begins at right + 1 or beyond
    // cannot touch the clip.
    while (*last >= *first && penX + m_positions[*last].x() + m_inkLeft[*last] > right + 1)
        --*last;
    return *first <= *last;
}

int NumberTextDrawer::firstGlyphReaching(qreal x) const
{
    int glyph = 0;
    // A linear scan that stops at the first glyph whose ink right edge reaches x.
    while (glyph < m_count && m_offset + m_positions[glyph].x() + m_inkRight[glyph] < x)
        ++glyph;
    return glyph;
}

int NumberTextDrawer::penOf64(int glyph) const
{
    const qreal pen = glyph < m_count ? m_positions[glyph].x() : 0;
    // The line's offset plus the glyph's pen, rounded to the nearest 1/64 pixel.
    return qRound((m_offset + pen) * 64);
}

void NumberTextDrawer::drawAt(QPainter* painter, const QPointF& lineTopLeft) const
{
    // Glyph positions already hold the baseline measured from the line's top, so only the
    // horizontal offset is added.
    painter->drawGlyphRun(lineTopLeft + QPointF(m_offset, 0), m_run);
}
