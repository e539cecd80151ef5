#pragma once

#include "CachedTick.h"
#include "LogText.h"
#include "CandleStick.h"
#include "GuiThreadCall.h"
#include "IndicatorSeries.h"
#include "PendingOrder.h"
#include "Position.h"
#include "ScriptRateLimiter.h"
#include "ScriptRefusalReports.h"
#include "ScriptRequestPacer.h"
#include "ScriptTerminalHooks.h"
#include "ScriptThreadRuns.h"
#include "SymbolInfo.h"
#include "TickData.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <functional>
#include <optional>

class TerminalContext;

// The one object through which scripts reach the terminal. It lives on the
// GUI thread; scripts call it on the script thread.
//
// Reads hand back copies taken under the owners' locks and never add
// anything to what they read. Work that only the GUI thread may do and whose
// answer the script needs (chart windows, the replication server) goes
// there as a bounded, cancellable call. Requests pass a token bucket per
// kind (10 at once, then 10 a second) and then run on the GUI thread, the
// one the chart manager and the terminal's trade commands belong to:
// those let through at once are posted there (the script does not wait),
// the rest are sent there by the pacer when due. The trade commands refuse
// what a read-only or lost connection must not send.
//
// Threads: the reads, the run calls, the requests and cancelPendingCalls()
// are for any thread; setHooks() and the slots belong to the bridge's own
// thread (the GUI thread) and check it.
class ScriptBridge : public QObject
{
    Q_OBJECT

public:
    static constexpr double RequestRate = 10.0; // per second
    static constexpr double RequestBurst = 10.0;
    static constexpr int GuiCallTimeoutMs = 10000;
    // A script still running this long after Stop is refused every call.
    static constexpr int StopEscalationMs = 3000;

    explicit ScriptBridge(TerminalContext* context, QObject* parent = nullptr);
    ~ScriptBridge() override;

    // Set by the main window on the GUI thread.
    void setHooks(const ScriptTerminalHooks& hooks);
    // Releases a script waiting on the GUI thread (a stop request); thread-safe.
    void cancelPendingCalls();
    void setGuiCallTimeout(int ms);

    // Runs, told by the script runner on its thread. Between runs, after a
    // revoke, from threads a finished run left behind and, once a run has
    // begun, from threads of no run (not started by a run's thread), every
    // call raises.
    void beginRun();
    // `threadsLeft`: threads the script started that are still alive.
    void endRun(int threadsLeft);
    // The run now (or last) begun.
    quint64 currentRun() const;
    // The run the calling thread belongs to (see ScriptThreadRuns); takes no lock.
    std::optional<quint64> callingThreadRun() const;
    // Stop was asked for: waiting requests of this run and earlier ones go;
    // the escalation clock starts.
    void noteStopRequested();
    // Every further call raises with `reason` (the terminal is closing).
    void revoke(const QString& reason);
    // A finished run left threads that may still call the bridge.
    bool hasThreadsLeftBehind() const;
    // Throws ScriptRefusal when the calling script may not use the bridge.
    void checkCallAllowed() const;

    // Reads, on the script thread.
    bool isConnected() const;
    bool isLoggedIn() const;
    qint64 login() const;
    QString brokerName() const;
    std::optional<CachedTick> latestTick(const QString& symbol) const;
    QList<CandleStick> recentCandles(const QString& symbol, int period, int limit) const;
    QList<Position> openPositions() const;
    QList<PendingOrder> pendingOrders() const;
    QList<Position> historyPositions() const;
    std::optional<TickData> currentTick(const QString& symbol) const;
    std::optional<SymbolInfo> symbolInfo(const QString& symbol) const;
    std::optional<QJsonObject> lastTradeResponse() const;
    // Trade responses received since the terminal started (any login, any
    // sender): grows by one as each one becomes the last trade response.
    quint64 tradeResponseCount() const;
    IndicatorLines indicatorData(const QString& symbol, const QString& indicator);

    // Replication, run on the GUI thread while the script waits (bounded).
    bool startTradeReplication(quint16 port, const QString& host);
    void stopTradeReplication();
    bool isTradeReplicationRunning();

    // Requests, rate limited. True when sent or queued; false when refused
    // here (bad values, too many waiting); the trade response comes later.
    bool requestHistory(const QString& symbol, int period, qint64 from, qint64 to);
    bool sendJson(const QJsonObject& request);
    bool sendRawMessage(const QString& text);
    bool createBuyOrder(const QString& symbol, double volume, double sl, double tp);
    bool createSellOrder(const QString& symbol, double volume, double sl, double tp);
    bool createBuyLimitOrder(const QString& symbol, double volume, double price, double sl, double tp,
                             int expirationMinutes);
    bool createSellLimitOrder(const QString& symbol, double volume, double price, double sl, double tp,
                              int expirationMinutes);
    bool createBuyStopOrder(const QString& symbol, double volume, double price, double sl, double tp,
                            int expirationMinutes);
    bool createSellStopOrder(const QString& symbol, double volume, double price, double sl, double tp,
                             int expirationMinutes);
    bool createBuyStopLimitOrder(const QString& symbol, double volume, double price, double stopPrice, double sl,
                                 double tp, int expirationMinutes);
    bool createSellStopLimitOrder(const QString& symbol, double volume, double price, double stopPrice, double sl,
                                  double tp, int expirationMinutes);
    bool closePosition(qint64 ticket);
    bool deleteOrder(qint64 ticket);
    bool closeAll(const QString& mode);

    // The token bucket: runs the action on the GUI thread now (queued, from
    // another thread) or later, or refuses it (false) when the key's queue
    // is full (60 s of requests). A waiting request goes out also after its
    // run ended; a Stop or the terminal closing drops it, with a line saying so.
    bool runRateLimited(const QString& key, double rate, double burst, std::function<void()> action);
    RateBucket rateBucket(const QString& key) const { return limiter.bucket(key); }
    // Requests waiting for their turn, not yet handed to the GUI thread.
    int waitingRequests() const { return pacer.waiting(); }

signals:
    void logMessage(LogText message);
    void historyReady(QString symbol, int period);

public slots:
    void onTickBatchUpdated(const QList<TickData>& ticks);
    void onChartHistoryReady(const QString& symbol, int period);

private:
    void rememberTradeResponse(const QJsonObject& response);
    void forgetAccountState();
    bool isRunCurrent(quint64 run) const;
    // Why a waiting request of `run` may not go any more (a Stop since, a
    // revoke); empty while it may.
    QString waitingRefusal(quint64 run) const;
    // Drops the waiting requests of `throughRun` and of every earlier run.
    void dropWaitingRequests(quint64 throughRun, const QString& why);
    bool marketOrder(int orderType, const QString& symbol, double volume, double sl, double tp);
    bool pendingOrder(int orderType, const QString& symbol, double volume, double price, double stopPrice, double sl,
                      double tp, int expirationMinutes);
    // A number the request cannot carry is refused here, with a line for the script.
    bool acceptsOrderValues(double volume, std::initializer_list<double> prices);
    // On the GUI thread: at once there, queued from any other thread.
    void runOnGuiThread(std::function<void()> action);
    void report(const LogText& line);
    void reportRefusal(const LogText& line);
    void reportOutcome(bool sent, const QString& reason);
    template <typename T>
    std::optional<T> onGuiThread(const char* what, std::function<T()> work);

    TerminalContext* context;
    ScriptTerminalHooks hooks; // GUI thread only
    mutable QReadWriteLock tickLock;
    QHash<QString, CachedTick> tickCache;
    mutable QMutex responseMutex;
    QJsonObject lastResponse;
    quint64 responseCount = 0;
    ScriptRateLimiter limiter;
    ScriptRefusalReports refusals;
    GuiThreadCall guiCall;
    mutable QMutex runMutex; // guards the run state below
    quint64 runId = 0;
    bool runOpen = true; // a bridge used without the runner takes calls
    qint64 stopRequestedMs = 0;
    quint64 firstUnstoppedRun = 0; // the runs before it were stopped: none of their waiting requests goes
    QString revokedReason;
    int threadsLeftAtLastEnd = 0;
    ScriptThreadRuns threadRuns;
    ScriptRequestPacer pacer; // last: its thread goes before the rest
};
