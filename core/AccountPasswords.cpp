#include "AccountPasswords.h"

#include "AccountList.h"
#include "AccountPaths.h"
#include "Logger.h"
#include "PasswordVault.h"
#include "WorkspaceFiles.h"

#include <QJsonObject>

namespace {

void logTerminal(const QString& message)
{
    Logger::instance()->log(QStringLiteral("Terminal"), message);
}

} // namespace

AccountPasswords::AccountPasswords(PasswordVault* vault)
    : m_vault(vault)
{
}

QString AccountPasswords::password(qint64 login, const QString& serverName)
{
    const QString key = PasswordVault::entryKey(login, serverName);
    const auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd())
        return *cached;
    const PasswordVault::Result result = m_vault->read(login, serverName);
    m_cache.insert(key, result.ok() ? result.password : QString());
    return m_cache.value(key);
}

bool AccountPasswords::save(qint64 login, const QString& serverName, const QString& password, bool keep)
{
    if (!keep || password.isEmpty())
        return forget(login, serverName);
    return store(login, serverName, password);
}

bool AccountPasswords::store(qint64 login, const QString& serverName, const QString& password)
{
    const PasswordVault::Result result = m_vault->write(login, serverName, password);
    const QString key = PasswordVault::entryKey(login, serverName);
    if (!result.ok()) {
        m_cache.remove(key);
        logTerminal(QStringLiteral("The password of account %1 on %2 could not be saved: %3")
                        .arg(login).arg(serverName, result.error));
        return false;
    }
    m_cache.insert(key, password);
    return true;
}

bool AccountPasswords::forget(qint64 login, const QString& serverName)
{
    m_cache.insert(PasswordVault::entryKey(login, serverName), QString());
    return m_vault->remove(login, serverName).ok();
}

void AccountPasswords::migrateClearTextPasswords()
{
    migrateAccountList();
    // The "login" files come last: they hold the password of the latest
    // login, which wins over an older one from the list.
    migrateLoginFiles();
}

void AccountPasswords::migrateAccountList()
{
    AccountList list;
    const AccountList::ReadResult current = list.read();
    if (current.status != AccountList::Status::Ok)
        return;
    bool found = false;
    bool allStored = true;
    for (const QJsonValue& value : current.entries) {
        const QJsonObject entry = value.toObject();
        QString clear = entry.value(QStringLiteral("master_password")).toString();
        if (clear.isEmpty())
            clear = entry.value(QStringLiteral("investor_password")).toString();
        if (clear.isEmpty())
            continue;
        found = true;
        bool isNumber = false;
        const qint64 login = entry.value(QStringLiteral("account")).toString().toLongLong(&isNumber, 10);
        const QString serverName = entry.value(QStringLiteral("server_name")).toString();
        // An entry no account can be named by only loses its clear text.
        if (isNumber && login > 0 && !serverName.isEmpty())
            allStored = allStored && store(login, serverName, clear);
    }
    if (!found)
        return;
    if (!allStored) {
        logTerminal(QStringLiteral("Saved passwords stay in the account list until a secret store is available."));
        return;
    }
    list.write(current.entries);
}

void AccountPasswords::migrateLoginFiles()
{
    bool storeFailed = false;
    for (const AccountPaths::AccountFolder& account : AccountPaths::accountFolders()) {
        const WorkspaceFiles files(account.path);
        const WorkspaceFiles::LoginFile loginFile = files.readLogin();
        if (loginFile.password.isEmpty())
            continue;
        // After one failure the store is taken as absent: no further
        // time-outs, and the remaining files stay as they are.
        if (storeFailed || !store(account.login, account.serverName, loginFile.password)) {
            storeFailed = true;
            continue;
        }
        files.blankLoginPassword();
    }
    if (storeFailed)
        logTerminal(QStringLiteral("Saved passwords stay in their login files until a secret store is available."));
}
