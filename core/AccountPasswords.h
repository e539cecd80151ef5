#pragma once

#include <QHash>
#include <QString>

class PasswordVault;

// The rules for saved passwords on top of the secret store: a password is
// kept only when the user asked for it and is forgotten when the user no
// longer does; reads are cached for the life of the process (also a failed
// one, so an absent store costs one time-out, not one per refresh); a
// password that cannot be saved is reported in the journal ("Terminal") and
// never written anywhere else. Older versions kept passwords in clear in
// "ACCOUNTS" and in the "login" files: migrateClearTextPasswords moves them
// into the store and blanks them in the files.
class AccountPasswords
{
public:
    explicit AccountPasswords(PasswordVault* vault);

    PasswordVault* vault() const { return m_vault; }

    // The saved password; empty when there is none or the store fails.
    QString password(qint64 login, const QString& serverName);

    // After a successful login: with `keep` the password is stored (false
    // and a journal line when it cannot be), without it any saved password
    // of the account is removed.
    bool save(qint64 login, const QString& serverName, const QString& password, bool keep);
    // Removes the saved password of the account.
    bool forget(qint64 login, const QString& serverName);

    // Scans the configuration folder. A file is rewritten only when every
    // password it held reached the store; otherwise it stays as it was and
    // the journal says why.
    void migrateClearTextPasswords();

private:
    bool store(qint64 login, const QString& serverName, const QString& password);
    void migrateAccountList();
    void migrateLoginFiles();

    PasswordVault* m_vault;
    QHash<QString, QString> m_cache;
};
