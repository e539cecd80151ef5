#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <sys/types.h>

class QSocketNotifier;

// One run of a small command whose output (standard output and error) is
// collected and also handed on line by line as it comes (a ping left
// running reports each reply). The child is spawned without copying the
// caller's address space (as posix_spawn does): after a fork every page the
// program's other threads write faults once more, which stalled the window
// for a hundred milliseconds per ping. The child never outlives the thread
// that started it. Lives on one thread with an event loop.
class PingProcess : public QObject
{
    Q_OBJECT

public:
    explicit PingProcess(QObject* parent = nullptr);
    // A child still running is killed and reaped.
    ~PingProcess() override;

    // False when the program cannot be started; `program` is looked up in
    // PATH unless it holds a "/".
    bool start(const QString& program, const QStringList& arguments);
    bool isRunning() const { return m_pid > 0; }
    qint64 processId() const { return m_pid; }
    // Kills the child and reaps it, waiting at most `waitMs`.
    void kill(int waitMs);

signals:
    // After the child closed its output and ended; `crashed` when a signal
    // ended it. Output beyond 64 KiB is dropped.
    void finished(int exitCode, bool crashed, const QByteArray& output);
    // One line of output without its end of line; the last one even without
    // an end of line. A line over 64 KiB is dropped.
    void lineRead(const QByteArray& line);

private:
    void readOutput();
    void closeOutput();
    void passOnLines(const char* data, qsizetype size);
    // Waits at most `waitMs` for the child to end, then kills it.
    int reap(int waitMs);
    struct ChildStart;
    static int childMain(void* start);
    static pid_t spawnChild(ChildStart* start);

    pid_t m_pid = -1;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_output;
    QByteArray m_partialLine;
    bool m_lineTooLong = false;
};
