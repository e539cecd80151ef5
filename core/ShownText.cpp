#include "ShownText.h"

#include <limits>

namespace {

bool endsOrReordersALine(QChar c)
{
    const char16_t code = c.unicode();
    return c.category() == QChar::Other_Control || code == 0x2028 || code == 0x2029
           || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

QString omissionNote(qint64 omitted)
{
    return QStringLiteral(" ... (%1 more characters)").arg(omitted);
}

// `text` is the first `maxChars` characters of a longer text followed by
// the note capping writes of how many were left out: exactly that note, so
// a count padded with zeros or blanks, or a note longer than the one of the
// largest count, is text like any other and is capped again.
bool isCappedTo(const QString& text, int maxChars)
{
    static const int longestNote = omissionNote(std::numeric_limits<qint64>::max()).size();
    const QStringRef tail = text.midRef(maxChars);
    if (tail.size() > longestNote)
        return false;
    const QLatin1String start(" ... (");
    const QLatin1String end(" more characters)");
    if (!tail.startsWith(start) || !tail.endsWith(end))
        return false;
    const QStringRef count = tail.mid(start.size(), tail.size() - start.size() - end.size());
    bool ok = false;
    const qint64 omitted = count.toLongLong(&ok);
    return ok && omitted > 0 && tail == omissionNote(omitted);
}

} // namespace

QString ShownText::capped(const QString& text, int maxChars)
{
    maxChars = qMax(0, maxChars);
    if (text.size() <= maxChars || isCappedTo(text, maxChars))
        return text;
    return text.left(maxChars) + omissionNote(text.size() - maxChars);
}

QString ShownText::plain(const QString& text, int maxChars)
{
    QString shown = capped(text, maxChars);
    for (QChar& c : shown) {
        if (endsOrReordersALine(c))
            c = QChar::ReplacementCharacter;
    }
    return shown;
}
