#pragma once

#include <QString>

// Texts from outside (a server's reasons and messages) can be of any
// length: one box or line shows at most MaxChars of such a text, followed
// by how many characters were left out. A journal line as a whole (which
// may quote such a text after its own words) is held to MaxLineChars.
class ShownText
{
public:
    static constexpr int MaxChars = 1000;
    static constexpr int MaxLineChars = 2000;

    // `text` itself when it fits; else its first `maxChars` characters and
    // " ... (N more characters)". A text that is already so capped to
    // `maxChars` (its note exactly as this writes it) stays as it is: its
    // count is the one that tells the truth. The result is never longer
    // than `maxChars` and the note of the largest count, whatever the text.
    static QString capped(const QString& text, int maxChars = MaxChars);

    // `text` capped, as one line among the program's own words may show
    // it: a window system ends a title at a NUL, a line break splits a
    // journal line, and a direction override reorders all that follows it,
    // so any of them could hide or disguise the words beside it. Every
    // control character (C0, C1, DEL), line or paragraph separator and
    // every directional embedding, override or isolate (U+202A-U+202E,
    // U+2066-U+2069) is shown as U+FFFD instead.
    static QString plain(const QString& text, int maxChars = MaxChars);

    // `text` as a window title may show it beside the program's own words:
    // plain() with the usual cap.
    static QString forTitle(const QString& text) { return plain(text); }
};
