#pragma once

#include <QString>

// What the user confirmed in the login dialog: the account, the password
// typed there and the "Save Password" choice, which speaks for that login
// alone.
struct LoginConfirmation
{
    qint64 login = 0; // 0: nothing was confirmed
    QString serverName;
    QString password;
    bool savePassword = false;

    bool isValid() const { return login != 0; }
};
