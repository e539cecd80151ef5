/*
 * Turns an account's login, server and password kind into one entry key, then runs a read, write
 * or remove on that key through the chosen backend. The memory and unavailable backends answer
 * with a queued call. The secret-store backend starts a keychain job and races it against a
 * single-shot timer, and a shared flag lets only the first of the two reach the callback. Every
 * answer goes to the context object, or to the vault when no context is given.
 */
#include "PasswordVault.h"

#include "AppConstants.h"

#include <QPointer>
#include <QTimer>
#include <memory>
#include <qt5keychain/keychain.h>

PasswordVault::PasswordVault(Backend backend, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
{}

QString PasswordVault::serviceName()
{
    return productName;
}

// For example, login 12345 on server "Demo" gives "12345@Demo" as the main key and
// "investor:12345@Demo" as the read-only one.
QString PasswordVault::entryKey(qint64 login, const QString& serverName, Kind kind)
{
    // A login is a number, so the read-only prefix never starts a main key.
    const QString key = QString::number(login) + QLatin1Char('@') + serverName;
    return kind == Kind::Main ? key : QStringLiteral("investor:") + key;
}

void PasswordVault::read(qint64 login, const QString& serverName, Kind kind, QObject* context, Callback done)
{
    run(Operation::Read, entryKey(login, serverName, kind), QString(), context, std::move(done));
}

void PasswordVault::write(qint64 login, const QString& serverName, Kind kind, const QString& password, QObject* context,
                          Callback done)
{
    run(Operation::Write, entryKey(login, serverName, kind), password, context, std::move(done));
}

void PasswordVault::remove(qint64 login, const QString& serverName, Kind kind, QObject* context, Callback done)
{
    run(Operation::Remove, entryKey(login, serverName, kind), QString(), context, std::move(done));
}

void PasswordVault::run(Operation operation, const QString& key, const QString& password, QObject* context,
                        Callback done)
{
    if (m_backend == Backend::SecretStore) {
        runInSecretStore(operation, key, password, context, std::move(done));
        return;
    }
    Result result;
    // An unavailable backend keeps the default Failed status and carries only an error text.
    if (m_backend == Backend::Memory)
        result = runInMemory(operation, key, password);
    else
        result.error = QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "No secret store is available"));
    // Answered from the event loop, as the real store does.
    QMetaObject::invokeMethod(
        context ? context : this,
        [done, result] {
            // The callback and result are captured by value, so the queued answer needs nothing
            // from this call's frame; an empty callback is skipped.
            if (done)
                done(result);
        },
        Qt::QueuedConnection);
}

PasswordVault::Result PasswordVault::runInMemory(Operation operation, const QString& key, const QString& password)
{
    Result result;
    result.status = Status::Ok;
    switch (operation) {
    case Operation::Read:
        // A missing key reads as NotFound with an empty password, since value() returns a default
        // string.
        if (!m_memory.contains(key))
            result.status = Status::NotFound;
        result.password = m_memory.value(key);
        break;
    case Operation::Write:
        // Writing replaces any password already stored under the key.
        m_memory.insert(key, password);
        break;
    case Operation::Remove:
        m_memory.remove(key);
        break;
    }
    return result;
}

namespace {

PasswordVault::Result resultOf(QKeychain::Job* job, bool isRead, bool isRemove)
{
    PasswordVault::Result result;
    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoError) {
        result.status = PasswordVault::Status::Ok;
        if (isRead)
            result.password = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
    } else if (error == QKeychain::EntryNotFound) {
        // Removing a missing entry counts as Ok, while reading one gives NotFound. Any other error
        // leaves the status Failed and carries the store's text.
        result.status = isRemove ? PasswordVault::Status::Ok : PasswordVault::Status::NotFound;
    } else {
        result.error = job->errorString();
    }
    return result;
}

} // namespace

void PasswordVault::runInSecretStore(Operation operation, const QString& key, const QString& password, QObject* context,
                                     Callback done)
{
    QKeychain::Job* job = nullptr;
    switch (operation) {
    case Operation::Read:
        job = new QKeychain::ReadPasswordJob(serviceName());
        break;
    case Operation::Write: {
        auto* writeJob = new QKeychain::WritePasswordJob(serviceName());
        writeJob->setTextData(password);
        job = writeJob;
        break;
    }
    case Operation::Remove:
        job = new QKeychain::DeletePasswordJob(serviceName());
        break;
    }
    // Never fall back to a plain settings file.
    job->setInsecureFallback(false);
    // The job deletes itself once it finishes, so no pointer to it is kept here.
    job->setAutoDelete(true);
    job->setKey(key);

    // Whichever comes first, the job's answer or the time-out, answers once.
    QObject* receiver = context ? context : this;
    // The flag is shared by both lambdas and outlives this call; after the first answer, the later
    // one returns without calling done.
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done](const Result& result) {
        if (*answered)
            return;
        *answered = true;
        if (done)
            done(result);
    };
    const bool isRead = operation == Operation::Read;
    const bool isRemove = operation == Operation::Remove;
    // Both the connection and the timer use the receiver as context, so neither answers once the
    // receiver is destroyed.
    connect(job, &QKeychain::Job::finished, receiver,
            [answer, isRead, isRemove](QKeychain::Job* finished) { answer(resultOf(finished, isRead, isRemove)); });
    QTimer::singleShot(m_timeoutMs, receiver, [answer] {
        Result result;
        result.error = QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "The secret store did not answer"));
        answer(result);
    });
    // Started from the event loop: a store that fails at once must not
    // answer inside this call. A job that timed out finishes later on its
    // own and deletes itself.
    QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
}
