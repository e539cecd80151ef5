#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// Saved passwords, one per account and server name, kept in the platform's
// secret store (Secret Service, Keychain, Credential Manager) and never in a
// file. The calls block: each runs the store's job in a local event loop
// (user input excluded) until it answers or `timeoutMs` passes, so call
// them from the GUI thread at moments where other queued events may run.
//
// Backends: SecretStore is the real one; Memory keeps passwords in this
// object only (for tests that do not test storage); Unavailable behaves as
// a machine without any secret store.
class PasswordVault : public QObject
{
    Q_OBJECT

public:
    enum class Backend { SecretStore, Memory, Unavailable };
    enum class Status { Ok, NotFound, Failed };

    struct Result {
        Status status = Status::Failed;
        QString password;
        QString error; // why it failed, for the journal
        bool ok() const { return status == Status::Ok; }
    };

    explicit PasswordVault(Backend backend = Backend::SecretStore, QObject* parent = nullptr);

    Backend backend() const { return m_backend; }
    void setTimeout(int timeoutMs) { m_timeoutMs = timeoutMs; }

    Result read(qint64 login, const QString& serverName);
    Result write(qint64 login, const QString& serverName, const QString& password);
    // Ok also when nothing was stored.
    Result remove(qint64 login, const QString& serverName);

    // The store's service name and the entry key of an account.
    static QString serviceName();
    static QString entryKey(qint64 login, const QString& serverName);

private:
    enum class Operation { Read, Write, Remove };
    Result run(Operation operation, const QString& key, const QString& password);
    Result runInMemory(Operation operation, const QString& key, const QString& password);
    Result runInSecretStore(Operation operation, const QString& key, const QString& password);

    Backend m_backend;
    int m_timeoutMs = 10000;
    QHash<QString, QString> m_memory;
};
