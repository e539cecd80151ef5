#pragma once

// The terminal's services around a trade client logged in to the test peer,
// with the chart manager on that account and no history files left from an
// earlier session: what chart windows need, without a main window.

#include "AccountPaths.h"
#include "CandleStick.h"
#include "ChartManager.h"
#include "TerminalContext.h"
#include "TickData.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "TradeServerPeer.h"

#include <QDir>
#include <QSignalSpy>
#include <memory>

// Bars of one period from `start`, each a little above the previous one.
inline QList<CandleStick> risingBars(qint64 start, int period, int count, double base = 1.1)
{
    QList<CandleStick> bars;
    for (int i = 0; i < count; ++i) {
        const double open = base + i * 0.001;
        bars.append(CandleStick{start + qint64(i) * period * 60, open, open + 0.0008, open - 0.0004, open + 0.0005});
    }
    return bars;
}

// A five-digit quote of `symbol` at `time` with a two-point spread.
inline TickData chartQuote(const QString& symbol, qint64 time, double bid)
{
    TickData tick;
    tick.symbol = symbol;
    tick.timestamp = time;
    tick.bid = bid;
    tick.ask = bid + 0.0002;
    tick.digits = 5;
    return tick;
}

struct ChartSession
{
    static constexpr qint64 Login = 5001;
    static QString server() { return QStringLiteral("Test-Server"); }

    TradeServerPeer peer;
    std::unique_ptr<TradeClient> client;
    std::unique_ptr<TerminalContext> context;

    ~ChartSession()
    {
        context.reset();
        client.reset();
    }

    bool start()
    {
        if (!peer.listen())
            return false;
        client = std::make_unique<TradeClient>();
        context = std::make_unique<TerminalContext>(client.get());
        QSignalSpy loggedIn(client.get(), &TradeClient::loginSuccess);
        if (!client->connectToServer(peer.url(), Login, QStringLiteral("pw"), server()))
            return false;
        if (!TestHelpers::waitForSignals(loggedIn, 1, 10000))
            return false;
        QDir(AccountPaths::accountFolder(server(), Login)).removeRecursively();
        charts()->setAccount(Login, server());
        return true;
    }

    ChartManager* charts() const { return context->chartManager(); }

    // A second manager on the same account: the program started again.
    std::unique_ptr<ChartManager> restarted() const
    {
        auto manager = std::make_unique<ChartManager>(client.get());
        manager->setAccount(Login, server());
        return manager;
    }

    // History requests (req_code 3) the peer received.
    QList<QJsonObject> historyRequests() const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& request : peer.requests()) {
            if (request.value("req_code").toInt() == 3)
                found.append(request);
        }
        return found;
    }

    // Puts bars into the manager's cache as a history reply would.
    void cache(const QString& symbol, int period, const QList<CandleStick>& bars) const
    {
        charts()->updateChartHistoryFromServer(TradeReplies::chartHistory(symbol, period, bars));
    }
};
