#include "LoginReply.h"

#include "JsonRead.h"
#include "Protocol.h"
#include "ShownText.h"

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
    // Shown in the title, the summary line, the order ticket and the
    // accounts tree, and saved with the account: capped once here.
    read.accountName = ShownText::capped(toString(reply.value(Key::AccountName)));
    read.group = ShownText::capped(toString(reply.value(Key::AccountGroup)));
    QString currency = toString(reply.value(Key::Currency));
    if (currency.isEmpty())
        currency = toString(reply.value(Key::DepositCurrency));
    read.currency = ShownText::capped(currency);
    return read;
}
