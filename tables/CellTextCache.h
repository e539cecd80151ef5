#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

class QTransform;

// Table cell texts laid out once and drawn many times. Shaping and laying
// out a text costs far more than drawing its glyphs, and a table repainted
// after every quote batch shows mostly the texts it showed before. The
// cache keeps two generations: lookups promote entries from the older to the
// recent one, and when the recent one is full the older is dropped, so the
// texts on screen survive while memory stays bounded by two generations.
class CellTextCache
{
public:
    // How a cell lays out its text.
    struct Layout
    {
        QString text;
        QFont font;
        int width = 0;                 // of the text's line, margins excluded
        int alignment = Qt::AlignLeft; // horizontal, visual
        int direction = Qt::LeftToRight;
        int elideMode = Qt::ElideRight;
        bool wrap = false; // word wrap allowed
    };

    // What a cell draws for a layout.
    struct Shown
    {
        QStaticText line;   // the text, or its elided form when it does not fit
        int height = 0;     // of the text as the style lays it out, for vertical alignment
        bool lines = false; // the text wraps into several lines: not drawn from here
    };

    // Entries per generation, and characters (keys and shown texts) per
    // generation, whichever is reached first.
    static constexpr int EntryLimit = 2048;
    static constexpr int CharacterLimit = 64 * 1024;

    // The cell's drawing for `layout`, prepared for a painter's transform
    // (its translation left out). The reference lasts until the next call.
    const Shown& shown(const Layout& layout, const QTransform& transform);
    int size() const { return m_recent.size() + m_older.size(); }

private:
    static Shown make(const Layout& layout, const QTransform& transform);
    static int cost(const Layout& layout, const Shown& shown);

    QHash<Layout, Shown> m_recent;
    QHash<Layout, Shown> m_older;
    int m_recentCost = 0;
};

bool operator==(const CellTextCache::Layout& a, const CellTextCache::Layout& b);
uint qHash(const CellTextCache::Layout& layout, uint seed = 0);
