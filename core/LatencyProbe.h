#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <memory>

class QThread;

// Runs the latency ping's processes on a thread of its own (see
// PingProcess), so starting, reading and reaping them never holds the GUI
// thread. Results come back as signals on the probe's thread.
class LatencyProbe : public QObject
{
    Q_OBJECT

public:
    enum Kind { Periodic, Extra };

    explicit LatencyProbe(QObject* parent = nullptr);
    // Ends every running ping, as shutdown() does.
    ~LatencyProbe() override;

    // Starts `program` with `arguments`. A periodic ping is not started
    // while the previous periodic one still runs; extra pings run besides it.
    // A periodic ping may run on and on, reporting line by line.
    void start(Kind kind, const QString& program, const QStringList& arguments);
    // Ends the running periodic ping, unheard; the next start begins a new one.
    void stopPeriodic();

    // Kills the running pings (each given up to 1000 ms to end) and stops
    // the thread; nothing is announced afterwards. Waits a bounded time.
    void shutdown();

signals:
    // The program could not be started.
    void notStarted(int kind);
    void finished(int kind, int exitCode, QProcess::ExitStatus exitStatus, const QByteArray& output);
    // A line of the periodic ping's output, as it comes.
    void periodicLine(const QByteArray& line);
    // A ping process began (for tests that follow the process ids).
    void processStarted(int kind, qint64 processId);

private:
    struct Outlet;
    // On the probe's thread; reaches the probe through `outlet` only.
    static void runPing(QObject* runner, const std::shared_ptr<Outlet>& outlet, Kind kind, const QString& program,
                        const QStringList& arguments);

    QThread* m_thread;
    QObject* m_runner;                // lives on m_thread; parent of the ping processes
    std::shared_ptr<Outlet> m_outlet; // how the thread reaches this object
};
