#pragma once

#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QVarLengthArray>
#include <QVector>

// One flat JSON object read by simdjson, for the replies that make up
// nearly all of a connection's traffic (a quote per frame): no document is
// built, and each member reads as the QJsonValue QJsonDocument would give
// it, so the usual readers (JsonRead) apply unchanged.
//
// Only the plain form of a quote is taken: one short object whose keys and
// string values are printable ASCII without escapes, whose values are
// numbers, strings, true, false or null, and whose keys are all different.
// Anything else, sound or not, is refused, and is then left to
// QJsonDocument, which is the judge of what the text means.
class FastJsonObject
{
public:
    // The longest text and the most members taken: a quote is a few hundred
    // characters with a score of members; a longer text is no quote.
    static constexpr int MaxTextLength = 4096;
    static constexpr int MaxMembers = 64;

    // False (and the object empty) unless `text` is such an object.
    bool read(const QString& text);
    // The member's value; undefined when missing.
    QJsonValue value(QLatin1String key) const;
    int size() const { return int(m_members.size()); }

private:
    struct Member
    {
        int keyOffset; // in m_keyBytes
        int keyLength;
        QJsonValue value;
    };

    bool copyText(const QString& text);
    bool readObject();
    bool isNewKey(QLatin1String key) const;
    QLatin1String keyOf(const Member& member) const
    {
        return QLatin1String(m_keyBytes.constData() + member.keyOffset, member.keyLength);
    }

    QVector<char> m_bytes; // the text as ASCII, with the parser's padding after it
    int m_length = 0;
    QVarLengthArray<char, 512> m_keyBytes;
    QVarLengthArray<Member, 24> m_members;
};
