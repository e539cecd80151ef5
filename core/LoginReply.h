#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// An accepted login's reply read into a record: the account it logged in
// and the account's details. A missing or malformed value reads as 0 or
// empty; each text is capped as every shown server text is (ShownText).
struct LoginReply
{
    qint64 login = 0; // sent as a number or as a string of digits
    QString accountName;
    QString group;
    QString currency; // the account's, else its deposit currency

    static LoginReply fromJson(const QJsonObject& reply);
};

Q_DECLARE_METATYPE(LoginReply)
