#pragma once

#include <QString>

// One saved trade account as the login dialog lists it.
struct SavedAccount
{
    qint64 login = 0;
    QString password;
    QString serverName;
    QString serverAddress;
};
