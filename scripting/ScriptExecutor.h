#pragma once

#include "ScriptRunLog.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <optional>
#include <pthread.h>

class ScriptBridge;

// The thread that owns the embedded interpreter and runs trading scripts one
// at a time. Every call but run() is made on the GUI thread and returns
// without waiting on the script, except shutdown(), which waits a bounded time.
class ScriptExecutor : public QThread
{
    Q_OBJECT

public:
    static constexpr int ShutdownTimeoutMs = 5000;
    static constexpr int RunLogBlockLines = 2000;
    // Characters shown of one printed line; the rest is counted.
    static constexpr int ShownLineLimit = 10000;
    // Batches of output sent to the GUI thread and not yet taken there: a
    // script that prints faster than the GUI takes it waits for none of
    // them, its output gathers in one held batch instead.
    static constexpr int MaxBatchesInFlight = 4;
    // Characters held for the GUI at most; older output is dropped from
    // what is shown (the run log keeps it, within its bounds) and counted.
    static constexpr int MaxHeldChars = 1 << 20;
    // Lines held for the GUI at most: no view shows more than this many.
    static constexpr int MaxHeldLines = 2000;
    // An unfinished printed line waits for its end (print writes its parts
    // one by one) up to this many characters, then goes out as it is.
    static constexpr int MaxPartialLineChars = 4096;

    explicit ScriptExecutor(ScriptBridge* bridge, QObject* parent = nullptr);
    ~ScriptExecutor() override;

    // Called by the trace function on the script thread.
    int onTraceEvent();
    // True once per stop request (always during a shut-down): raise it now.
    bool takeStop();
    void appendOutput(const QByteArray& text);
    // The unfinished line goes out as it is (the script's flush()).
    void flushOutput();
    static QString shownText(const QString& text);

public slots:
    void execute(QString code, QString filename);
    void execute(QString code);
    void requestPause();
    void requestResume();
    bool isPaused();
    void requestStop();
    void setMuteLogging(bool mute);
    // Ends the thread; false when the script did not end within the time-out.
    bool shutdown(int timeoutMs = ShutdownTimeoutMs);

signals:
    void log(QString message);
    void finished();
    void executionError(QString errorMessage);
    void paused();
    void resumed();

protected:
    void run() override;

private:
    void runScript(const QString& code, const QString& filename);
    QString executeRun(const QString& code, const QString& filename);
    static void collectRunLeftovers();
    void waitWhilePaused();
    void flushBatch();
    // Under m_mutex.
    QString takeBatchLocked();
    // Text to show, held for the GUI within its bounds.
    void holdShownLocked(const QString& text);
    // Finished lines (or a part let go) to show; `batch` one due to go.
    void addShownLocked(const QString& text, QString& batch);
    // Finished lines to log; returns the lines due to be written.
    QStringList addLoggedLocked(const QString& text);
    void dropOldestHeldLocked();
    bool batchDueLocked() const;
    void sendBatch(const QString& text);
    void onBatchTaken();
    void writeRunLog();
    void writeLogLines(quint64 logRun, const QStringList& lines);
    // Under m_mutex: output from a thread of `threadRun` belongs to the run now running.
    bool isOutputOfRunningRunLocked(const std::optional<quint64>& threadRun) const;
    void interruptScript();
    void endRun();
    void updateAttention();

    ScriptBridge* m_bridge;
    QMutex m_mutex;
    QWaitCondition m_jobCondition;
    QWaitCondition m_pauseCondition;
    QString m_pendingCode;
    QString m_pendingFilename;
    bool m_jobPending = false;
    bool m_stopRequested = false;
    bool m_shutdownRequested = false;
    bool m_pauseRequested = false;
    bool m_paused = false;
    bool m_muteLogging = false;
    // Set while a pause, stop or shut-down is asked for (under m_mutex), so
    // the trace function's usual step takes no lock.
    std::atomic<bool> m_attention{false};
    // Printed since the last line feed: not yet logged, not yet shown (a
    // flush() shows it, the line is logged whole).
    QString m_partialLogged;
    QString m_partialShown;
    QStringList m_outputBatch;
    qint64 m_heldChars = 0;    // characters in m_outputBatch
    qint64 m_heldLines = 0;    // line feeds in m_outputBatch
    qint64 m_unshownLines = 0; // lines dropped from m_outputBatch, not yet told
    int m_batchesInFlight = 0; // sent with sendBatch, not yet taken by the GUI thread
    QElapsedTimer m_batchTimer;
    QStringList m_logLines; // run-log lines not yet written to m_runLog
    ScriptRunLog m_runLog;
    // The run log opened last, and the one of the run now running: output of
    // a run the next execute() replaced goes nowhere.
    quint64 m_logRun = 0;
    quint64 m_outputLogRun = 0;
    // Output is taken while a run is open, and only from its own threads
    // (the bridge's run mark): a thread an ended run left behind writes into
    // no later run's log or view.
    bool m_outputOpen = false;
    std::optional<quint64> m_outputRun;
    // A script is executing on m_nativeThread; the interrupt is aimed only then.
    bool m_scriptRunning = false;
    bool m_stopRaised = false;
    pthread_t m_nativeThread{};
};
