/*
 * Draws short numeric cell texts (digits, '.', ',', ':', signs and spaces) as one glyph run built
 * from per-font tables, so a paint does not need a text layout for each cell. learn shapes every
 * ordered pair of the characters once per font. It keeps each character's glyph and advance in
 * 1/64 pixel, and stops before marking the tables usable if any pair shows kerning, a second run,
 * a moved baseline or a position off the 1/64-pixel grid. glyphsOf caches those tables per font
 * and checks the last font used first. layOut decides whether a text and painter can take this
 * path and, if so, places the glyphs; draw paints whatever run and offset the last successful
 * layOut left.
 */
#include "NumberTextDrawer.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace {

// A character's index in this string is the place placeOf returns, and the glyph and advance
// tables use the same index.
const char Characters[] = "0123456789.,:-+ ";

// The character's place in Characters, or -1.
int placeOf(ushort u)
{
    if (u >= '0' && u <= '9')
        return u - '0';
    switch (u) {
    case '.': return 10;
    case ',': return 11;
    case ':': return 12;
    case '-': return 13;
    case '+': return 14;
    case ' ': return 15;
    default: return -1;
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
    const int n = text.size();
    if (n == 0 || text.at(0).unicode() == ' ' || text.at(n - 1).unicode() == ' ')
        return false;
    if (direction == Qt::LeftToRight)
        return true;
    // Right to left, for example, "1.234" passes, "-5" fails at the sign, and "1..2" fails at the
    // second dot because the character before it is not a digit.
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

// The glyph runs of `text` as the style lays it out on one line.
QList<QGlyphRun> shaped(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    // ManualWrap keeps the line unbroken; the width only has to exceed a two-character pair.
    line.setLineWidth(1000);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return layout.glyphRuns();
}

} // namespace

NumberTextDrawer::Glyphs NumberTextDrawer::learn(const QFont& font)
{
    Glyphs glyphs;
    // Spacing, case changes and decorations alter what the run would draw or how far it advances,
    // so such fonts return before usable is set.
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase
        || font.underline() || font.overline() || font.strikeOut())
        return glyphs;
    bool known[CharacterCount] = {};   // the character's glyph
    bool measured[CharacterCount] = {}; // its advance
    // Every ordered pair is shaped so that a glyph or advance that depends on its neighbour (a
    // ligature, kerning) shows up as a mismatch with an earlier pair.
    for (int a = 0; a < CharacterCount; ++a) {
        for (int b = 0; b < CharacterCount; ++b) {
            const QList<QGlyphRun> runs = shaped(QString(QChar(Characters[a])) + QChar(Characters[b]), font);
            if (runs.size() != 1 || runs.first().glyphIndexes().size() != 2)
                return glyphs;
            const QGlyphRun& run = runs.first();
            const QVector<QPointF> at = run.positions();
            // Advance of the left character in 1/64 pixel: glyphs at x 0 and 7.25, for example,
            // give 464.
            const int advance = qRound((at[1].x() - at[0].x()) * 64);
            // The first pair fixes the raw font and baseline that every later pair must match.
            if (a == 0 && b == 0) {
                glyphs.rawFont = run.rawFont();
                glyphs.baseline = at[0].y();
            }
            // One font, one baseline, the first glyph at the line's start,
            // and each character the same glyph and advance next to any other.
            if (run.rawFont() != glyphs.rawFont || at[0].y() != glyphs.baseline || at[1].y() != glyphs.baseline
                || at[0].x() != 0 || at[1].x() * 64 != qRound(at[1].x() * 64))
                return glyphs;
            const quint32 pair[2] = {run.glyphIndexes()[0], run.glyphIndexes()[1]};
            const int places[2] = {a, b};
            for (int k = 0; k < 2; ++k) {
                const int place = places[k];
                if (known[place] && glyphs.index[place] != pair[k])
                    return glyphs;
                glyphs.index[place] = pair[k];
            }
            // A pair measures only its left character's advance; the right one is measured in the
            // pairs it leads.
            if (measured[a] && glyphs.advance[a] != advance)
                return glyphs;
            glyphs.advance[a] = advance;
            measured[a] = known[a] = known[b] = true;
        }
    }
    // The height of a one-digit line with its leading is the height draw aligns vertically inside
    // the cell.
    QTextLayout line(QStringLiteral("0"), font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    line.setTextOption(option);
    line.beginLayout();
    QTextLine first = line.createLine();
    first.setLeadingIncluded(true);
    first.setLineWidth(1000);
    first.setPosition(QPointF(0, 0));
    line.endLayout();
    glyphs.height = line.boundingRect().size().toSize().height();
    glyphs.usable = true;
    return glyphs;
}

const NumberTextDrawer::Glyphs& NumberTextDrawer::glyphsOf(const QFont& font)
{
    // The last font is compared first, so a run of cells in one font skips the hash lookup.
    if (m_last && font == m_lastFont)
        return *m_last;
    auto found = m_fonts.find(font);
    if (found == m_fonts.end()) {
        // A full cache is emptied, not trimmed; m_last is set to the new entry just below, so it
        // does not point into the cleared table.
        if (m_fonts.size() >= FontLimit)
            m_fonts.clear();
        found = m_fonts.insert(font, learn(font));
    }
    m_lastFont = font;
    m_last = &found.value();
    return *m_last;
}

bool NumberTextDrawer::layOut(const QPainter* painter, const CellTextCache::Layout& layout)
{
    const QString& text = layout.text;
    const int n = text.size();
    // places holds at most 64 entries. Justified text is stretched by the layout, not placed glyph
    // after glyph.
    if (n > 64 || (layout.alignment & Qt::AlignJustify) || !laysOutInOrder(text, layout.direction))
        return false;
    int places[64];
    for (int i = 0; i < n; ++i) {
        places[i] = placeOf(text.at(i).unicode());
        if (places[i] < 0)
            return false;
    }
    // Only a device transform that at most translates, on the raster engine, is drawn here; scaled
    // or rotated painters and other engines take the normal text path.
    if (painter->deviceTransform().type() > QTransform::TxTranslate
        || painter->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const Glyphs& glyphs = glyphsOf(layout.font);
    if (!glyphs.usable)
        return false;

    QVector<quint32> indexes(n);
    QVector<QPointF> positions(n);
    int x = 0; // in 1/64 pixel
    for (int i = 0; i < n; ++i) {
        indexes[i] = glyphs.index[places[i]];
        positions[i] = QPointF(x / 64.0, glyphs.baseline);
        x += glyphs.advance[places[i]];
    }
    // The cell width in 1/64 pixel; a wider text would be elided by the normal path, so it is left
    // to that path.
    const int width = layout.width * 64;
    if (x > width)
        return false; // elided
    // Where the text layout puts the line in its width (QTextEngine::alignLine).
    int horizontal = layout.alignment;
    // As the text layout does, right to left swaps left and right unless AlignAbsolute is set, so
    // an AlignLeft cell in a right-to-left layout ends up right-aligned.
    if (!(horizontal & Qt::AlignAbsolute) && (horizontal & (Qt::AlignLeft | Qt::AlignRight))
        && layout.direction == Qt::RightToLeft)
        horizontal ^= Qt::AlignLeft | Qt::AlignRight;
    // For example, a 50 px cell (3200) and a text 1792 wide give offset 1408 (22 px) when
    // right-aligned and 704 (11 px) when centred; left alignment keeps 0.
    int offset = 0;
    if (horizontal & Qt::AlignRight)
        offset = width - x;
    else if (horizontal & Qt::AlignHCenter)
        offset = (width - x) / 2;

    m_run.setRawFont(glyphs.rawFont);
    m_run.setGlyphIndexes(indexes);
    m_run.setPositions(positions);
    m_offset = offset / 64.0;
    m_height = glyphs.height;
    return true;
}

void NumberTextDrawer::draw(QPainter* painter, const QRect& textRect, Qt::Alignment alignment) const
{
    // The glyph positions already hold the baseline, so the run is placed at the top of a line
    // m_height tall that the style aligns in the rect; m_offset gives the horizontal place.
    const QRect lineRect =
        QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment, QSize(textRect.width(), m_height), textRect);
    painter->drawGlyphRun(QPointF(textRect.x() + m_offset, lineRect.top()), m_run);
}
