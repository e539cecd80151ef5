#pragma once

#include "SimHttpServer.h"

#include <QHash>
#include <QString>

// The broker's account service: POST "/account/update" with a JSON object
// carrying "dealer" (the account's login), "manager_login" and exactly one
// of "master_password" and "investor_password" (not empty). It keeps the
// passwords it was given per login and answers 200 with a small JSON
// object; a request it cannot use gets 400. POST "/account/create" with
// "name", "email", "phone", "master_password", "investor_password",
// "leverage" and "amount" opens a demo account under the next free login
// and answers "login" with the two passwords.
class SimAccountService : public SimHttpServer
{
    Q_OBJECT

public:
    struct Passwords
    {
        QString master;
        QString investor;
    };

    explicit SimAccountService(QObject* parent = nullptr);

    // The passwords set for a login so far; empty texts when none.
    Passwords passwords(qint64 login) const;

protected:
    Reply answer(const Request& request) override;

private:
    Reply update(const QByteArray& body);
    Reply create(const QByteArray& body);

    QHash<qint64, Passwords> m_passwords;
    qint64 m_nextLogin = 500100;
};
