/*
 * Parses one flat JSON object by hand, straight from the QString, into members whose keys are
 * views into a copy this object keeps. read takes "{", then readMember for each key and value
 * until "}", and refuses the whole text if anything but whitespace follows. Integers come out
 * exact, as QJsonDocument keeps them, and a repeated key refuses the text.
 */
#include "FlatJsonObject.h"

#include <charconv>

namespace {

bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r';
}

bool isDigit(const QChar* at, const QChar* end)
{
    return at < end && at->unicode() >= '0' && at->unicode() <= '9';
}

void skipSpace(const QChar*& at, const QChar* end)
{
    while (at < end && isSpace(*at))
        ++at;
}

bool take(const QChar*& at, const QChar* end, char16_t c)
{
    skipSpace(at, end);
    if (at == end || at->unicode() != c)
        return false;
    ++at;
    return true;
}

// A string without escapes of printable ASCII, the quotes excluded.
bool readString(const QChar*& at, const QChar* end, QStringView& text)
{
    if (!take(at, end, '"'))
        return false;
    const QChar* start = at;
    for (; at < end; ++at) {
        const char16_t u = at->unicode();
        if (u == '"') {
            text = QStringView(start, at - start);
            ++at;
            return true;
        }
        // A control character, a non-ASCII character or a backslash refuses the string, so no
        // escape is ever decoded.
        if (u < 0x20 || u > 0x7e || u == '\\')
            return false;
    }
    return false;
}

bool skipDigits(const QChar*& at, const QChar* end)
{
    if (!isDigit(at, end))
        return false;
    while (isDigit(at, end))
        ++at;
    return true;
}

// A number in JSON's own grammar. Without a fraction or exponent and short
// enough to fit, it is an exact integer, as QJsonDocument keeps it; else
// the nearest double.
bool readNumber(const QChar*& at, const QChar* end, QJsonValue& value)
{
    const QChar* start = at;
    if (at < end && at->unicode() == '-')
        ++at;
    const QChar* digits = at;
    // A leading zero stands alone, as JSON's grammar has it. In "0123" only "0" is read, and the
    // "1" left behind then fails the text in read.
    if (at < end && at->unicode() == '0')
        ++at;
    else if (!skipDigits(at, end))
        return false;
    const qsizetype wholeDigits = at - digits;
    bool isInteger = true;
    if (at < end && at->unicode() == '.') {
        ++at;
        isInteger = false;
        if (!skipDigits(at, end))
            return false;
    }
    if (at < end && (at->unicode() == 'e' || at->unicode() == 'E')) {
        ++at;
        isInteger = false;
        if (at < end && (at->unicode() == '+' || at->unicode() == '-'))
            ++at;
        if (!skipDigits(at, end))
            return false;
    }
    char ascii[64];
    const qsizetype length = at - start;
    // At most 18 digits are taken as an integer, because every 18-digit number fits in qint64,
    // whose largest value has 19 digits. A longer integer, or any number over 64 characters, is
    // refused rather than rounded.
    if (length > qsizetype(sizeof ascii) || (isInteger && wholeDigits > 18))
        return false;
    for (qsizetype i = 0; i < length; ++i)
        ascii[i] = char(start[i].unicode());
    if (isInteger) {
        qint64 whole = 0;
        // This cannot fail: the text is an optional minus and at most 18 digits.
        std::from_chars(ascii, ascii + length, whole);
        value = QJsonValue(whole);
        return true;
    }
    double number = 0;
    const auto parsed = std::from_chars(ascii, ascii + length, number);
    // A value beyond the range of double makes from_chars report an error, and the text is
    // refused.
    if (parsed.ec != std::errc() || parsed.ptr != ascii + length)
        return false;
    value = QJsonValue(number);
    return true;
}

bool readWord(const QChar*& at, const QChar* end, QLatin1String word)
{
    if (end - at < word.size() || QStringView(at, word.size()) != word)
        return false;
    at += word.size();
    return true;
}

bool readValue(const QChar*& at, const QChar* end, QJsonValue& value)
{
    skipSpace(at, end);
    if (at == end)
        return false;
    switch (at->unicode()) {
    case '"': {
        QStringView text;
        if (!readString(at, end, text))
            return false;
        value = QJsonValue(text.toString());
        return true;
    }
    case 't':
        // The value is set before the word is checked. When the check fails, readMember does not
        // append it and read refuses the text.
        value = QJsonValue(true);
        return readWord(at, end, QLatin1String("true"));
    case 'f':
        value = QJsonValue(false);
        return readWord(at, end, QLatin1String("false"));
    case 'n':
        value = QJsonValue(QJsonValue::Null);
        return readWord(at, end, QLatin1String("null"));
    default:
        return readNumber(at, end, value);
    }
}

} // namespace

bool FlatJsonObject::read(const QString& text)
{
    m_members.clear();
    // The copy shares the caller's data, and the member keys point into it, so they stay valid for
    // as long as this object holds it.
    m_text = text;
    const QChar* at = m_text.constBegin();
    const QChar* end = m_text.constEnd();
    bool sound = take(at, end, '{');
    // An empty "{}" is sound and leaves no members.
    if (sound && !take(at, end, '}')) {
        do
            sound = readMember(at, end);
        while (sound && take(at, end, ','));
        sound = sound && take(at, end, '}');
    }
    skipSpace(at, end);
    if (!sound || at != end) {
        m_members.clear();
        return false;
    }
    return true;
}

bool FlatJsonObject::readMember(const QChar*& at, const QChar* end)
{
    Member member;
    // Repeats are checked only after the value parses, so a malformed value fails first. Either
    // way the text is refused.
    if (!readString(at, end, member.key) || !take(at, end, ':') || !readValue(at, end, member.value)
        || !isNewKey(member.key))
        return false;
    m_members.append(member);
    return true;
}

// QJsonDocument keeps one of a repeated key's values: which is its own
// rule, so such a text is left to it.
bool FlatJsonObject::isNewKey(QStringView key) const
{
    for (const Member& member : m_members) {
        if (member.key == key)
            return false;
    }
    return true;
}

QJsonValue FlatJsonObject::value(QLatin1String key) const
{
    for (const Member& member : m_members) {
        if (member.key == key)
            return member.value;
    }
    return QJsonValue(QJsonValue::Undefined);
}
