#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// Builders for every request the terminal sends, each with exactly the keys
// its sender puts in. Volumes are whole numbers of 1/10000 lot.
namespace ProtocolRequests {

// req_code 1, written by the worker straight onto a fresh socket; no "login".
QJsonObject login(qint64 account, const QString& password);
// req_code 3; "to" -1 means up to the newest bar.
QJsonObject chartHistory(const QString& symbol, int interval, qint64 from, qint64 to = -1);
// req_code 5; from 0 and to -1 ask for the whole history.
QJsonObject tradeHistory(qint64 from, qint64 to);

// Main window: one-click buy or sell from a chart window.
QJsonObject oneClickOrder(int orderType, const QString& symbol, qint64 volume);
// Close a position (type 4) or delete a pending order (type 3) by ticket.
QJsonObject closePosition(qint64 ticket);
QJsonObject deletePendingOrder(qint64 ticket);
// Main window after a login: account data with "is_last" 1.
QJsonObject accountData(qint64 login);
// Order ticket after a successful close, close-by or close-all: account data.
QJsonObject accountDataRefresh(qint64 login);
// Close all (type 9). Sent as compact text, so it carries "login" itself.
QJsonObject closeAll(qint64 login, int closeAllMode);
// A script's close-all mode: "profit" and "loss" (any case), else all.
int closeAllModeFromText(const QString& mode);

// Order ticket: market Buy or Sell at the price shown; sl and tp only when set.
QJsonObject ticketMarketOrder(int orderType, const QString& symbol, qint64 volume, double price, double sl, double tp);

// Order ticket: the fields of its pending-order form.
struct PendingOrderForm
{
    int tradeType = 0;  // new (0), modify (1) or delete (3)
    qint64 orderId = 0; // the ticket the ticket window was opened for
    int orderType = 2;  // 2 to 7
    double price = 0.0;
    std::optional<double> stopLimitPrice; // only while the stop-limit field is enabled
    double sl = 0.0;
    double tp = 0.0;
    qint64 volume = 0;
    QString symbol;
    int expiryKind = 0;               // "t_time" 0, 1 or 2
    std::optional<int> expiryMinutes; // only with an expiry at least a minute ahead
};
QJsonObject ticketPendingOrder(const PendingOrderForm& form);
// Order ticket: close-by of two opposite positions (type 10).
QJsonObject closeBy(qint64 ticket, qint64 byTicket);

// Scripts: market order, no price; sl and tp only when set.
QJsonObject scriptMarketOrder(int orderType, const QString& symbol, qint64 volume, double sl, double tp);
// Scripts: pending order; "s_price" for stop-limit kinds, "exp_mins" with an expiry.
QJsonObject scriptPendingOrder(int orderType, const QString& symbol, qint64 volume, double price, double triggerPrice,
                               double sl, double tp, std::optional<int> expiryMinutes);

// The compact wire form of a request.
QString compactText(const QJsonObject& request);

} // namespace ProtocolRequests
