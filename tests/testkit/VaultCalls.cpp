/*
 * Turns the asynchronous vault and AccountPasswords calls into blocking ones for tests. Each
 * wrapper passes waitFor a lambda that starts the call with a context object and a completion
 * callback. waitFor then runs a local event loop until that callback fires or 20 seconds pass. On
 * time-out, the default-constructed answer is returned.
 */
#include "VaultCalls.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace VaultCalls {

namespace {

template <typename T, typename Start>
T waitFor(Start start)
{
    // Shared, so an answer after the time-out lands nowhere harmful.
    struct State
    {
        T answer{};
        bool answered = false;
        QEventLoop loop;
    };
    auto state = std::make_shared<State>();
    QObject context;
    start(&context, [state](const T& value) {
        state->answer = value;
        state->answered = true;
        state->loop.quit();
    });
    // The timer is bound to the loop, so it goes away with the shared state.
    QTimer::singleShot(20000, &state->loop, &QEventLoop::quit);
    // The callback may already have run inside start; without this check the loop would sit out
    // the full 20 s.
    if (!state->answered)
        state->loop.exec();
    return state->answer;
}

} // namespace

PasswordVault::Result read(PasswordVault& vault, qint64 login, const QString& server, Kind kind)
{
    return waitFor<PasswordVault::Result>(
        [&](QObject* context, auto done) { vault.read(login, server, kind, context, done); });
}

PasswordVault::Result write(PasswordVault& vault, qint64 login, const QString& server, const QString& password,
                            Kind kind)
{
    return waitFor<PasswordVault::Result>(
        [&](QObject* context, auto done) { vault.write(login, server, kind, password, context, done); });
}

PasswordVault::Result remove(PasswordVault& vault, qint64 login, const QString& server, Kind kind)
{
    return waitFor<PasswordVault::Result>(
        [&](QObject* context, auto done) { vault.remove(login, server, kind, context, done); });
}

bool save(AccountPasswords& passwords, qint64 login, const QString& server, const QString& password, bool keep,
          Kind kind)
{
    // save gets no context object, so its callback can fire after this returns; the shared state
    // keeps what the callback writes alive.
    return waitFor<bool>([&](QObject*, auto done) { passwords.save(login, server, kind, password, keep, done); });
}

QString fetch(AccountPasswords& passwords, qint64 login, const QString& server, Kind kind)
{
    return waitFor<QString>([&](QObject* context, auto done) { passwords.fetch(login, server, kind, context, done); });
}

} // namespace VaultCalls
