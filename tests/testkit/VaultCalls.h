#pragma once

#include "AccountPasswords.h"
#include "PasswordVault.h"

// The secret store answers asynchronously; tests that only want the answer
// wait for it here (bounded, never hanging a test).
namespace VaultCalls {

using Kind = PasswordVault::Kind;

PasswordVault::Result read(PasswordVault& vault, qint64 login, const QString& server, Kind kind = Kind::Main);
PasswordVault::Result write(PasswordVault& vault, qint64 login, const QString& server, const QString& password,
                            Kind kind = Kind::Main);
PasswordVault::Result remove(PasswordVault& vault, qint64 login, const QString& server, Kind kind = Kind::Main);

// AccountPasswords::save and ::fetch, waited for.
bool save(AccountPasswords& passwords, qint64 login, const QString& server, const QString& password, bool keep,
          Kind kind = Kind::Main);
QString fetch(AccountPasswords& passwords, qint64 login, const QString& server, Kind kind = Kind::Main);

} // namespace VaultCalls
