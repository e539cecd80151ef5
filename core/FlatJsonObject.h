#pragma once

#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

// One flat JSON object read straight from its text, for the replies that
// make up nearly all of a connection's traffic (a quote per frame): no
// document is built, and each member reads as the QJsonValue QJsonDocument
// would give it, so the usual readers (JsonRead) apply unchanged.
//
// Only the plain form is taken: one object whose keys and string values
// are printable ASCII without escapes, whose values are numbers, strings,
// true, false or null, and whose keys are all different. Anything else,
// sound or not, is refused, and is then left to QJsonDocument, which is the
// judge of what the text means.
class FlatJsonObject
{
public:
    // False (and the object empty) unless `text` is such an object.
    bool read(const QString& text);
    // The member's value; undefined when missing.
    QJsonValue value(QLatin1String key) const;
    int size() const { return int(m_members.size()); }

private:
    struct Member
    {
        QStringView key;
        QJsonValue value;
    };

    bool readMember(const QChar*& at, const QChar* end);
    bool isNewKey(QStringView key) const;

    QString m_text; // shared with the caller: the keys point into it
    QVarLengthArray<Member, 24> m_members;
};
