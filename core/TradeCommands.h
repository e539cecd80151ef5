#pragma once

#include "ProtocolRequests.h"
#include "SymbolTradePermissions.h"
#include "TradeResponse.h"

#include <QHash>
#include <QObject>
#include <QString>

class SessionState;
class TradeClient;

// The one path for trade requests and their answers. Every sender (trade
// table, order ticket, one-click panel, scripts) asks here; a request the
// terminal must not send comes back as a reason for the caller to show.
// Each trade response is read once and announced once.
//
// Threads: any thread may call the static functions and isReadOnly(); every
// other method belongs to the object's own thread (the GUI thread) and
// checks it. A sender on another thread (a script) posts its request there.
class TradeCommands : public QObject
{
    Q_OBJECT

public:
    // Sent, or refused with a reason a user can read.
    struct Outcome
    {
        bool sent = false;
        QString reason;
        explicit operator bool() const { return sent; }
    };

    TradeCommands(TradeClient* client, SessionState* session, QObject* parent = nullptr);

    // Refusals in the program's English, words of the journal (shown
    // translated there; callers translate them for a box).
    static QString readOnlyRefusal();
    static QString notConnectedRefusal();
    // The session is a read-only login: every trade is refused.
    bool isReadOnly() const;
    // Lots leave the terminal as whole 1/10000 lots, halves rounded upward.
    static qint64 lotUnits(double lots);

    // Buy or sell at market from a chart's one-click panel.
    Outcome oneClickOrder(int orderType, const QString& symbol, double lots);
    // Buy or sell at market from the order ticket, at the price it shows.
    Outcome ticketMarketOrder(int orderType, const QString& symbol, double lots, double price, double sl, double tp);
    // A new, modified or deleted pending order from the order ticket.
    Outcome ticketPendingOrder(const ProtocolRequests::PendingOrderForm& form);
    // Scripts: market and pending orders, volumes in lots.
    Outcome scriptMarketOrder(int orderType, const QString& symbol, double lots, double sl, double tp);
    Outcome scriptPendingOrder(int orderType, const QString& symbol, double lots, double price, double triggerPrice,
                               double sl, double tp, std::optional<int> expiryMinutes);
    // Scripts: a request object or text of the script's own making. A
    // read-only login may still ask for data, but no trade request passes.
    Outcome scriptRequest(const QJsonObject& request);
    Outcome scriptText(const QString& text);
    Outcome closePosition(qint64 ticket);
    Outcome deletePendingOrder(qint64 ticket);
    Outcome closeBy(qint64 ticket, qint64 byTicket);
    // Close all (CloseAllMode), sent as text that carries the login itself.
    Outcome closeAll(int closeAllMode);
    // Account data: after a login (is_last 1) or after a close (refresh).
    Outcome requestAccountData();
    Outcome refreshAccountData();

    // Both sides are open for a symbol no response has refused.
    SymbolTradePermissions permissions(const QString& symbol) const;
    // A new login starts with every side open.
    void clearPermissions();

public slots:
    void onTradeResponse(const QJsonObject& reply);

signals:
    // Every trade response with a numeric status, read once.
    void tradeResponse(TradeResponse response);
    // A response named the account, its group or its login disabled.
    void accountDisabled(TradeResponse response);
    // A response changed which sides of a symbol may be traded.
    void permissionsChanged(QString symbol, SymbolTradePermissions permissions);
    // A one-click order was not sent: the panel that asked has no place to
    // say why, so the window's status bar does.
    void oneClickRefused(QString reason);

private:
    Outcome send(const QJsonObject& request);
    Outcome refusal() const;
    Outcome scriptRefusal(const QJsonObject& request, bool readable) const;
    void updatePermissions(const TradeResponse& response);
    void setPermissions(const QString& symbol, SymbolTradePermissions permissions);

    TradeClient* client;
    SessionState* session;
    QHash<QString, SymbolTradePermissions> tradePermissions;
};
