#include "LoginReply.h"

#include "JsonRead.h"
#include "Protocol.h"

namespace {

qint64 readLogin(const QJsonValue& value)
{
    if (value.isString()) {
        bool ok = false;
        const qint64 login = value.toString().toLongLong(&ok);
        return ok ? login : 0;
    }
    return JsonRead::toInt64(value);
}

} // namespace

LoginReply LoginReply::fromJson(const QJsonObject& reply)
{
    namespace Key = Protocol::Key;
    using JsonRead::toString;
    LoginReply read;
    read.login = readLogin(reply.value(Key::Login));
    read.accountName = toString(reply.value(Key::AccountName));
    read.group = toString(reply.value(Key::AccountGroup));
    read.currency = toString(reply.value(Key::Currency));
    if (read.currency.isEmpty())
        read.currency = toString(reply.value(Key::DepositCurrency));
    return read;
}
