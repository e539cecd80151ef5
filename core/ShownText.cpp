#include "ShownText.h"

QString ShownText::capped(const QString& text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    return text.left(maxChars) + QStringLiteral(" ... (%1 more characters)").arg(text.size() - maxChars);
}
