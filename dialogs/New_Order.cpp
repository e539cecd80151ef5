// The order ticket's form: construction, the request modes, symbol
// selection and live prices. Requests and answers are in
// New_Order_requests.cpp, the tick chart in New_Order_chart.cpp.
#include "New_Order.h"
#include "ui_New_Order.h"

#include "SessionState.h"
#include "PositionDataStore.h"
#include "PriceDigits.h"
#include "SymbolDataStorage.h"
#include "TerminalContext.h"
#include "TradeClient.h"
#include "TradeCommands.h"
#include "VolumeSpinBox.h"
#include "VolumeStep.h"

#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <cmath>

namespace {

constexpr double NewOrderLots = 0.1;
// Volume limits of a close ticket whose symbol has not ticked yet.
constexpr double DefaultMaxLots = 1000.0;
constexpr double DefaultMinLots = 0.01;
constexpr double DefaultStepLots = 0.01;

constexpr int InstantExecution = 0;
constexpr int PendingExecution = 1;
constexpr int FirstStopLimitType = 4; // index of "Buy Stop Limit"
constexpr int SpecifiedExpiry = 2;    // index of "Specified"

QString price(double value, int digits)
{
    return QString::number(value, 'f', PriceDigits::clamped(digits));
}

} // namespace

New_Order::New_Order(TerminalContext* context, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_New_Order)
    , m_context(context)
    , m_answerTimer(new QTimer(this))
{
    ui->setupUi(this);
    m_modeCaption = [this] { return tr("Place"); };
    resetForm();
    initTickChart();
    m_answerTimer->setSingleShot(true);
    connect(m_answerTimer, &QTimer::timeout, this, &New_Order::onAnswerTimeout);
    connect(context->tradeClient(), &TradeClient::websocketDisconnected, this, &New_Order::onConnectionLost);

    connect(context->symbolStore(), &SymbolDataStorage::ticksUpdated, this, &New_Order::onTicksUpdated);
    // The symbols the account offers, not the market watch's choice of them:
    // showing or hiding symbols leaves the ticket alone.
    connect(context->symbolStore(), &SymbolDataStorage::symbolSettingChanged, this, &New_Order::onSymbolListChanged);
    connect(context->tradeCommands(), &TradeCommands::tradeResponse, this, &New_Order::onTradeResponse);
    connect(context->tradeCommands(), &TradeCommands::accountDisabled, this, &New_Order::onAccountDisabled);
    connect(context->session(), &SessionState::loggedIn, this, &New_Order::onLoggedIn);
    connect(context->positionStore(), &PositionDataStore::openPositionChanged, this, &New_Order::onRecordsChanged);
    setSymbols(context->symbolStore()->symbols());
    onLoggedIn();
}

New_Order::~New_Order()
{
    delete ui;
}

int New_Order::decimalsForStep(double step)
{
    return VolumeStep::decimalsForStep(step);
}

void New_Order::setSymbols(const QStringList& symbols)
{
    if (symbols == m_symbols)
        return;
    m_symbols = symbols;
    const QString selected = ui->symbolComboBox->currentText();
    {
        // One selection change at the end, not one per item.
        const QSignalBlocker blocker(ui->symbolComboBox);
        ui->symbolComboBox->clear();
        ui->symbolComboBox->addItems(symbols);
        // A ticket being filled in keeps its symbol while the account still offers it.
        const int kept = ui->symbolComboBox->findText(selected);
        if (kept >= 0)
            ui->symbolComboBox->setCurrentIndex(kept);
    }
    if (ui->symbolComboBox->currentText() != selected || m_limitsSymbol != selected)
        applySymbol(ui->symbolComboBox->currentText());
}

void New_Order::onSymbolListChanged()
{
    setSymbols(m_context->symbolStore()->symbols());
}

void New_Order::setAccountInfo(const QString& serverName, const QString& clientName)
{
    m_serverName = serverName;
    m_clientName = clientName;
    ui->serverNameLabel->setText(serverName);
    ui->clientNameLabel->setText(clientName);
}

void New_Order::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// The form's texts come back in the new language; those set in code are
// set again on top of them, as they stood.
void New_Order::retranslate()
{
    ui->retranslateUi(this);
    if (!m_serverName.isEmpty() || !m_clientName.isEmpty())
        setAccountInfo(m_serverName, m_clientName);
    showChartTitle(ui->symbolComboBox->currentText());
    showQuoteTexts();
    if (m_actionCaption)
        setActionCaption(m_actionCaption);
    if (m_title)
        setTitle(m_title);
    if (m_notice)
        ui->responseLabel->setText(m_notice());
}

void New_Order::onLoggedIn()
{
    const SessionState* session = m_context->session();
    if (!session->isLoggedIn())
        return;
    setAccountInfo(session->serverName(), session->accountName());
    // A refusal for want of a session (or of a trading login) speaks of the
    // session that has just been replaced: the ticket is ready again.
    if (m_sessionRefusalShown && !m_requestSent)
        returnToIdle();
}

void New_Order::setCurrentSymbol(QString symbol)
{
    if (ui->symbolComboBox->currentText() == symbol)
        return;
    const int index = ui->symbolComboBox->findText(symbol);
    if (index >= 0)
        ui->symbolComboBox->setCurrentIndex(index);
}

void New_Order::resetForm()
{
    ui->orederTypeComboBox->setCurrentIndex(InstantExecution);
    setExecutionMode(InstantExecution);
    ui->responseLabel->hide();
    ui->expDateTimeEdit->setEnabled(false);
    ui->stopLimitPriceSpinBox->setEnabled(false);
    ui->expDateTimeEdit->setDisplayFormat(QStringLiteral("dd.MM.yy hh:mm"));
    ui->sellButton->setStyleSheet(QStringLiteral("background-color: red; color: white; font-size: 7pt;"));
    ui->buyButton->setStyleSheet(QStringLiteral("background-color: blue; color: white; font-size: 7pt;"));
    ui->rateLabel->show();
}

void New_Order::setPendingWidgetsVisible(bool visible)
{
    for (QWidget* widget :
         {static_cast<QWidget*>(ui->orderTypeLabel), static_cast<QWidget*>(ui->pendingOrderTypeBox),
          static_cast<QWidget*>(ui->priceLabel), static_cast<QWidget*>(ui->priceSpinBox),
          static_cast<QWidget*>(ui->stopLimitPriceLabel), static_cast<QWidget*>(ui->stopLimitPriceSpinBox),
          static_cast<QWidget*>(ui->expLabel), static_cast<QWidget*>(ui->expTypeBox),
          static_cast<QWidget*>(ui->expDateLabel), static_cast<QWidget*>(ui->expDateTimeEdit)})
        widget->setVisible(visible);
}

// Instant execution sends with Buy and Sell; a pending order with Place.
void New_Order::setExecutionMode(int index)
{
    if (index != InstantExecution && index != PendingExecution)
        return;
    const bool pending = index == PendingExecution;
    setPendingWidgetsVisible(pending);
    ui->sellButton->setVisible(!pending);
    ui->buyButton->setVisible(!pending);
    ui->placeButton->setVisible(pending);
}

void New_Order::on_orederTypeComboBox_currentIndexChanged(int index)
{
    setExecutionMode(index);
}

void New_Order::showButtons()
{
    const bool pending = ui->orederTypeComboBox->currentIndex() == PendingExecution;
    ui->sellButton->setVisible(!pending);
    ui->buyButton->setVisible(!pending);
    if (pending)
        setActionCaption([this] { return tr("Place"); });
    ui->placeButton->setVisible(pending);
}

void New_Order::applyStopLimitState()
{
    ui->stopLimitPriceSpinBox->setEnabled(ui->pendingOrderTypeBox->currentIndex() >= FirstStopLimitType);
}

void New_Order::on_pendingOrderTypeBox_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    applyStopLimitState();
}

void New_Order::on_expTypeBox_currentIndexChanged(int index)
{
    // The form's item order, not its text, which a translation changes:
    // 0 good till cancelled, 1 today, 2 until the chosen date and time.
    ui->expDateTimeEdit->setEnabled(index == 2);
    if (index == 1) {
        ui->expDateTimeEdit->setDisplayFormat(QStringLiteral("dd.MM.yy"));
        ui->expDateTimeEdit->setDateTime(QDateTime::currentDateTime());
    } else {
        ui->expDateTimeEdit->setDisplayFormat(QStringLiteral("dd.MM.yy hh:mm"));
    }
}

void New_Order::setActionCaption(const Text& caption)
{
    if (!caption)
        return;
    m_actionCaption = caption;
    ui->placeButton->setText(caption());
}

// The Place caption of the mode, which the button shows again after an OK.
void New_Order::setModeCaption(const Text& caption)
{
    m_modeCaption = caption;
    setActionCaption(caption);
}

void New_Order::setTitle(const Text& title)
{
    m_title = title;
    setWindowTitle(title());
}

// A text of the ticket's own in the response label.
void New_Order::showNotice(const Text& text)
{
    m_notice = text;
    m_sessionRefusalShown = false;
    ui->responseLabel->setText(text());
    ui->responseLabel->show();
}

void New_Order::showNotice(const QString& text)
{
    showNotice([text] { return text; });
}

void New_Order::showChartTitle(const QString& symbol)
{
    if (!symbol.isEmpty())
        ui->chartTitleLabel->setText(tr("Tick Chart: ") + symbol);
}

// ---- symbol selection and live prices ----

void New_Order::on_symbolComboBox_currentIndexChanged(int index)
{
    applySymbol(ui->symbolComboBox->itemText(index));
}

void New_Order::applySymbol(const QString& symbol)
{
    if (symbol.isEmpty())
        return;
    // The title names the symbol the chart shows, however it was chosen.
    showChartTitle(symbol);
    ui->chartTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_chartDirty = true;
    const TickData tick = m_context->symbolStore()->tick(symbol);
    if (tick.symbol.isEmpty()) {
        // Nothing of another symbol's quote stays on offer until this one's comes.
        clearQuote();
        m_limitsSymbol.clear();
        ui->volumeSpinBox->setLimits(VolumeLimits());
        return;
    }
    showQuote(tick);
    applyVolumeLimits(tick);
    for (QDoubleSpinBox* box :
         {ui->takeprofitSpinBox, ui->stopLossSpinBox, ui->priceSpinBox, ui->stopLimitPriceSpinBox}) {
        const int digits = PriceDigits::clamped(tick.digits);
        box->setDecimals(digits);
        box->setSingleStep(std::pow(0.1, digits));
    }
    if (m_requestType == NewOrder)
        refillPrices(tick);
    ui->expDateTimeEdit->setDateTime(QDateTime::currentDateTime());
}

// A new order's prices start at the symbol's quote: the ask for the buy
// kinds, the bid for the sell kinds.
void New_Order::refillPrices(const TickData& tick)
{
    const bool buyKind = ui->pendingOrderTypeBox->currentIndex() % 2 == 0;
    const double quoted = buyKind ? tick.ask : tick.bid;
    ui->priceSpinBox->setValue(quoted);
    ui->stopLimitPriceSpinBox->setValue(quoted);
}

void New_Order::clearQuote()
{
    ui->rateLabel->clear();
    m_bidText.clear();
    m_askText.clear();
    showQuoteTexts();
}

void New_Order::showQuoteTexts()
{
    if (m_bidText.isEmpty()) {
        ui->sellButton->setText(tr("Sell"));
        ui->buyButton->setText(tr("Buy"));
        return;
    }
    ui->sellButton->setText(tr("Sell: %1").arg(m_bidText));
    ui->buyButton->setText(tr("Buy: %1").arg(m_askText));
}

void New_Order::showQuote(const TickData& tick)
{
    const QString bid = price(tick.bid, tick.digits);
    const QString ask = price(tick.ask, tick.digits);
    ui->rateLabel->setText(bid + QLatin1Char('/') + ask);
    m_bidText = bid;
    m_askText = ask;
    showQuoteTexts();
}

// The box shows the symbol's limits and checks against them at sending. A
// quote without limits (the server leaves them out, or sends 0) keeps the
// limits known for its symbol; another symbol's limits never apply.
void New_Order::applyVolumeLimits(const TickData& tick)
{
    VolumeLimits limits = tick.symbol == m_limitsSymbol ? ui->volumeSpinBox->limits() : VolumeLimits();
    limits.merge(VolumeLimits(tick.minVolume, tick.maxVolume, tick.stepVolume));
    m_limitsSymbol = tick.symbol;
    ui->volumeSpinBox->setLimits(limits);
}

// The tick chart records every tick from the ticket's start, hidden or not:
// a chart that recorded only while shown opened nearly empty and drew
// straight lines over what it missed. A hidden ticket leaves its fields
// alone; showing it catches them up from the store. The shown symbol is read
// once per batch: a batch holds a tick of every symbol that moved, and only
// the shown one's reaches the fields.
void New_Order::onTicksUpdated(const QList<TickData>& ticks)
{
    const QString shown = ui->symbolComboBox->currentText();
    const bool fieldsShown = isVisible();
    for (const TickData& tick : ticks) {
        if (fieldsShown)
            takeTick(tick, shown);
        else
            recordTick(tick, shown);
    }
}

void New_Order::recordTick(const TickData& tick, const QString& shown)
{
    m_ticks.append(tick);
    m_chartDirty = m_chartDirty || (!tick.symbol.isEmpty() && tick.symbol == shown);
}

void New_Order::onPriceChanged(TickData tick)
{
    takeTick(tick, ui->symbolComboBox->currentText());
}

void New_Order::takeTick(const TickData& tick, const QString& shown)
{
    const bool isShown = !tick.symbol.isEmpty() && tick.symbol == shown;
    if (isShown)
        showShownQuote(tick);
    recordTick(tick, shown);
}

void New_Order::showShownQuote(const TickData& tick)
{
    showQuote(tick);
    // The symbol was chosen before its first quote: its limits come now.
    if (m_limitsSymbol != tick.symbol && m_requestType == NewOrder)
        applySymbol(tick.symbol);
}

// The quotes that came while the ticket was hidden: every symbol's latest
// joins its tick chart, and the selected symbol's shows.
void New_Order::catchUpWithQuotes()
{
    const SymbolDataStorage* store = m_context->symbolStore();
    const QString selected = ui->symbolComboBox->currentText();
    for (const QString& symbol : store->symbols()) {
        const TickData tick = store->tick(symbol);
        if (!tick.symbol.isEmpty() && TickSeries::timeOf(tick) > m_ticks.lastTime(symbol))
            takeTick(tick, selected);
    }
    const TickData current = store->tick(selected);
    if (!current.symbol.isEmpty())
        showQuote(current);
}

// ---- request modes ----

void New_Order::setRequestType(int type, qint64 ticket)
{
    returnToIdle();
    m_requestType = type;
    m_ticket = ticket;
    m_recordGone = false;
    onLoggedIn();
    ui->lbl_positions->hide();
    ui->cmbOppositePositions->hide();
    ui->placeButton->setEnabled(true);

    switch (type) {
    case NewOrder:
        configureNewOrder();
        break;
    case ModifyOrder:
    case DeleteOrder:
        configurePendingOrder(type == ModifyOrder);
        break;
    case ModifyPosition:
    case ClosePosition:
    case CloseBy:
        configurePosition(type);
        break;
    default:
        break;
    }
}

void New_Order::configureNewOrder()
{
    ui->orederTypeComboBox->setCurrentIndex(InstantExecution);
    setExecutionMode(InstantExecution);
    ui->orederTypeComboBox->setEnabled(true);
    ui->symbolComboBox->setEnabled(true);
    ui->pendingOrderTypeBox->setEnabled(true);
    // An order ticket may have left the expiry without a kind, or fixed.
    if (ui->expTypeBox->currentIndex() < 0)
        ui->expTypeBox->setCurrentIndex(0);
    ui->expTypeBox->setEnabled(true);
    // A modify ticket may have left the stop-limit box enabled for any type.
    applyStopLimitState();
    applySymbol(ui->symbolComboBox->currentText());
    ui->volumeSpinBox->setEnabled(true);
    ui->volumeSpinBox->setValue(NewOrderLots);
    ui->priceSpinBox->setEnabled(true);
    ui->stopLossSpinBox->setEnabled(true);
    ui->stopLossSpinBox->setValue(0);
    ui->takeprofitSpinBox->setEnabled(true);
    ui->takeprofitSpinBox->setValue(0);
    ui->priceSpinBox->hide();
    ui->priceLabel->hide();
    setModeCaption([this] { return tr("Place"); });
    setTitle([this] { return tr("New Order"); });
}

// The record's volume as it is: the box takes any volume and never rounds
// it to a limit.
void New_Order::holdVolume(double lots)
{
    ui->volumeSpinBox->setValue(lots);
}

void New_Order::configurePendingOrder(bool editable)
{
    bool found = false;
    const PendingOrder order = m_context->positionStore()->pendingOrder(m_ticket, &found);
    if (found)
        setCurrentSymbol(order.symbol);
    ui->orederTypeComboBox->setCurrentIndex(PendingExecution);
    setExecutionMode(PendingExecution);
    ui->orederTypeComboBox->setEnabled(false);
    ui->symbolComboBox->setEnabled(false);
    ui->pendingOrderTypeBox->setCurrentIndex(qBound(0, order.type - 2, ui->pendingOrderTypeBox->count() - 1));
    ui->pendingOrderTypeBox->setEnabled(false);
    holdVolume(order.volume);
    ui->volumeSpinBox->setEnabled(false);
    ui->priceSpinBox->setValue(order.price);
    ui->priceSpinBox->setEnabled(editable);
    // A modification always carries the trigger price; a deletion never does.
    ui->stopLimitPriceSpinBox->setValue(order.triggerPrice);
    ui->stopLimitPriceSpinBox->setEnabled(editable);
    ui->stopLossSpinBox->setValue(order.sl);
    ui->stopLossSpinBox->setEnabled(editable);
    ui->takeprofitSpinBox->setValue(order.tp);
    ui->takeprofitSpinBox->setEnabled(editable);
    showOrderExpiry(order.expiryKind, editable);
    ui->sellButton->hide();
    ui->buyButton->hide();
    const qint64 ticket = m_ticket;
    if (editable)
        setModeCaption([this, ticket] { return tr("Modify Order #%1").arg(ticket); });
    else
        setModeCaption([this, ticket] { return tr("Delete Order #%1").arg(ticket); });
    ui->placeButton->show();
    setTitle([this] { return tr("Order"); });
    if (!found)
        showRecordGone();
}

// The order's own expiry kind; an order whose server names none waits
// until cancelled. No expiry date comes with an order: the date shown
// starts from now, never from the ticket shown before.
void New_Order::showOrderExpiry(int kind, bool editable)
{
    const int shown = kind < 0 ? 0 : kind;
    ui->expTypeBox->setCurrentIndex(shown);
    ui->expDateTimeEdit->setDateTime(QDateTime::currentDateTime());
    ui->expTypeBox->setEnabled(editable);
    ui->expDateTimeEdit->setEnabled(editable && shown == SpecifiedExpiry);
}

void New_Order::configurePosition(int type)
{
    bool found = false;
    const Position position = m_context->positionStore()->openPosition(m_ticket, &found);
    if (found)
        setCurrentSymbol(position.symbol);
    ui->orederTypeComboBox->setCurrentIndex(InstantExecution);
    setExecutionMode(InstantExecution);
    ui->orederTypeComboBox->setEnabled(false);
    ui->symbolComboBox->setEnabled(false);
    if (type != ModifyPosition)
        applyCloseVolumeLimits(position.symbol);
    holdVolume(position.volume);
    ui->volumeSpinBox->setEnabled(false);
    ui->priceSpinBox->setValue(position.price);
    ui->priceLabel->show();
    ui->priceSpinBox->show();
    ui->priceSpinBox->setEnabled(false);
    ui->stopLossSpinBox->setValue(position.sl);
    ui->takeprofitSpinBox->setValue(position.tp);
    // No type of the trade server's requests changes an open position's
    // stops: the fields only show them, greyed, and the ticket says so
    // before anyone types a value that would go nowhere.
    ui->stopLossSpinBox->setEnabled(false);
    ui->takeprofitSpinBox->setEnabled(false);
    ui->sellButton->hide();
    ui->buyButton->hide();
    ui->placeButton->show();

    const qint64 ticket = m_ticket;
    if (type == ModifyPosition) {
        setModeCaption([this, ticket] { return tr("Modify Position #%1").arg(ticket); });
        setTitle([this] { return tr("Position"); });
        ui->placeButton->setEnabled(false);
        showNotice([this] {
            return tr("The trade server does not offer changing an open position's stop loss or take profit.");
        });
    } else if (type == ClosePosition) {
        setModeCaption([this, ticket] { return tr("Close Position #%1").arg(ticket); });
        setTitle([this] { return tr("Position"); });
    } else {
        loadOppositePositions(found ? position.symbol : QString());
        setModeCaption([this, ticket] { return tr("Close Position By Hedge #%1").arg(ticket); });
        setTitle([this] { return tr("Close By Hedge"); });
    }
    if (!found)
        showRecordGone();
}

void New_Order::applyCloseVolumeLimits(const QString& symbol)
{
    const TickData tick = m_context->symbolStore()->tick(symbol);
    if (tick.symbol.isEmpty() || tick.maxVolume <= 0) {
        m_limitsSymbol.clear();
        ui->volumeSpinBox->setLimits(VolumeLimits(DefaultMinLots, DefaultMaxLots, DefaultStepLots));
        return;
    }
    applyVolumeLimits(tick);
}

void New_Order::loadOppositePositions(const QString& symbol)
{
    ui->lbl_positions->show();
    ui->cmbOppositePositions->show();
    ui->cmbOppositePositions->clear();
    for (const Position& opposite : m_context->positionStore()->closeByCandidates(m_ticket))
        ui->cmbOppositePositions->addItem(QString::number(opposite.ticket));
    const bool any = ui->cmbOppositePositions->count() > 0;
    ui->placeButton->setEnabled(any);
    // A dead button says why.
    const qint64 ticket = m_ticket;
    if (!any && !symbol.isEmpty())
        showNotice([this, symbol, ticket] {
            return tr("No opposite %1 position is open: position #%2 has nothing to be closed by.")
                .arg(symbol)
                .arg(ticket);
        });
}

bool New_Order::oppositesChanged() const
{
    const QList<Position> candidates = m_context->positionStore()->closeByCandidates(m_ticket);
    if (candidates.size() != ui->cmbOppositePositions->count())
        return true;
    for (int i = 0; i < candidates.size(); ++i) {
        if (ui->cmbOppositePositions->itemText(i) != QString::number(candidates.at(i).ticket))
            return true;
    }
    return false;
}

bool New_Order::recordListed() const
{
    const PositionDataStore* store = m_context->positionStore();
    bool found = false;
    switch (m_requestType) {
    case ModifyOrder:
    case DeleteOrder:
        store->pendingOrder(m_ticket, &found);
        return found;
    case ModifyPosition:
    case ClosePosition:
    case CloseBy:
        store->openPosition(m_ticket, &found);
        return found;
    default:
        return true;
    }
}

void New_Order::showRecordGone()
{
    m_recordGone = true;
    ui->placeButton->setEnabled(false);
    const qint64 ticket = m_ticket;
    if (m_requestType == ModifyOrder || m_requestType == DeleteOrder)
        showNotice([this, ticket] { return tr("Order #%1 is no longer pending.").arg(ticket); });
    else
        showNotice([this, ticket] { return tr("Position #%1 is no longer open.").arg(ticket); });
}

// The account's positions or orders changed while the ticket is open: a
// ticket whose position or order went says so at once and can send nothing
// for it. One whose record is listed again (a reconnection refilled the
// lists), or whose opposite positions changed, is set up again from the
// account. A request on its way keeps what the ticket shows: its answer tells.
void New_Order::onRecordsChanged()
{
    if (m_requestType == NewOrder || m_requestSent)
        return;
    if (!recordListed()) {
        if (!m_recordGone)
            showRecordGone();
        return;
    }
    if (!m_recordGone && !(m_requestType == CloseBy && oppositesChanged()))
        return;
    const QString opposite = ui->cmbOppositePositions->currentText();
    setRequestType(m_requestType, m_ticket);
    const int kept = ui->cmbOppositePositions->findText(opposite);
    if (kept >= 0)
        ui->cmbOppositePositions->setCurrentIndex(kept);
}
