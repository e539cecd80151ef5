/*
 * Lays cell texts out once as static text and keeps the results in two hash generations of the
 * cache. shown() looks in the recent generation first, then in the older one, moving a hit across.
 * Only when both miss does make() lay the text out: one line if it fits, otherwise a check for
 * word wrap, otherwise an elided line. cost() charges each entry by its characters, so a
 * generation is flushed when it reaches its entry limit or its character limit, whichever comes
 * first. Equality and hashing cover all seven Layout fields.
 */
#include "CellTextCache.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>

namespace {

QTextOption lineOption(const CellTextCache::Layout& layout, QTextOption::WrapMode wrap)
{
    QTextOption option;
    option.setWrapMode(wrap);
    option.setAlignment(Qt::Alignment(layout.alignment));
    option.setTextDirection(Qt::LayoutDirection(layout.direction));
    return option;
}

// Lays `text` out on one line `layout.width` wide, as the style places it.
QStaticText staticLine(const QString& text, const CellTextCache::Layout& layout, const QTransform& transform)
{
    QStaticText line(text);
    line.setTextFormat(Qt::PlainText);
    line.setTextOption(lineOption(layout, QTextOption::ManualWrap));
    line.setTextWidth(layout.width);
    line.prepare(transform, layout.font);
    return line;
}

// Whether word wrap breaks the text into more than one line.
bool wrapsIntoLines(const CellTextCache::Layout& layout)
{
    QTextLayout textLayout(layout.text, layout.font);
    textLayout.setTextOption(lineOption(layout, QTextOption::WordWrap));
    textLayout.beginLayout();
    int lines = 0;
    // Stops at two lines, because the only question is whether more than one line is needed.
    for (QTextLine line = textLayout.createLine(); line.isValid() && lines < 2; line = textLayout.createLine()) {
        line.setLineWidth(layout.width);
        ++lines;
    }
    textLayout.endLayout();
    return lines > 1;
}

} // namespace

const CellTextCache::Shown& CellTextCache::shown(const Layout& layout, const QTransform& transform)
{
    // A later insert or generation swap can move entries, which is why the returned reference
    // lasts only until the next call.
    auto recent = m_recent.find(layout);
    if (recent != m_recent.end())
        return recent.value();
    Shown made;
    auto older = m_older.find(layout);
    if (older != m_older.end()) {
        made = older.value();
        m_older.erase(older);
    } else {
        made = make(layout, transform);
    }
    const int madeCost = cost(layout, made);
    // A full recent generation becomes the older one, and the previous older one is dropped. With
    // 2048 recent entries, the next new layout starts a fresh generation holding just itself.
    if (m_recent.size() >= EntryLimit || m_recentCost + madeCost > CharacterLimit) {
        m_older = std::move(m_recent);
        m_recent = QHash<Layout, Shown>();
        m_recentCost = 0;
    }
    m_recentCost += madeCost;
    return m_recent.insert(layout, made).value();
}

// The style measures the text on a line of the cell's width; a text that
// does not fit is elided on that line, unless word wrap breaks it into lines.
CellTextCache::Shown CellTextCache::make(const Layout& layout, const QTransform& transform)
{
    Shown shown;
    shown.line = staticLine(layout.text, layout, transform);
    const QSizeF size = shown.line.size();
    shown.height = size.toSize().height();
    if (size.width() <= layout.width)
        return shown;
    // A single word too long for the width stays one line even with wrapping allowed, so it is
    // elided.
    if (layout.wrap && wrapsIntoLines(layout)) {
        shown.line = QStaticText();
        shown.lines = true;
        return shown;
    }
    const QString elided =
        QFontMetrics(layout.font).elidedText(layout.text, Qt::TextElideMode(layout.elideMode), layout.width);
    shown.line = staticLine(elided, layout, transform);
    return shown;
}

int CellTextCache::cost(const Layout& layout, const Shown& shown)
{
    // The extra one makes an empty text still cost something. For example, "12.5" unelided costs
    // 4+4+1=9; a wrapped text's empty line costs its text length plus one.
    return layout.text.size() + shown.line.text().size() + 1;
}

bool operator==(const CellTextCache::Layout& a, const CellTextCache::Layout& b)
{
    return a.width == b.width && a.alignment == b.alignment && a.direction == b.direction && a.elideMode == b.elideMode
           && a.wrap == b.wrap && a.text == b.text && a.font == b.font;
}

uint qHash(const CellTextCache::Layout& layout, uint seed)
{
    seed = qHash(layout.text, seed);
    seed = qHash(layout.font, seed);
    // Packing the fields may make some bit ranges overlap, but that only spreads the hash;
    // operator== still decides whether two layouts match.
    return qHash(qint64(layout.width) << 32 | layout.alignment << 8 | layout.direction << 4 | layout.elideMode << 1
                     | int(layout.wrap),
                 seed);
}
