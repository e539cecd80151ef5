#include "PasswordVault.h"

#include "AppConstants.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qt5keychain/keychain.h>

PasswordVault::PasswordVault(Backend backend, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
{
}

QString PasswordVault::serviceName()
{
    return productName;
}

QString PasswordVault::entryKey(qint64 login, const QString& serverName)
{
    return QString::number(login) + QLatin1Char('@') + serverName;
}

PasswordVault::Result PasswordVault::read(qint64 login, const QString& serverName)
{
    return run(Operation::Read, entryKey(login, serverName), QString());
}

PasswordVault::Result PasswordVault::write(qint64 login, const QString& serverName, const QString& password)
{
    return run(Operation::Write, entryKey(login, serverName), password);
}

PasswordVault::Result PasswordVault::remove(qint64 login, const QString& serverName)
{
    return run(Operation::Remove, entryKey(login, serverName), QString());
}

PasswordVault::Result PasswordVault::run(Operation operation, const QString& key, const QString& password)
{
    switch (m_backend) {
    case Backend::Memory:
        return runInMemory(operation, key, password);
    case Backend::SecretStore:
        return runInSecretStore(operation, key, password);
    case Backend::Unavailable:
        break;
    }
    Result result;
    result.error = tr("No secret store is available");
    return result;
}

PasswordVault::Result PasswordVault::runInMemory(Operation operation, const QString& key, const QString& password)
{
    Result result;
    result.status = Status::Ok;
    switch (operation) {
    case Operation::Read:
        if (!m_memory.contains(key))
            result.status = Status::NotFound;
        result.password = m_memory.value(key);
        break;
    case Operation::Write:
        m_memory.insert(key, password);
        break;
    case Operation::Remove:
        m_memory.remove(key);
        break;
    }
    return result;
}

PasswordVault::Result PasswordVault::runInSecretStore(Operation operation, const QString& key, const QString& password)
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
    job->setAutoDelete(true);
    job->setKey(key);

    Result result;
    result.error = tr("The secret store did not answer");
    bool finished = false;
    QEventLoop loop;
    QPointer<QKeychain::Job> guard(job);
    connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        const QKeychain::Error error = done->error();
        if (error == QKeychain::NoError) {
            result.status = Status::Ok;
            result.error.clear();
            if (operation == Operation::Read)
                result.password = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
        } else if (error == QKeychain::EntryNotFound) {
            result.status = operation == Operation::Remove ? Status::Ok : Status::NotFound;
            result.error.clear();
        } else {
            result.error = done->errorString();
        }
        loop.quit();
    });
    QTimer::singleShot(m_timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A job that timed out finishes later on its own and deletes itself.
    if (!finished && guard)
        disconnect(guard, nullptr, &loop, nullptr);
    return result;
}
