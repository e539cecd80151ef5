/*
 * Sits between callers and a PasswordVault, caching answers so that repeated lookups of one
 * password cost one store read. Keys come from PasswordVault::entryKey of login, server and kind.
 * m_cache holds known answers and m_waiting queues the callers of a read in flight. m_generation
 * counts changes per key, so a read answer older than a store or removal is discarded, and
 * m_unanswered counts fetch callbacks still due. Answers arrive later, through the vault's
 * callbacks or a queued call, and reach a caller only while its context object lives. Migration
 * moves clear-text passwords from the account list, then from each login file, into the store.
 */
#include "AccountPasswords.h"

#include "AccountList.h"
#include "AccountPaths.h"
#include "Logger.h"
#include "WorkspaceFiles.h"

#include <QJsonObject>
#include <memory>

namespace {

void logTerminal(const LogText& message)
{
    Logger::instance()->log(QStringLiteral("Terminal"), message);
}

const char* notSavedText(PasswordVault::Kind kind)
{
    return kind == PasswordVault::Kind::Main
               ? QT_TRANSLATE_NOOP("Journal", "The main password of account %1 on %2 could not be saved: %3")
               : QT_TRANSLATE_NOOP("Journal", "The read-only password of account %1 on %2 could not be saved: %3");
}

} // namespace

AccountPasswords::AccountPasswords(PasswordVault* vault, QObject* parent)
    : QObject(parent)
    , m_vault(vault)
{}

void AccountPasswords::later(QObject* context, std::function<void()> work)
{
    // The call is queued, so the work runs on a later pass of the event loop, never inside the
    // caller, and is dropped if `context` is destroyed first.
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

QString AccountPasswords::cachedPassword(qint64 login, const QString& serverName, Kind kind) const
{
    return m_cache.value(PasswordVault::entryKey(login, serverName, kind));
}

QString AccountPasswords::cachedPreferred(qint64 login, const QString& serverName) const
{
    const QString main = cachedPassword(login, serverName, Kind::Main);
    return main.isEmpty() ? cachedPassword(login, serverName, Kind::ReadOnly) : main;
}

bool AccountPasswords::isKnown(qint64 login, const QString& serverName, Kind kind) const
{
    return m_cache.contains(PasswordVault::entryKey(login, serverName, kind));
}

void AccountPasswords::fetch(qint64 login, const QString& serverName, Kind kind, QObject* context,
                             std::function<void(const QString&)> done)
{
    const QString key = PasswordVault::entryKey(login, serverName, kind);
    const auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd()) {
        const QString password = *cached;
        ++m_unanswered;
        QPointer<AccountPasswords> self(this);
        QPointer<QObject> guard(context);
        // Even a cache hit answers later, after fetch has returned. Posting with this as context
        // means the lambda never runs once this object is gone, and `guard` drops the answer when
        // the caller's context is destroyed.
        later(this, [self, guard, done, password] {
            --self->m_unanswered;
            if (guard)
                done(password);
        });
        return;
    }
    ++m_unanswered;
    // All callers of one key share one store read: the first caller starts it and later callers
    // only queue.
    QList<Waiter>& waiting = m_waiting[key];
    waiting.append({context, std::move(done)});
    if (waiting.size() > 1)
        return; // one read per key at a time
    // The generation at the start of the read lets onRead tell whether a store or removal happened
    // in the meantime.
    const quint64 generation = m_generation.value(key);
    m_vault->read(login, serverName, kind, this, [this, key, generation, login, serverName](const auto& result) {
        onRead(key, generation, login, serverName, result);
    });
}

void AccountPasswords::onRead(const QString& key, quint64 generation, qint64 login, const QString& serverName,
                              const PasswordVault::Result& result)
{
    // A save or removal since the read began already set the cache.
    if (m_generation.value(key) == generation)
        m_cache.insert(key, result.ok() ? result.password : QString());
    const QString password = m_cache.value(key);
    // The waiters are taken out before any callback runs. A callback that fetches the same key
    // again therefore starts a new read instead of joining this finished one.
    const QList<Waiter> waiting = m_waiting.take(key);
    m_unanswered -= waiting.size();
    for (const Waiter& waiter : waiting) {
        if (waiter.context)
            waiter.done(password);
    }
    emit passwordKnown(login, serverName);
}

void AccountPasswords::fetchPreferred(qint64 login, const QString& serverName, QObject* context,
                                      std::function<void(const QString&, Kind)> done)
{
    QPointer<QObject> guard(context);
    // The first fetch uses this object as context and checks `guard` itself, so the read-only
    // lookup is skipped once the caller is gone.
    fetch(login, serverName, Kind::Main, this, [=](const QString& main) {
        if (!guard)
            return;
        if (!main.isEmpty()) {
            done(main, Kind::Main);
            return;
        }
        // An empty main answer, whether absent or failed, falls through to the read-only one. That
        // answer is reported as Kind::ReadOnly even when it is empty too.
        fetch(login, serverName, Kind::ReadOnly, guard,
              [done](const QString& readOnly) { done(readOnly, Kind::ReadOnly); });
    });
}

void AccountPasswords::save(qint64 login, const QString& serverName, Kind kind, const QString& password, bool keep,
                            Done done)
{
    // An empty password is treated as a request to forget, so empty text is never written to the
    // store.
    if (!keep || password.isEmpty())
        removeKind(login, serverName, kind, std::move(done));
    else
        store(login, serverName, kind, password, std::move(done));
}

void AccountPasswords::store(qint64 login, const QString& serverName, Kind kind, const QString& password, Done done)
{
    const QString key = PasswordVault::entryKey(login, serverName, kind);
    // The generation is bumped before the write, so a read already in flight cannot overwrite the
    // new cache value.
    const quint64 generation = ++m_generation[key];
    m_cache.insert(key, password);
    m_vault->write(login, serverName, kind, password, this, [=](const PasswordVault::Result& result) {
        if (!result.ok()) {
            // On failure the cached value is removed only if no later store or removal changed the
            // key. The key then counts as unknown again, and the next fetch rereads the store.
            if (m_generation.value(key) == generation)
                m_cache.remove(key);
            logTerminal(LogText(notSavedText(kind), {QString::number(login), serverName, result.error}).withWordAt(2));
        }
        if (done)
            done(result.ok());
    });
}

void AccountPasswords::removeKind(qint64 login, const QString& serverName, Kind kind, Done done)
{
    const QString key = PasswordVault::entryKey(login, serverName, kind);
    ++m_generation[key];
    // The key is cached as empty text rather than removed, so the absence is known without a store
    // read. A failed removal leaves this empty value in place.
    m_cache.insert(key, QString());
    m_vault->remove(login, serverName, kind, this, [done](const PasswordVault::Result& result) {
        if (done)
            done(result.ok());
    });
}

void AccountPasswords::forget(qint64 login, const QString& serverName, Done done)
{
    auto bothOk = std::make_shared<bool>(true);
    // The first callback only records its result. The second reports the combination, so `done`
    // runs once, with whatever the main removal had recorded by then.
    removeKind(login, serverName, Kind::Main, [bothOk](bool ok) { *bothOk = *bothOk && ok; });
    removeKind(login, serverName, Kind::ReadOnly, [bothOk, done](bool ok) {
        if (done)
            done(*bothOk && ok);
    });
}

void AccountPasswords::replaceSaved(qint64 login, const QString& serverName, Kind kind, const QString& password,
                                    Done done)
{
    const QString key = PasswordVault::entryKey(login, serverName, kind);
    // Asked of the store itself: a password saved by another run counts too.
    m_vault->read(login, serverName, kind, this, [=](const PasswordVault::Result& result) {
        // The password counts as saved when the store has it, or when the store failed but this
        // process cached a non-empty password of that kind. If the store answers that it has none,
        // `done` gets false and nothing is stored.
        const bool saved =
            result.ok() || (result.status == PasswordVault::Status::Failed && !m_cache.value(key).isEmpty());
        if (!saved || password.isEmpty()) {
            if (done)
                done(false);
            return;
        }
        store(login, serverName, kind, password, done);
    });
}

void AccountPasswords::storeAll(const QList<SaveItem>& items, std::function<void(const QList<bool>&)> done)
{
    if (items.isEmpty()) {
        later(this, [done] { done({}); });
        return;
    }
    auto results = std::make_shared<QList<bool>>();
    auto remaining = std::make_shared<int>(items.size());
    // Results default to false and are filled by index, so their order matches `items` whatever
    // order the store answers in.
    for (int i = 0; i < items.size(); ++i)
        results->append(false);
    for (int i = 0; i < items.size(); ++i) {
        const SaveItem& item = items.at(i);
        store(item.login, item.serverName, item.kind, item.password, [=](bool ok) {
            (*results)[i] = ok;
            if (--*remaining == 0)
                done(*results);
        });
    }
}

void AccountPasswords::migrateClearTextPasswords(std::function<void()> done)
{
    // The "login" files come last: they hold the password of the latest
    // login, which wins over an older one from the list (the store runs
    // its jobs in order).
    migrateAccountList([this, done] { migrateLoginFiles(done); });
}

void AccountPasswords::migrateAccountList(std::function<void()> next)
{
    AccountList list;
    const AccountList::ReadResult current = list.read();
    QList<SaveItem> items;
    bool found = false;
    if (current.status == AccountList::Status::Ok) {
        for (const QJsonValue& value : current.entries) {
            const QJsonObject entry = value.toObject();
            bool isNumber = false;
            const qint64 login = entry.value(QStringLiteral("account")).toString().toLongLong(&isNumber, 10);
            const QString serverName = entry.value(QStringLiteral("server_name")).toString();
            for (const Kind kind : {Kind::Main, Kind::ReadOnly}) {
                const QString field =
                    kind == Kind::Main ? QStringLiteral("master_password") : QStringLiteral("investor_password");
                const QString clear = entry.value(field).toString();
                if (clear.isEmpty())
                    continue;
                // `found` records clear text even for an entry that cannot be stored, so the list
                // is still rewritten and that text blanked.
                found = true;
                // An entry no account can be named by only loses its clear text.
                if (isNumber && login > 0 && !serverName.isEmpty())
                    items.append({login, serverName, kind, clear});
            }
        }
    }
    if (!found) {
        next();
        return;
    }
    const QJsonArray entries = current.entries;
    storeAll(items, [entries, next](const QList<bool>& stored) {
        // One failed store leaves the whole list unchanged, clear text included, so no password is
        // lost. The next step runs either way.
        if (stored.contains(false))
            logTerminal(LogText(QT_TRANSLATE_NOOP(
                "Journal", "Saved passwords stay in the account list until a secret store is available.")));
        else
            AccountList().write(entries);
        next();
    });
}

void AccountPasswords::migrateLoginFiles(std::function<void()> next)
{
    QList<SaveItem> items;
    QStringList folders;
    for (const AccountPaths::AccountFolder& account : AccountPaths::accountFolders()) {
        const WorkspaceFiles::LoginFile loginFile = WorkspaceFiles(account.path).readLogin();
        if (loginFile.password.isEmpty())
            continue;
        // The file kept whichever password logged in last; the list tells
        // a read-only one apart.
        const bool readOnly = cachedPassword(account.login, account.serverName, Kind::ReadOnly) == loginFile.password
                              && cachedPassword(account.login, account.serverName, Kind::Main) != loginFile.password;
        items.append({account.login, account.serverName, readOnly ? Kind::ReadOnly : Kind::Main, loginFile.password});
        folders.append(account.path);
    }
    storeAll(items, [folders, next](const QList<bool>& stored) {
        for (int i = 0; i < stored.size(); ++i) {
            // Each login file is blanked on its own success, whereas the account list needs every
            // store to succeed.
            if (stored.at(i))
                WorkspaceFiles(folders.at(i)).blankLoginPassword();
        }
        if (stored.contains(false))
            logTerminal(LogText(QT_TRANSLATE_NOOP(
                "Journal", "Saved passwords stay in their login files until a secret store is available.")));
        if (next)
            next();
    });
}
