#include "FastJsonObject.h"

#include <cstring>
#include <simdjson.h>

namespace dom = simdjson::dom;

namespace {

// One parser per thread: it keeps its buffers from one frame to the next.
// The document interface picks the processor's fastest code at run time.
dom::parser& threadParser()
{
    thread_local dom::parser parser(FastJsonObject::MaxTextLength);
    return parser;
}

bool isSpace(char16_t u)
{
    return u == ' ' || u == '\t' || u == '\n' || u == '\r';
}

// A whole number as QJsonDocument keeps it, exact in 64 bits; one beyond
// that range is left to QJsonDocument. A fraction or an exponent makes the
// nearest double, except one that reads as zero: QJsonDocument refuses a
// number that is not zero but rounds to it (2e-324), which simdjson takes
// as 0, and the text is not at hand here to tell the two apart.
bool readValue(dom::element element, QJsonValue& value)
{
    switch (element.type()) {
    case dom::element_type::INT64:
        value = QJsonValue(qint64(int64_t(element)));
        return true;
    case dom::element_type::DOUBLE: {
        const double number = double(element);
        if (number == 0.0)
            return false;
        value = QJsonValue(number);
        return true;
    }
    case dom::element_type::STRING: {
        const std::string_view text = std::string_view(element);
        value = QJsonValue(QString::fromLatin1(text.data(), int(text.size())));
        return true;
    }
    case dom::element_type::BOOL:
        value = QJsonValue(bool(element));
        return true;
    case dom::element_type::NULL_VALUE:
        value = QJsonValue(QJsonValue::Null);
        return true;
    default: // an array, an object, or a whole number beyond 64 bits
        return false;
    }
}

} // namespace

bool FastJsonObject::read(const QString& text)
{
    m_members.clear();
    m_keyBytes.clear();
    if (copyText(text) && readObject())
        return true;
    m_members.clear();
    return false;
}

// The text as ASCII bytes; false for a text too long to be a quote or with
// a backslash or a character beyond printable ASCII, so that no key or
// string needs unescaping.
bool FastJsonObject::copyText(const QString& text)
{
    m_length = text.size();
    if (m_length > MaxTextLength)
        return false;
    m_bytes.resize(m_length + int(simdjson::SIMDJSON_PADDING));
    const QChar* chars = text.constData();
    char* bytes = m_bytes.data();
    for (int i = 0; i < m_length; ++i) {
        const char16_t u = chars[i].unicode();
        if (u > 0x7e || u == '\\' || (u < 0x20 && !isSpace(u)))
            return false;
        bytes[i] = char(u);
    }
    std::memset(bytes + m_length, 0, simdjson::SIMDJSON_PADDING);
    return true;
}

bool FastJsonObject::readObject()
{
    dom::object object;
    if (threadParser().parse(m_bytes.constData(), size_t(m_length), false).get(object))
        return false;
    if (object.size() > size_t(MaxMembers))
        return false;
    for (const dom::key_value_pair field : object) {
        // The parser's keys last until its next text: each is kept here.
        const int offset = m_keyBytes.size();
        m_keyBytes.append(field.key.data(), int(field.key.size()));
        Member member{offset, int(field.key.size()), QJsonValue()};
        if (!isNewKey(keyOf(member)) || !readValue(field.value, member.value))
            return false;
        m_members.append(member);
    }
    return true;
}

// QJsonDocument keeps one of a repeated key's values: which is its own
// rule, so such a text is left to it.
bool FastJsonObject::isNewKey(QLatin1String key) const
{
    for (const Member& member : m_members) {
        if (keyOf(member) == key)
            return false;
    }
    return true;
}

QJsonValue FastJsonObject::value(QLatin1String key) const
{
    for (const Member& member : m_members) {
        if (keyOf(member) == key)
            return member.value;
    }
    return QJsonValue(QJsonValue::Undefined);
}
