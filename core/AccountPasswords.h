#pragma once

#include "PasswordVault.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// The rules for saved passwords on top of the secret store. Each account
// on a server has a main and a read-only password, kept apart. A password
// is kept only when the user asked for it and is forgotten when the user no
// longer does. Reads are cached for the life of the process (also a failed
// one, so an absent store costs one time-out, not one per refresh); a
// password that cannot be saved is reported in the journal ("Terminal") and
// never written anywhere else. Older versions kept passwords in clear in
// "ACCOUNTS" and in the "login" files: migrateClearTextPasswords moves them
// into the store and blanks them in the files.
//
// Nothing here waits for the store: answers come later from the event loop
// and go to the given context (dropped when it is gone).
class AccountPasswords : public QObject
{
    Q_OBJECT

public:
    using Kind = PasswordVault::Kind;
    using Done = std::function<void(bool ok)>;

    explicit AccountPasswords(PasswordVault* vault, QObject* parent = nullptr);

    PasswordVault* vault() const { return m_vault; }

    // What is known so far; empty when there is none or it is not read yet.
    QString cachedPassword(qint64 login, const QString& serverName, Kind kind) const;
    // The main password, else the read-only one.
    QString cachedPreferred(qint64 login, const QString& serverName) const;
    bool isKnown(qint64 login, const QString& serverName, Kind kind) const;
    // No fetch is waiting for its answer.
    bool isIdle() const { return m_unanswered == 0; }

    // The saved password of that kind, empty when there is none or the
    // store fails.
    void fetch(qint64 login, const QString& serverName, Kind kind, QObject* context,
               std::function<void(const QString& password)> done);
    // The main password when one is saved, else the read-only one.
    void fetchPreferred(qint64 login, const QString& serverName, QObject* context,
                        std::function<void(const QString& password, Kind kind)> done);

    // After a successful login: with `keep` the password is stored (false
    // and a journal line when it cannot be), without it the saved password
    // of that kind is removed. The other kind stays as it is.
    void save(qint64 login, const QString& serverName, Kind kind, const QString& password, bool keep, Done done = {});
    // Removes both saved passwords of the account.
    void forget(qint64 login, const QString& serverName, Done done = {});
    // A changed password replaces the saved one of its kind; when none was
    // saved nothing is (`done` false).
    void replaceSaved(qint64 login, const QString& serverName, Kind kind, const QString& password, Done done = {});

    // Scans the configuration folder. A file is rewritten only when every
    // password it held reached the store; otherwise it stays as it was and
    // the journal says why.
    void migrateClearTextPasswords(std::function<void()> done = {});

signals:
    // The store answered a read of the account's password of that kind.
    void passwordKnown(qint64 login, const QString& serverName);

private:
    struct Waiter
    {
        QPointer<QObject> context;
        std::function<void(const QString&)> done;
    };
    struct SaveItem
    {
        qint64 login;
        QString serverName;
        Kind kind;
        QString password;
    };

    void store(qint64 login, const QString& serverName, Kind kind, const QString& password, Done done);
    void removeKind(qint64 login, const QString& serverName, Kind kind, Done done);
    void onRead(const QString& key, quint64 generation, qint64 login, const QString& serverName,
                const PasswordVault::Result& result);
    void storeAll(const QList<SaveItem>& items, std::function<void(const QList<bool>&)> done);
    void migrateAccountList(std::function<void()> next);
    void migrateLoginFiles(std::function<void()> next);
    static void later(QObject* context, std::function<void()> work);

    PasswordVault* m_vault;
    QHash<QString, QString> m_cache;
    QHash<QString, QList<Waiter>> m_waiting;
    // Bumped by every change, so an older read cannot undo a newer write.
    QHash<QString, quint64> m_generation;
    int m_unanswered = 0;
};
