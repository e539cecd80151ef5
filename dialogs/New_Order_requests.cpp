// The order ticket's requests, sent through the trade commands, and its
// answer to them.
#include "New_Order.h"
#include "ui_New_Order.h"

#include "ChartWindowRegistry.h"
#include "Logger.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "SymbolDataStorage.h"
#include "TerminalContext.h"
#include "TradeCommands.h"

#include <QCoreApplication>
#include <QDateTime>
#include <limits>

namespace {

constexpr int PendingExecution = 1;
constexpr int SpecifiedExpiry = 2;

QString refusalOf(const TradeCommands::Outcome& outcome)
{
    return outcome.sent ? QString() : outcome.reason;
}

// The trade commands' refusals are words of the journal's: shown in the
// language chosen now, like the journal shows them.
QString shownRefusal(const QString& reason)
{
    return QCoreApplication::translate(LogText::Context, reason.toUtf8().constData());
}

QString lotsText(qint64 units)
{
    return QString::number(double(units) / Protocol::LotUnits, 'g', 6);
}

} // namespace

void New_Order::on_sellButton_clicked()
{
    sendMarketOrder(Protocol::OrderType::Sell);
}

void New_Order::on_buyButton_clicked()
{
    sendMarketOrder(Protocol::OrderType::Buy);
}

void New_Order::on_placeButton_clicked()
{
    if (m_requestSent) {
        // The OK of an answered request ends the ticket.
        if (m_answered)
            accept();
        return;
    }
    // The ticket said so when it opened; nothing can be sent.
    if (m_requestType == ModifyPosition)
        return;
    // Checked again at the click: the account may have lost the record
    // without a word to the ticket (a session that ended).
    if (!recordListed()) {
        showRecordGone();
        return;
    }
    if (m_requestType == CloseBy && (oppositesChanged() || ui->cmbOppositePositions->count() == 0)) {
        onRecordsChanged(); // the opposites as the account has them now
        return;
    }
    if (m_requestType == ClosePosition || m_requestType == CloseBy)
        sendClose();
    else if (ui->orederTypeComboBox->currentIndex() == PendingExecution)
        sendPendingOrder();
    else
        resetForm();
}

// A market order goes at the quote the ticket shows: the ask for a buy, the
// bid for a sell.
void New_Order::sendMarketOrder(int orderType)
{
    const QString symbol = ui->symbolComboBox->currentText();
    if (symbol.isEmpty()) {
        showNotice([this] { return tr("Choose a symbol first."); });
        return;
    }
    // The volume goes out as typed or not at all.
    if (refuseVolume())
        return;
    const double lots = ui->volumeSpinBox->value();
    const qint64 units = TradeCommands::lotUnits(lots);
    const TickData tick = m_context->symbolStore()->tick(symbol);
    if (tick.symbol.isEmpty()) {
        showNotice([this, symbol] { return tr("No price available for %1.").arg(symbol); });
        return;
    }
    const bool sell = orderType == Protocol::OrderType::Sell;
    const double price = sell ? tick.bid : tick.ask;
    const double sl = ui->stopLossSpinBox->value();
    const double tp = ui->takeprofitSpinBox->value();

    ui->sellButton->hide();
    ui->buyButton->hide();
    ui->placeButton->hide();
    Logger::instance()->log(sell ? QStringLiteral("Sell Order") : QStringLiteral("Buy Order"),
                            LogText(sell ? QT_TRANSLATE_NOOP("Journal", "Sell Order: Symbol: %1, Volume: %2")
                                         : QT_TRANSLATE_NOOP("Journal", "Buy Order: Symbol: %1, Volume: %2"),
                                    {symbol, lotsText(units)}));
    send({NewOrder, symbol, 0}, [&] {
        return refusalOf(m_context->tradeCommands()->ticketMarketOrder(orderType, symbol, lots, price, sl, tp));
    });
}

// The volume as typed breaks the symbol's limits: the ticket says which,
// in whatever language is chosen while it shows.
bool New_Order::refuseVolume()
{
    if (ui->volumeSpinBox->refusal().isEmpty())
        return false;
    const VolumeLimits limits = ui->volumeSpinBox->limits();
    const double lots = ui->volumeSpinBox->value();
    showNotice([limits, lots] { return limits.refusal(lots); });
    return true;
}

// Minutes until the chosen expiry, when one is chosen. An expiry less than
// a minute ahead is refused: the server would get an order that expires
// "some time from now" without the time.
std::optional<int> New_Order::expiryMinutes(bool* refused)
{
    *refused = false;
    if (!ui->expDateTimeEdit->isEnabled() || ui->expTypeBox->currentIndex() != SpecifiedExpiry)
        return std::nullopt;
    const qint64 minutes = QDateTime::currentDateTime().secsTo(ui->expDateTimeEdit->dateTime()) / 60;
    if (minutes < 1) {
        *refused = true;
        return std::nullopt;
    }
    return int(qMin<qint64>(minutes, std::numeric_limits<int>::max()));
}

void New_Order::sendPendingOrder()
{
    ProtocolRequests::PendingOrderForm form;
    form.symbol = ui->symbolComboBox->currentText();
    if (form.symbol.isEmpty()) {
        showNotice([this] { return tr("Choose a symbol first."); });
        return;
    }
    // A new order's volume goes out as typed or not at all; a modified or
    // deleted order keeps the volume it has.
    if (m_requestType == NewOrder && refuseVolume())
        return;
    form.volume = TradeCommands::lotUnits(ui->volumeSpinBox->value());
    bool refused = false;
    form.expiryMinutes = expiryMinutes(&refused);
    if (refused) {
        showNotice([this] { return tr("The expiration must lie at least one minute ahead."); });
        return;
    }
    form.tradeType = m_requestType;
    form.orderId = m_ticket;
    form.orderType = ui->pendingOrderTypeBox->currentIndex() + Protocol::OrderType::BuyLimit;
    form.price = ui->priceSpinBox->value();
    if (ui->stopLimitPriceSpinBox->isEnabled())
        form.stopLimitPrice = ui->stopLimitPriceSpinBox->value();
    form.sl = ui->stopLossSpinBox->value();
    form.tp = ui->takeprofitSpinBox->value();
    form.expiryKind = ui->expTypeBox->currentIndex();
    if (form.expiryKind < 0) {
        // The server did not say how the order expires: a deletion does not
        // depend on it, a modification must not guess it.
        if (m_requestType != DeleteOrder) {
            showNotice([this] { return tr("Choose how the order expires."); });
            return;
        }
        form.expiryKind = 0;
    }

    ui->sellButton->hide();
    ui->buyButton->hide();
    ui->placeButton->hide();
    send({m_requestType, form.symbol, m_ticket},
         [&] { return refusalOf(m_context->tradeCommands()->ticketPendingOrder(form)); });
}

void New_Order::sendClose()
{
    ui->sellButton->hide();
    ui->buyButton->hide();
    ui->placeButton->hide();
    const SentRequest sent{m_requestType, ui->symbolComboBox->currentText(), m_ticket};
    if (m_requestType == ClosePosition) {
        send(sent, [&] { return refusalOf(m_context->tradeCommands()->closePosition(m_ticket)); });
        return;
    }
    const qint64 byTicket = ui->cmbOppositePositions->currentText().toLongLong();
    send(sent, [&] { return refusalOf(m_context->tradeCommands()->closeBy(m_ticket, byTicket)); });
}

// `command` hands the request to the trade commands and answers the reason
// it was refused, or nothing when it went out.
void New_Order::send(const SentRequest& sent, const std::function<QString()>& command)
{
    if (sent.type != NewOrder)
        Logger::instance()->log(
            QStringLiteral("Order Request"),
            LogText(QT_TRANSLATE_NOOP("Journal", "Pending/Modify Order Request: Symbol: %1"), {sent.symbol}));
    m_sent = sent;
    m_requestSent = true;
    m_answered = false;
    showNotice([this] { return tr("Please wait while request sending..."); });
    ui->rateLabel->hide();
    const QString refusal = command();
    if (refusal.isEmpty()) {
        m_answerTimer->start(m_answerTimeout);
        return;
    }
    // Nothing went out: say why and let the user try again. The reason is
    // the session's state at the click; the next login ends it.
    m_requestSent = false;
    m_sent = SentRequest();
    showNotice([refusal] { return shownRefusal(refusal); });
    m_sessionRefusalShown = true;
    ui->rateLabel->show();
    restoreActionButtons();
}

void New_Order::restoreActionButtons()
{
    if (m_requestType == NewOrder) {
        showButtons();
        return;
    }
    setActionCaption(m_modeCaption);
    ui->placeButton->show();
}

// ---- answers ----

// The ticket waits for the answer to its own request: an answer to a
// request of another kind, symbol or ticket (a one-click trade, a script,
// the trade table) is not the ticket's and leaves it waiting. Keys the
// server leaves out do not count against an answer.
bool New_Order::isOwnAnswer(const TradeResponse& response) const
{
    if (response.type >= 0 && response.type != m_sent.type)
        return false;
    if (!response.symbol.isEmpty() && !m_sent.symbol.isEmpty() && response.symbol != m_sent.symbol)
        return false;
    if (m_sent.type != NewOrder && response.json.contains(Protocol::Key::OrderId) && response.ticket != m_sent.ticket)
        return false;
    return true;
}

void New_Order::markChart(const TradeResponse& response)
{
    const QJsonObject& reply = response.json;
    if (!reply.contains(Protocol::Key::OrderType) || !reply.contains(Protocol::Key::Price))
        return;
    const QString symbol = reply.contains(Protocol::Key::Symbol) ? response.symbol : ui->symbolComboBox->currentText();
    const bool buy = response.orderType == Protocol::OrderType::Buy;
    m_context->chartWindows()->markTrade(symbol, buy, reply.value(Protocol::Key::Price).toDouble());
}

// Closing changes the balance and the positions: the account data is asked
// for afresh.
bool New_Order::refreshesAccount(const TradeResponse& response) const
{
    namespace T = Protocol::TradeType;
    return response.type == T::ClosePosition || response.type == 6 || response.type == T::CloseAll
           || response.type == T::CloseBy;
}

void New_Order::onTradeResponse(const TradeResponse& response)
{
    if (!m_requestSent || m_answered || !isOwnAnswer(response))
        return;
    m_answered = true;
    m_answerTimer->stop();
    // The response's own verdict and text: the status bar says the same.
    const bool success = response.isSuccess();
    if (success) {
        markChart(response);
        ui->buyButton->hide();
        ui->sellButton->hide();
    }
    // The response's own text follows a language switch too.
    showNotice([response] { return response.text(); });
    setActionCaption([this] { return tr("OK"); });
    ui->placeButton->setEnabled(true);
    ui->placeButton->show();
    if (success && refreshesAccount(response))
        m_context->tradeCommands()->refreshAccountData();
}

// The server disabled the account while the ticket waited: that is its answer.
void New_Order::onAccountDisabled(const TradeResponse& response)
{
    if (!m_requestSent || m_answered)
        return;
    m_answered = true;
    m_answerTimer->stop();
    showNotice(response.message);
    setActionCaption([this] { return tr("OK"); });
    ui->placeButton->setEnabled(true);
    ui->placeButton->show();
}

// ---- leaving the request state ----

// No answer can be told any more: the link that would carry it is gone, or
// the server kept silent too long. The request may or may not have been
// carried out, so the ticket says so and gives the buttons back.
void New_Order::endWaitUnknown(const Text& why)
{
    if (!m_requestSent || m_answered)
        return;
    returnToIdle();
    showNotice([this, why] {
        return why() + QLatin1Char(' ')
               + tr("The result of the request is unknown: check the trade table before sending it again.");
    });
    restoreActionButtons();
    // The record went meanwhile: the request may well have been carried out.
    if (!recordListed())
        showRecordGone();
}

void New_Order::onConnectionLost()
{
    // No quote comes until the connection is back: the tick chart's lines
    // do not join across the outage.
    m_ticks.breakLines();
    endWaitUnknown([this] { return tr("The connection to the trade server was lost before it answered."); });
}

void New_Order::onAnswerTimeout()
{
    const int seconds = qMax(1, m_answerTimeout / 1000);
    endWaitUnknown([this, seconds] { return tr("The trade server did not answer within %1 seconds.").arg(seconds); });
}

void New_Order::setAnswerTimeout(int ms)
{
    m_answerTimeout = ms;
}

void New_Order::returnToIdle()
{
    m_answerTimer->stop();
    m_requestSent = false;
    m_answered = false;
    m_sent = SentRequest();
    m_notice = nullptr;
    m_sessionRefusalShown = false;
    ui->responseLabel->clear();
    ui->responseLabel->hide();
    ui->rateLabel->show();
}

void New_Order::done(int result)
{
    returnToIdle();
    restoreActionButtons();
    QDialog::done(result);
}
