#include "ShownText.h"

namespace {

bool endsOrReordersATitle(QChar c)
{
    const char16_t code = c.unicode();
    return c.category() == QChar::Other_Control || code == 0x2028 || code == 0x2029
           || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

} // namespace

QString ShownText::capped(const QString& text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    return text.left(maxChars) + QStringLiteral(" ... (%1 more characters)").arg(text.size() - maxChars);
}

QString ShownText::forTitle(const QString& text)
{
    QString shown = capped(text);
    for (QChar& c : shown) {
        if (endsOrReordersATitle(c))
            c = QChar::ReplacementCharacter;
    }
    return shown;
}
