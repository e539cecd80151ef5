#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

// Saved passwords, kept in the platform's secret store (Secret Service,
// Keychain, Credential Manager) and never in a file. An account on a server
// has two entries, its main and its read-only password, as the account list
// has two fields.
//
// Every call returns at once; its answer comes later from the event loop
// (the store's job finishing, or `timeoutMs` passing), never from inside the
// call, so callers in a reply handler do not run other replies in between.
// The answer goes to `context` and is dropped when `context` is gone.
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
    enum class Kind { Main, ReadOnly };

    struct Result
    {
        Status status = Status::Failed;
        QString password;
        QString error; // why it failed, for the journal: its own words in English, or the store's text
        bool ok() const { return status == Status::Ok; }
    };
    using Callback = std::function<void(const Result&)>;

    explicit PasswordVault(Backend backend = Backend::SecretStore, QObject* parent = nullptr);

    Backend backend() const { return m_backend; }
    void setTimeout(int timeoutMs) { m_timeoutMs = timeoutMs; }

    void read(qint64 login, const QString& serverName, Kind kind, QObject* context, Callback done);
    void write(qint64 login, const QString& serverName, Kind kind, const QString& password, QObject* context,
               Callback done);
    // Ok also when nothing was stored.
    void remove(qint64 login, const QString& serverName, Kind kind, QObject* context, Callback done);

    // The store's service name and the entry key of an account's password.
    // The main password keeps the key older versions used for the one
    // password they kept.
    static QString serviceName();
    static QString entryKey(qint64 login, const QString& serverName, Kind kind = Kind::Main);

private:
    enum class Operation { Read, Write, Remove };
    void run(Operation operation, const QString& key, const QString& password, QObject* context, Callback done);
    Result runInMemory(Operation operation, const QString& key, const QString& password);
    void runInSecretStore(Operation operation, const QString& key, const QString& password, QObject* context,
                          Callback done);

    Backend m_backend;
    int m_timeoutMs = 10000;
    QHash<QString, QString> m_memory;
};
