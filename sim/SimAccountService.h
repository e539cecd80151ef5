#pragma once

#include "SimHttpServer.h"

#include <QHash>
#include <QString>
#include <map>

// The broker's account service: POST "/account/update" with a JSON object
// carrying "dealer" (the account's login), "manager_login" and exactly one
// of "master_password" and "investor_password" (not empty). It keeps the
// passwords it was given per login and answers 200 with a small JSON
// object; a request it cannot use gets 400. POST "/account/create" with
// "name", "email", "phone", "master_password", "investor_password",
// "leverage" and "amount" opens a demo account under the next free login
// and answers "login" with the two passwords.
//
// What it keeps is bounded, as the trade server's accounts are: a password
// longer than MaxPasswordChars is refused with a reason saying so, and it
// keeps the passwords of a bounded number of logins, a new one beyond the
// bound dropping the login changed longest ago.
class SimAccountService : public SimHttpServer
{
    Q_OBJECT

public:
    // Far beyond what any trader types or a password manager makes.
    static constexpr int MaxPasswordChars = 64;

    struct Passwords
    {
        QString master;
        QString investor;
    };

    explicit SimAccountService(QObject* parent = nullptr);

    // The passwords set for a login so far; empty texts when none.
    Passwords passwords(qint64 login) const;
    // Logins whose passwords are kept at most; 1000 unless set.
    void setMaxAccounts(int count);
    int accountCount() const { return int(m_accounts.size()); }

protected:
    Reply answer(const Request& request) override;

private:
    struct Kept
    {
        Passwords passwords;
        quint64 change = 0; // serial of its latest change: the oldest goes first
    };

    Reply update(const QByteArray& body);
    Reply create(const QByteArray& body);
    // The login's entry, made room for within the bound, and marked as the
    // latest changed.
    Passwords& keep(qint64 login);
    // Drops the login changed longest ago.
    void forgetOldest();

    QHash<qint64, Kept> m_accounts;
    std::map<quint64, qint64> m_byChange; // logins by their latest change, the oldest first
    quint64 m_changes = 0;
    int m_maxAccounts = 1000;
    qint64 m_nextLogin = 500100;
};
