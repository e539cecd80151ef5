/*
 * Runs ping processes on a thread of their own and reports their start, the periodic ping's lines
 * and their end as signals on the probe's thread. start and stopPeriodic queue work to a runner
 * object that lives on that thread. runPing parents each PingProcess to the runner and announces
 * through the shared Outlet, which outlives the probe and drops announcements once shutdown has
 * cleared its probe pointer. At most one periodic ping runs at a time.
 */
#include "LatencyProbe.h"

#include "PingProcess.h"

#include <QMutexLocker>
#include <QThread>
#include <QtDebug>
#include <utility>

namespace {

constexpr int killWaitMs = 1000;
// Each ping is killed with its own bounded wait; this bounds them all.
constexpr int shutdownWaitMs = 5000;

} // namespace

// Announcements from the probe's thread go through here, so none is posted
// once the probe has begun to go away.
struct LatencyProbe::Outlet
{
    QMutex lock;
    LatencyProbe* probe = nullptr;
    PingProcess* periodic = nullptr; // the running periodic ping; probe's thread only

    // Runs call(probe) on the probe's thread, unless the probe is going.
    template <typename Call>
    void post(Call call)
    {
        // The lock is held across the post. Once shutdown has cleared probe under the same lock,
        // no new call can be queued.
        QMutexLocker locker(&lock);
        if (probe)
            QMetaObject::invokeMethod(
                probe, [target = probe, call] { call(target); }, Qt::QueuedConnection);
    }
};

LatencyProbe::LatencyProbe(QObject* parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_runner(new QObject)
    , m_outlet(std::make_shared<Outlet>())
{
    // Registered so that QProcess::ExitStatus can travel through queued connections.
    qRegisterMetaType<QProcess::ExitStatus>();
    m_outlet->probe = this;
    m_runner->moveToThread(m_thread);
    m_thread->setObjectName(QStringLiteral("LatencyProbe"));
    m_thread->start(QThread::LowPriority);
}

LatencyProbe::~LatencyProbe()
{
    shutdown();
}

void LatencyProbe::start(Kind kind, const QString& program, const QStringList& arguments)
{
    // When the thread is not running, as after shutdown, the request is dropped silently.
    if (m_thread && m_thread->isRunning())
        QMetaObject::invokeMethod(
            m_runner,
            [runner = m_runner, outlet = m_outlet, kind, program, arguments] {
                runPing(runner, outlet, kind, program, arguments);
            },
            Qt::QueuedConnection);
}

// On the probe's thread.
void LatencyProbe::runPing(QObject* runner, const std::shared_ptr<Outlet>& outlet, Kind kind, const QString& program,
                           const QStringList& arguments)
{
    // A periodic request is dropped while one is running. Other kinds are not limited.
    if (kind == Periodic && outlet->periodic)
        return;
    auto* process = new PingProcess(runner);
    QObject::connect(process, &PingProcess::finished, process,
                     [kind, process, outlet](int exitCode, bool crashed, const QByteArray& output) {
                         // The periodic slot is cleared before announcing, so a new periodic ping
                         // can start as soon as this one ends.
                         if (process == outlet->periodic)
                             outlet->periodic = nullptr;
                         process->deleteLater();
                         const QProcess::ExitStatus status = crashed ? QProcess::CrashExit : QProcess::NormalExit;
                         outlet->post([kind, exitCode, status, output](LatencyProbe* probe) {
                             emit probe->finished(kind, exitCode, status, output);
                         });
                     });
    if (kind == Periodic)
        QObject::connect(process, &PingProcess::lineRead, process, [outlet](const QByteArray& line) {
            outlet->post([line](LatencyProbe* probe) { emit probe->periodicLine(line); });
        });
    if (!process->start(program, arguments)) {
        // The process is deleted at once and never recorded as periodic, so the slot stays free
        // for a later attempt.
        delete process;
        outlet->post([kind](LatencyProbe* probe) { emit probe->notStarted(kind); });
        return;
    }
    if (kind == Periodic)
        outlet->periodic = process;
    const qint64 id = process->processId();
    outlet->post([kind, id](LatencyProbe* probe) { emit probe->processStarted(kind, id); });
}

void LatencyProbe::stopPeriodic()
{
    if (!m_thread || !m_thread->isRunning())
        return;
    QMetaObject::invokeMethod(
        m_runner,
        [outlet = m_outlet] {
            PingProcess* running = std::exchange(outlet->periodic, nullptr);
            if (!running)
                return;
            // It is disconnected first so that the killed ping posts no finished or line
            // announcement.
            running->disconnect();
            running->kill(killWaitMs);
            running->deleteLater();
        },
        Qt::QueuedConnection);
}

void LatencyProbe::shutdown()
{
    {
        QMutexLocker locker(&m_outlet->lock);
        // This is cleared before anything else, so nothing from the ping thread reaches the probe
        // while it is being destroyed.
        m_outlet->probe = nullptr;
    }
    if (!m_thread)
        return;
    QObject* runner = m_runner;
    QMetaObject::invokeMethod(
        runner,
        [runner] {
            // Each ping is parented to the runner, so this finds every one still alive. Deleting
            // the runner afterwards deletes them all.
            for (PingProcess* ping : runner->findChildren<PingProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
                ping->disconnect();
                ping->kill(killWaitMs);
            }
            delete runner;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    // On timeout the thread object is kept rather than deleted. Nulling the pointers below makes a
    // second shutdown, such as the destructor's, return early.
    if (m_thread->wait(shutdownWaitMs)) {
        delete m_thread;
    } else {
        // Still inside a bounded process wait: left to end on its own
        // rather than holding the window any longer.
        qWarning("LatencyProbe: the ping thread did not end in time");
    }
    m_thread = nullptr;
    m_runner = nullptr;
}
