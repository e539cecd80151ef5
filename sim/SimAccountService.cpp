/*
 * Serves two POST endpoints: one creates simulated accounts, the other updates a master or
 * investor password. Both keep the passwords per login in memory. Each create or update stamps the
 * login in m_byChange, an ordered map from a rising change counter to login, so the account
 * changed longest ago is forgotten first once m_maxAccounts is reached. Every request is checked
 * before any state changes, and a refused one gets a 400 JSON reply giving the reason.
 */
#include "SimAccountService.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QLatin1String MasterKey("master_password");
const QLatin1String InvestorKey("investor_password");
const QLatin1String DealerKey("dealer");
const QLatin1String ManagerKey("manager_login");

// The third field is extra header text, which is empty here; the 405 reply uses it for its Allow
// header.
SimHttpServer::Reply jsonReply(int status, const QJsonObject& object)
{
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), {}};
}

SimHttpServer::Reply failure(const QString& reason)
{
    return jsonReply(400, {{"result", "error"}, {"reason", reason}});
}

// The refusal of a password over the bound, naming the key; empty when it is
// within it.
QString tooLong(QLatin1String key, const QJsonValue& password)
{
    if (password.toString().size() <= SimAccountService::MaxPasswordChars)
        return QString();
    return QStringLiteral("%1 longer than %2 characters").arg(key).arg(SimAccountService::MaxPasswordChars);
}

} // namespace

SimAccountService::SimAccountService(QObject* parent)
    : SimHttpServer(parent)
{}

SimAccountService::Passwords SimAccountService::passwords(qint64 login) const
{
    // value() does not insert, so an unknown login yields empty Passwords and a lookup never
    // refreshes an account's age.
    return m_accounts.value(login).passwords;
}

void SimAccountService::setMaxAccounts(int count)
{
    // At least one account is kept, and lowering the bound forgets the oldest accounts until the
    // rest fit.
    m_maxAccounts = qMax(1, count);
    while (m_accounts.size() > m_maxAccounts)
        forgetOldest();
}

void SimAccountService::forgetOldest()
{
    // The front of m_byChange has the smallest stamp, which is the least recently changed login.
    // Callers only reach here when at least one account is kept, so the map is not empty.
    m_accounts.remove(m_byChange.begin()->second);
    m_byChange.erase(m_byChange.begin());
}

SimAccountService::Passwords& SimAccountService::keep(qint64 login)
{
    auto kept = m_accounts.find(login);
    if (kept != m_accounts.end()) {
        // The old stamp is dropped before restamping, so each login has exactly one entry in
        // m_byChange.
        m_byChange.erase(kept->change);
    } else {
        // The oldest account is evicted before inserting, so the count never exceeds the bound.
        if (m_accounts.size() >= m_maxAccounts)
            forgetOldest();
        kept = m_accounts.insert(login, Kept());
    }
    kept->change = ++m_changes;
    m_byChange.emplace(kept->change, login);
    return kept->passwords;
}

SimHttpServer::Reply SimAccountService::answer(const Request& request)
{
    if (request.path != "/account/update" && request.path != "/account/create")
        return {404, {}, {}};
    if (request.method != "POST")
        return {405, {}, "Allow: POST\r\n"};
    return request.path == "/account/update" ? update(request.body) : create(request.body);
}

SimHttpServer::Reply SimAccountService::create(const QByteArray& body)
{
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    // An unparsable body becomes an empty object and is refused as "no name".
    for (const char* key : {"name", "email", "phone", "master_password", "investor_password"}) {
        if (object.value(QLatin1String(key)).toString().trimmed().isEmpty())
            return failure(QStringLiteral("no %1").arg(QLatin1String(key)));
    }
    for (const char* key : {"leverage", "amount"}) {
        if (object.value(QLatin1String(key)).toDouble() <= 0)
            return failure(QStringLiteral("no %1").arg(QLatin1String(key)));
    }
    for (QLatin1String key : {MasterKey, InvestorKey}) {
        if (const QString refusal = tooLong(key, object.value(key)); !refusal.isEmpty())
            return failure(refusal);
    }
    // A login number is drawn only after every check passes, so refused creates use none.
    const qint64 login = m_nextLogin++;
    keep(login) = {object.value(MasterKey).toString(), object.value(InvestorKey).toString()};
    return jsonReply(
        200, {{"login", login}, {MasterKey, object.value(MasterKey)}, {InvestorKey, object.value(InvestorKey)}});
}

SimHttpServer::Reply SimAccountService::update(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failure(QStringLiteral("body is not a JSON object"));
    const QJsonObject object = document.object();
    const QJsonValue dealer = object.value(DealerKey);
    const qint64 login = dealer.toVariant().toLongLong();
    // The dealer must be a positive whole number: 12.5 converts to a different integer, so it
    // fails the comparison.
    if (!dealer.isDouble() || login <= 0 || double(login) != dealer.toDouble())
        return failure(QStringLiteral("no dealer"));
    if (!object.value(ManagerKey).isDouble())
        return failure(QStringLiteral("no manager_login"));
    const bool master = object.contains(MasterKey);
    // Refused when both keys or neither key are present.
    if (master == object.contains(InvestorKey))
        return failure(QStringLiteral("exactly one password expected"));
    const QJsonValue password = object.value(master ? MasterKey : InvestorKey);
    if (!password.isString() || password.toString().isEmpty())
        return failure(QStringLiteral("empty password"));
    if (const QString refusal = tooLong(master ? MasterKey : InvestorKey, password); !refusal.isEmpty())
        return failure(refusal);
    // An unknown login gets a new entry with only this one password set.
    Passwords& stored = keep(login);
    (master ? stored.master : stored.investor) = password.toString();
    return jsonReply(200, {{"result", "updated"}, {DealerKey, login}});
}
