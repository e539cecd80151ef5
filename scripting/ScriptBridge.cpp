/*
 * Gives script threads a checked view of the terminal: reads served from caches and stores, and
 * requests (history, orders, raw sends) that are rate limited and carried out on the GUI thread. A
 * run is a numbered span between beginRun and endRun. Each script-facing call first passes
 * checkCallAllowed, which compares the calling thread's run with the current one under runMutex. A
 * Stop or revoke refuses later calls and drops requests the pacer still holds. runRateLimited asks
 * the limiter for a verdict: run now (queued to the GUI thread), defer through the pacer
 * (rechecked when due), or refuse. GUI-thread slots keep a per-symbol tick cache and the last
 * trade response, each behind its own lock, and a new login clears both.
 */
#include "ScriptBridge.h"

#include "ChartManager.h"
#include "Logger.h"
#include "OwnerThread.h"
#include "PositionDataStore.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "ScriptChildProcesses.h"
#include "ScriptRefusal.h"
#include "SymbolDataStorage.h"
#include "TerminalContext.h"
#include "TradeClient.h"
#include "TradeCommands.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <QReadLocker>
#include <QThread>
#include <QTimer>
#include <QWriteLocker>
#include <cmath>

namespace {

// Limiter and pacer keys. All order, close and delete requests share send_json with sendJson, and
// closeAll shares send_raw, so each group draws on one bucket.
const QString historyKey = QStringLiteral("history");
const QString sendJsonKey = QStringLiteral("send_json");
const QString sendRawKey = QStringLiteral("send_raw");

// Lots times 10000 must stay a whole number a JSON double holds exactly.
constexpr double largestLots = 9007199254740992.0 / Protocol::LotUnits;

// Any negative count, such as the -1 default, means no expiry. Zero and above pass through, so 0
// is sent as a real value.
std::optional<int> expiry(int expirationMinutes)
{
    if (expirationMinutes < 0)
        return std::nullopt;
    return expirationMinutes;
}

} // namespace

ScriptBridge::ScriptBridge(TerminalContext* context, QObject* parent)
    : QObject(parent)
    , context(context)
    , guiCall(this, GuiCallTimeoutMs)
    , pacer(this)
{
    // Without a context the bridge still answers: context-based reads give false, 0 or empty,
    // requests give false, and no signal feeds the tick cache or the trade response.
    if (!context)
        return;
    if (ChartManager* charts = context->chartManager())
        connect(charts, &ChartManager::readyChartHistory, this, &ScriptBridge::onChartHistoryReady);
    if (TradeClient* client = context->tradeClient()) {
        connect(client, &TradeClient::tradeResponseReceived, this, &ScriptBridge::rememberTradeResponse);
        // A login success clears the last response and the tick cache.
        connect(client, &TradeClient::loginSuccess, this, &ScriptBridge::forgetAccountState);
    }
    if (SymbolDataStorage* symbols = context->symbolStore())
        connect(symbols, &SymbolDataStorage::ticksUpdated, this, &ScriptBridge::onTickBatchUpdated);
}

ScriptBridge::~ScriptBridge()
{
    // Pending GUI calls are cancelled before the members they rely on are destroyed.
    guiCall.cancelPending();
}

void ScriptBridge::setHooks(const ScriptTerminalHooks& newHooks)
{
    // The lambdas passed to onGuiThread read hooks, so hooks are replaced only on the owner
    // thread.
    VELMARIX_OWNER_THREAD_ONLY();
    hooks = newHooks;
}

void ScriptBridge::cancelPendingCalls()
{
    guiCall.cancelPending();
}

void ScriptBridge::setGuiCallTimeout(int ms)
{
    guiCall.setTimeoutMs(ms);
}

// --- runs --------------------------------------------------------------------

void ScriptBridge::beginRun()
{
    quint64 begun = 0;
    {
        QMutexLocker locker(&runMutex);
        // Run ids start at 1, so a runId of 0 means no run has begun, and checkCallAllowed then
        // lets any thread in. Clearing stopRequestedMs ends the previous run's Stop escalation.
        begun = ++runId;
        runOpen = true;
        stopRequestedMs = 0;
    }
    threadRuns.markCallingThread(begun); // the runner's thread serves every run
}

void ScriptBridge::endRun(int threadsLeft)
{
    {
        QMutexLocker locker(&runMutex);
        runOpen = false;
        // threadsLeft is the caller's count of script threads still alive; hasThreadsLeftBehind
        // reads it.
        threadsLeftAtLastEnd = threadsLeft;
    }
    threadRuns.forgetCallingThread(); // the runner's own thread waits for the next run
    // The run's waiting requests still go, at their pace: each was accepted.
    if (const std::optional<LogText> summary = refusals.takeSummary())
        report(*summary);
}

quint64 ScriptBridge::currentRun() const
{
    QMutexLocker locker(&runMutex);
    return runId;
}

std::optional<quint64> ScriptBridge::callingThreadRun() const
{
    return threadRuns.callingThreadRun();
}

void ScriptBridge::noteStopRequested()
{
    quint64 stopped = 0;
    {
        QMutexLocker locker(&runMutex);
        stopped = runId;
        // Every run up to this one counts as stopped for waitingRefusal, even after a later
        // beginRun. With runId 3, requests of runs 1 to 3 are refused when due, while run 4's are
        // not.
        firstUnstoppedRun = runId + 1;
        // Only the first Stop starts the escalation clock, so pressing Stop again does not delay
        // the point where checkCallAllowed refuses everything.
        if (stopRequestedMs == 0)
            stopRequestedMs = ScriptRequestPacer::now();
    }
    dropWaitingRequests(stopped, QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "the script was stopped")));
}

void ScriptBridge::revoke(const QString& reason)
{
    quint64 current = 0;
    {
        QMutexLocker locker(&runMutex);
        current = runId;
        // beginRun does not clear revokedReason, so every call and every waiting request is
        // refused in this run and in any later one.
        revokedReason = reason;
    }
    dropWaitingRequests(current, reason);
    // Also cancels any GUI call a script thread is waiting on.
    guiCall.cancelPending();
}

void ScriptBridge::dropWaitingRequests(quint64 throughRun, const QString& why)
{
    int dropped = 0;
    // dropThrough returns counts per key for runs up to throughRun. For example, {send_json: 3,
    // history: 1} reports 4 dropped and refunds 3 and 1 tokens to those buckets.
    const QHash<QString, int> byKey = pacer.dropThrough(throughRun);
    for (auto key = byKey.cbegin(); key != byKey.cend(); ++key) {
        limiter.refund(key.key(), key.value(), RequestBurst); // the next run owes nothing for them
        dropped += key.value();
    }
    if (dropped > 0)
        report(LogText(QT_TRANSLATE_NOOP("Journal", "%1 waiting script request(s) dropped: %2"),
                       {QString::number(dropped), why})
                   .withWordAt(1));
}

// Threads alive when the last run ended (started by any run), and marked
// threads of ended runs that are still alive.
bool ScriptBridge::hasThreadsLeftBehind() const
{
    QMutexLocker locker(&runMutex);
    // While a run is open, its own threads are excluded by passing its id; with no open run, 0 is
    // passed.
    return threadsLeftAtLastEnd > 0 || threadRuns.aliveOutside(runOpen ? runId : 0) > 0;
}

bool ScriptBridge::isRunCurrent(quint64 run) const
{
    QMutexLocker locker(&runMutex);
    // A run is current only if it is the newest, has not ended, has had no Stop and the bridge is
    // not revoked.
    return run == runId && runOpen && stopRequestedMs == 0 && revokedReason.isEmpty();
}

QString ScriptBridge::waitingRefusal(quint64 run) const
{
    // Decides a deferred request when it falls due. A revoke outranks a Stop, and an empty string
    // lets the request go; runOpen is not consulted here.
    QMutexLocker locker(&runMutex);
    if (!revokedReason.isEmpty())
        return revokedReason;
    if (run < firstUnstoppedRun)
        return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "the script was stopped"));
    return QString();
}

void ScriptBridge::checkCallAllowed() const
{
    // Before any lock: a forked child's copy of a lock may be held by a
    // thread that does not exist in it.
    if (ScriptChildProcesses::inChild())
        throw ScriptRefusal(ScriptChildProcesses::refusalText());
    QMutexLocker locker(&runMutex);
    if (!revokedReason.isEmpty())
        throw ScriptRefusal(QStringLiteral("The terminal refuses script calls: %1").arg(revokedReason));
    // Stop alone does not refuse. The run may keep calling for StopEscalationMs after the first
    // Stop, and after that every call throws.
    if (stopRequestedMs != 0 && ScriptRequestPacer::now() - stopRequestedMs >= StopEscalationMs)
        throw ScriptRefusal(QStringLiteral("Script stopped by user: it kept running after Stop, so the terminal "
                                           "refuses its calls"));
    // A thread carries its run from its start. Before any run (a bridge used
    // without the runner) every thread is taken; after that, a thread of no
    // run never is.
    const std::optional<quint64> threadRun = threadRuns.callingThreadRun();
    if (!threadRun && runId != 0)
        throw ScriptRefusal(QStringLiteral("This thread was not started by a script run: the terminal refuses its "
                                           "calls"));
    // For example, with run 5 open, a thread marked 5 passes and a thread marked 4 throws. After
    // endRun, runOpen is false, so even the thread marked 5 throws.
    if (!runOpen || (threadRun && *threadRun != runId))
        throw ScriptRefusal(QStringLiteral("The script run this thread belongs to has ended: the terminal refuses "
                                           "its calls"));
}

template <typename T>
std::optional<T> ScriptBridge::onGuiThread(const char* what, std::function<T()> work)
{
    // An empty result means the terminal did not answer in time or the call was cancelled. It is
    // logged here, so callers need only a fallback value.
    std::optional<T> result = guiCall.run<T>(std::move(work));
    if (!result) {
        report(LogText(QT_TRANSLATE_NOOP("Journal", "%1: the terminal did not answer within %2 ms or the "
                                                    "script was stopped"),
                       {QString::fromLatin1(what), QString::number(guiCall.timeoutMs())})
                   .withWordAt(0));
    }
    return result;
}

// --- reads -----------------------------------------------------------------

bool ScriptBridge::isConnected() const
{
    // Each of these reads tolerates a missing context or trade client and answers false, 0 or an
    // empty name.
    return context && context->tradeClient() && context->tradeClient()->isConnected();
}

bool ScriptBridge::isLoggedIn() const
{
    return context && context->tradeClient() && context->tradeClient()->isLoggedIn();
}

qint64 ScriptBridge::login() const
{
    return context && context->tradeClient() ? context->tradeClient()->login() : 0;
}

QString ScriptBridge::brokerName() const
{
    return context && context->tradeClient() ? context->tradeClient()->brokerName() : QString();
}

std::optional<CachedTick> ScriptBridge::latestTick(const QString& symbol) const
{
    // A read lock, so several script threads can read at once while onTickBatchUpdated's write
    // waits.
    QReadLocker locker(&tickLock);
    const auto entry = tickCache.constFind(symbol);
    if (entry == tickCache.cend())
        return std::nullopt;
    return *entry;
}

QList<CandleStick> ScriptBridge::recentCandles(const QString& symbol, int period, int limit) const
{
    if (!context || !context->chartManager())
        return {};
    // A shared copy under the manager's lock (an unknown series adds
    // nothing); only the bars asked for are copied out of it.
    const CandleSeries series = context->chartManager()->series(symbol, period);
    const QVector<CandleStick>& bars = series.bars();
    // With 250 bars and a limit of 100, first is 150 and bars 150 to 249 are returned. A limit of
    // 0, a negative limit or a limit of 250 or more returns all of them.
    const int first = limit <= 0 || limit >= bars.size() ? 0 : bars.size() - limit;
    return QList<CandleStick>(bars.cbegin() + first, bars.cend());
}

QList<Position> ScriptBridge::openPositions() const
{
    return context && context->positionStore() ? context->positionStore()->openPositions() : QList<Position>();
}

QList<PendingOrder> ScriptBridge::pendingOrders() const
{
    return context && context->positionStore() ? context->positionStore()->pendingOrders() : QList<PendingOrder>();
}

QList<Position> ScriptBridge::historyPositions() const
{
    return context && context->positionStore() ? context->positionStore()->historyPositions() : QList<Position>();
}

std::optional<TickData> ScriptBridge::currentTick(const QString& symbol) const
{
    if (!context || !context->symbolStore())
        return std::nullopt;
    TickData tick = context->symbolStore()->tick(symbol);
    // A tick with an empty symbol is treated as no tick at all.
    if (tick.symbol.isEmpty())
        return std::nullopt;
    return tick;
}

std::optional<SymbolInfo> ScriptBridge::symbolInfo(const QString& symbol) const
{
    if (!context || !context->symbolStore())
        return std::nullopt;
    SymbolInfo info = context->symbolStore()->symbolInfo(symbol);
    if (info.name.isEmpty())
        return std::nullopt;
    return info;
}

std::optional<QJsonObject> ScriptBridge::lastTradeResponse() const
{
    QMutexLocker locker(&responseMutex);
    // An empty object stands for no response, which is also what forgetAccountState leaves behind.
    if (lastResponse.isEmpty())
        return std::nullopt;
    return lastResponse;
}

quint64 ScriptBridge::tradeResponseCount() const
{
    QMutexLocker locker(&responseMutex);
    // Never reset, not even at login, so a script can compare it with a value read before sending
    // its request.
    return responseCount;
}

IndicatorLines ScriptBridge::indicatorData(const QString& symbol, const QString& indicator)
{
    struct Answer
    {
        // Separates "no chart" from "chart without the indicator", because the two are warned
        // about differently below.
        bool chartOpen = false;
        IndicatorLines lines;
    };
    // Chart windows belong to the GUI thread: look there, bring back a copy.
    const char* const what = QT_TRANSLATE_NOOP("Journal", "Indicator query");
    const std::optional<Answer> answer = onGuiThread<Answer>(what, [this, symbol, indicator] {
        Answer found;
        // A missing hook counts as no chart or no lines, not as an error.
        QObject* chart = hooks.findChartForSymbol ? hooks.findChartForSymbol(symbol) : nullptr;
        found.chartOpen = chart != nullptr;
        if (chart && hooks.indicatorSeries)
            found.lines = hooks.indicatorSeries(chart, indicator);
        return found;
    });
    // The timeout or cancel has already been logged by onGuiThread.
    if (!answer)
        return {};
    if (!answer->chartOpen) {
        qWarning() << "No open chart for symbol" << symbol << "- open the chart and enable the indicator.";
        return {};
    }
    if (answer->lines.isEmpty())
        qWarning() << "Indicator" << indicator << "not visible on chart" << symbol;
    return answer->lines;
}

// --- replication -------------------------------------------------------------

// What a late answer is about, for the journal.
static const char* const ReplicationWork = QT_TRANSLATE_NOOP("Journal", "Trade replication");

bool ScriptBridge::startTradeReplication(quint16 port, const QString& host)
{
    // A timeout, a cancel or a missing hook all give false.
    return onGuiThread<bool>(ReplicationWork,
                             [this, port, host] {
                                 return hooks.startTradeReplication ? hooks.startTradeReplication(port, host) : false;
                             })
        .value_or(false);
}

void ScriptBridge::stopTradeReplication()
{
    // The bool only fits onGuiThread's signature; the result is ignored.
    onGuiThread<bool>(ReplicationWork, [this] {
        if (hooks.stopTradeReplication)
            hooks.stopTradeReplication();
        return true;
    });
}

bool ScriptBridge::isTradeReplicationRunning()
{
    return onGuiThread<bool>(
               ReplicationWork,
               [this] { return hooks.isTradeReplicationRunning ? hooks.isTradeReplicationRunning() : false; })
        .value_or(false);
}

// --- GUI-thread slots --------------------------------------------------------

void ScriptBridge::onTickBatchUpdated(const QList<TickData>& ticks)
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (ticks.isEmpty())
        return;
    // One write lock covers the whole batch, so a reader sees either none or all of a batch's
    // updates.
    QWriteLocker locker(&tickLock);
    for (const TickData& tick : ticks) {
        // A symbol quoted before keeps its entry and name: only the numbers change.
        auto cached = tickCache.find(tick.symbol);
        if (cached == tickCache.end())
            cached = tickCache.insert(tick.symbol, CachedTick{tick.symbol});
        cached->bid = tick.bid;
        cached->ask = tick.ask;
        cached->volume = tick.volume;
        cached->timestamp = tick.timestamp;
        cached->serverTime = tick.serverTime;
        cached->digits = tick.digits;
    }
}

void ScriptBridge::onChartHistoryReady(const QString& symbol, int period)
{
    // Relays every history the chart manager reports ready, not only history asked for through
    // requestHistory.
    emit historyReady(symbol, period);
}

// A new login is another account (or the same one afresh): what the last
// one answered or priced is not this one's.
void ScriptBridge::forgetAccountState()
{
    {
        QMutexLocker locker(&responseMutex);
        lastResponse = QJsonObject();
    }
    // The two locks are taken one after the other and never held together.
    QWriteLocker locker(&tickLock);
    tickCache.clear();
}

void ScriptBridge::rememberTradeResponse(const QJsonObject& response)
{
    {
        QMutexLocker locker(&responseMutex);
        lastResponse = response;
        // The count rises with every response, so a script notices a new one even when its content
        // equals the last.
        ++responseCount;
    }
    emit logMessage(
        LogText(QT_TRANSLATE_NOOP("Journal", "Trade response: %1"), {ProtocolRequests::compactText(response)}));
}

// --- requests ----------------------------------------------------------------

bool ScriptBridge::runRateLimited(const QString& key, double rate, double burst, std::function<void()> action)
{
    // After Stop the script may still run a while (to clean up, or until it
    // is refused outright), but what it asks for now is never sent: a request
    // let through at once must pass the same check as one sent when due.
    if (!isRunCurrent(currentRun())) {
        reportRefusal(LogText(QT_TRANSLATE_NOOP("Journal", "Request refused: %1"),
                              {QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "the script was stopped"))})
                          .withWordAt(0));
        return false;
    }
    // take charges this key's bucket at the given time and answers RunNow, Defer with a delay in
    // ms, or Refuse.
    const ScriptRateLimiter::Decision decision = limiter.take(key, rate, burst, ScriptRequestPacer::now());
    switch (decision.verdict) {
    case ScriptRateLimiter::Verdict::RunNow:
        runOnGuiThread(std::move(action));
        return true;
    case ScriptRateLimiter::Verdict::Refuse:
        reportRefusal(LogText(
            QT_TRANSLATE_NOOP("Journal", "Request dropped: too many \"%1\" requests are already waiting"), {key}));
        return false;
    case ScriptRateLimiter::Verdict::Defer:
        break;
    }
    quint64 run = 0;
    {
        QMutexLocker locker(&runMutex);
        // The run is read after the check above, so a Stop that comes in between still refuses
        // this request when it falls due.
        run = runId;
    }
    // Checked again when it is due: after a Stop or a revoke nothing goes, and
    // one already on its way to the GUI thread says so.
    pacer.schedule(key, run, ScriptRequestPacer::now() + decision.delayMs, int(std::ceil(1000.0 / rate)),
                   [this, key, run, action] {
                       const QString refusal = waitingRefusal(run);
                       if (refusal.isEmpty()) {
                           action();
                           return;
                       }
                       // A refused waiting request gives its token back, so it does not count
                       // against later requests of the same key.
                       limiter.refund(key, 1, RequestBurst);
                       reportRefusal(
                           LogText(QT_TRANSLATE_NOOP("Journal", "Request refused: %1"), {refusal}).withWordAt(0));
                   });
    // True means accepted and queued, not sent.
    return true;
}

// Every request touches services of the GUI thread (the chart manager's
// requests, the trade commands): from a script thread it goes there queued,
// as a deferred one does, and the script does not wait for it. It was
// accepted while its run was current, so it goes out even if the run ends
// before the GUI thread gets to it, as it would have had it run here.
void ScriptBridge::runOnGuiThread(std::function<void()> action)
{
    // On the bridge's own thread the action runs at once; from any other thread it is queued to
    // that thread's event loop.
    if (QThread::currentThread() == thread()) {
        action();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

// The script's log and tab get the line; so does the journal, under "Script".
void ScriptBridge::report(const LogText& line)
{
    emit logMessage(line);
    // The same line also goes to the journal, under "Script".
    Logger::instance()->log(QStringLiteral("Script"), line);
}

// A script in a loop can be refused thousands of times: the first few lines
// of a period go out, the rest are counted and summed up in one line.
void ScriptBridge::reportRefusal(const LogText& line)
{
    if (const std::optional<LogText> shown = refusals.report(line, ScriptRequestPacer::now()))
        report(*shown);
}

void ScriptBridge::reportOutcome(bool sent, const QString& reason)
{
    // Only a request the trade commands did not send is logged, through the same throttle as other
    // refusals.
    if (!sent)
        reportRefusal(LogText(QT_TRANSLATE_NOOP("Journal", "Request refused: %1"), {reason}).withWordAt(0));
}

bool ScriptBridge::requestHistory(const QString& symbol, int period, qint64 from, qint64 to)
{
    if (!context || !context->chartManager())
        return false;
    // The pointer is captured by value because the lambda may run after this method has returned.
    ChartManager* charts = context->chartManager();
    return runRateLimited(historyKey, RequestRate, RequestBurst, [charts, symbol, period, from, to] {
        charts->requestChartHistory(symbol, period, from, to);
    });
}

bool ScriptBridge::sendJson(const QJsonObject& request)
{
    if (!context || !context->tradeCommands())
        return false;
    TradeCommands* commands = context->tradeCommands();
    return runRateLimited(sendJsonKey, RequestRate, RequestBurst, [this, commands, request] {
        const auto outcome = commands->scriptRequest(request);
        reportOutcome(outcome.sent, outcome.reason);
    });
}

bool ScriptBridge::sendRawMessage(const QString& text)
{
    if (!context || !context->tradeCommands())
        return false;
    TradeCommands* commands = context->tradeCommands();
    return runRateLimited(sendRawKey, RequestRate, RequestBurst, [this, commands, text] {
        const auto outcome = commands->scriptText(text);
        reportOutcome(outcome.sent, outcome.reason);
    });
}

bool ScriptBridge::acceptsOrderValues(double volume, std::initializer_list<double> prices)
{
    // NaN or infinity in the volume or in any price refuses the order. Zero prices, as used for
    // unset sl and tp, pass.
    bool finite = std::isfinite(volume);
    for (double price : prices)
        finite = finite && std::isfinite(price);
    if (!finite) {
        reportRefusal(LogText(QT_TRANSLATE_NOOP("Journal", "Order refused: volume and prices must be finite numbers")));
        return false;
    }
    // Checked on magnitude, so a very large negative volume is refused as well.
    if (std::fabs(volume) >= largestLots) {
        reportRefusal(LogText(QT_TRANSLATE_NOOP("Journal", "Order refused: volume %1 lots is out of range"),
                              {QString::number(volume)}));
        return false;
    }
    return true;
}

bool ScriptBridge::marketOrder(int orderType, const QString& symbol, double volume, double sl, double tp)
{
    // Values are checked before the rate limiter, so a refused order spends no token.
    if (!context || !context->tradeCommands() || !acceptsOrderValues(volume, {sl, tp}))
        return false;
    TradeCommands* commands = context->tradeCommands();
    return runRateLimited(sendJsonKey, RequestRate, RequestBurst, [this, commands, orderType, symbol, volume, sl, tp] {
        const auto outcome = commands->scriptMarketOrder(orderType, symbol, volume, sl, tp);
        reportOutcome(outcome.sent, outcome.reason);
    });
}

bool ScriptBridge::pendingOrder(int orderType, const QString& symbol, double volume, double price, double stopPrice,
                                double sl, double tp, int expirationMinutes)
{
    if (!context || !context->tradeCommands() || !acceptsOrderValues(volume, {price, stopPrice, sl, tp}))
        return false;
    TradeCommands* commands = context->tradeCommands();
    // Converted once here, so the queued lambda carries std::nullopt when there is no expiry.
    const std::optional<int> minutes = expiry(expirationMinutes);
    return runRateLimited(sendJsonKey, RequestRate, RequestBurst,
                          [this, commands, orderType, symbol, volume, price, stopPrice, sl, tp, minutes] {
                              const auto outcome = commands->scriptPendingOrder(orderType, symbol, volume, price,
                                                                                stopPrice, sl, tp, minutes);
                              reportOutcome(outcome.sent, outcome.reason);
                          });
}

bool ScriptBridge::createBuyOrder(const QString& symbol, double volume, double sl, double tp)
{
    return marketOrder(Protocol::OrderType::Buy, symbol, volume, sl, tp);
}

bool ScriptBridge::createSellOrder(const QString& symbol, double volume, double sl, double tp)
{
    return marketOrder(Protocol::OrderType::Sell, symbol, volume, sl, tp);
}

bool ScriptBridge::createBuyLimitOrder(const QString& symbol, double volume, double price, double sl, double tp,
                                       int expirationMinutes)
{
    // Plain limit and stop orders send 0.0 as the stop price; only stop-limit orders carry a real
    // one.
    return pendingOrder(Protocol::OrderType::BuyLimit, symbol, volume, price, 0.0, sl, tp, expirationMinutes);
}

bool ScriptBridge::createSellLimitOrder(const QString& symbol, double volume, double price, double sl, double tp,
                                        int expirationMinutes)
{
    return pendingOrder(Protocol::OrderType::SellLimit, symbol, volume, price, 0.0, sl, tp, expirationMinutes);
}

bool ScriptBridge::createBuyStopOrder(const QString& symbol, double volume, double price, double sl, double tp,
                                      int expirationMinutes)
{
    return pendingOrder(Protocol::OrderType::BuyStop, symbol, volume, price, 0.0, sl, tp, expirationMinutes);
}

bool ScriptBridge::createSellStopOrder(const QString& symbol, double volume, double price, double sl, double tp,
                                       int expirationMinutes)
{
    return pendingOrder(Protocol::OrderType::SellStop, symbol, volume, price, 0.0, sl, tp, expirationMinutes);
}

bool ScriptBridge::createBuyStopLimitOrder(const QString& symbol, double volume, double price, double stopPrice,
                                           double sl, double tp, int expirationMinutes)
{
    return pendingOrder(Protocol::OrderType::BuyStopLimit, symbol, volume, price, stopPrice, sl, tp, expirationMinutes);
}

bool ScriptBridge::createSellStopLimitOrder(const QString& symbol, double volume, double price, double stopPrice,
                                            double sl, double tp, int expirationMinutes)
{
    return pendingOrder(Protocol::OrderType::SellStopLimit, symbol, volume, price, stopPrice, sl, tp,
                        expirationMinutes);
}

bool ScriptBridge::closePosition(qint64 ticket)
{
    if (!context || !context->tradeCommands())
        return false;
    TradeCommands* commands = context->tradeCommands();
    return runRateLimited(sendJsonKey, RequestRate, RequestBurst, [this, commands, ticket] {
        const auto outcome = commands->closePosition(ticket);
        reportOutcome(outcome.sent, outcome.reason);
    });
}

bool ScriptBridge::deleteOrder(qint64 ticket)
{
    if (!context || !context->tradeCommands())
        return false;
    TradeCommands* commands = context->tradeCommands();
    return runRateLimited(sendJsonKey, RequestRate, RequestBurst, [this, commands, ticket] {
        const auto outcome = commands->deletePendingOrder(ticket);
        reportOutcome(outcome.sent, outcome.reason);
    });
}

bool ScriptBridge::closeAll(const QString& mode)
{
    if (!context || !context->tradeCommands())
        return false;
    TradeCommands* commands = context->tradeCommands();
    // The mode text is converted on the calling thread, before the rate limiter, so the lambda
    // carries only the int.
    const int closeAllMode = ProtocolRequests::closeAllModeFromText(mode);
    return runRateLimited(sendRawKey, RequestRate, RequestBurst, [this, commands, closeAllMode] {
        const auto outcome = commands->closeAll(closeAllMode);
        reportOutcome(outcome.sent, outcome.reason);
    });
}
