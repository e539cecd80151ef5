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
    // " ... (N more characters)".
    static QString capped(const QString& text, int maxChars = MaxChars);
};
