#include "MessageBox.h"
#include "OneClickTradingButtons.h"
#include "ui_OneClickTradingButtons.h"

#include "SessionState.h"
#include "AppConstants.h"
#include "ChartWindowRegistry.h"
#include "Logger.h"
#include "PriceDigits.h"
#include "Protocol.h"
#include "TradeCommands.h"
#include "VolumeStep.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int FlashIntervalMs = 1000;
// Whole seconds without a price after which the panel looks idle (so at least 2 s).
constexpr qint64 QuietSeconds = 1;

const char* const BuyFilled[] = {
    "background-color: rgb(0,74,173);\nborder-color: rgb(0,74,173);\nborder-radius: 5px;\nborder-style: solid;\n"
    "border-width: 2px;\n",
    "color:rgb(255, 255, 255);background: transparent;",
    "color: rgb(255, 255, 255);\nbackground-color: rgb(0,74,173);",
    "color: rgb(255, 255, 255);\nbackground-color: rgb(0,74,173);",
};
const char* const BuyOutlined[] = {
    "background-color: rgb(255,255,255);\nborder-color: rgb(0,74,173);\nborder-radius: 5px;\nborder-style: solid;\n"
    "border-width: 2px;\n",
    "color:rgb(0, 0, 0);background: transparent;",
    "color: rgb(0, 0, 0);\nbackground: transparent;",
    "color: rgb(0, 73, 174);\nbackground: transparent;",
};
const char* const SellFilled[] = {
    "background-color: rgb(255, 50, 50);\nborder-color: rgb(255, 50, 50);\ncolor: rgb(255,255,255);\n"
    "border-radius: 5px;\nborder-style: solid;\nborder-width: 2px;\n",
    "color:rgb(255,255,255);background: transparent;",
    "color: rgb(255,255,255);\nbackground: transparent;",
    "color: rgb(255,255,255);\nbackground: transparent;",
};
const char* const SellOutlined[] = {
    "background-color: rgb(255,255,255);\nborder-color: rgb(255, 50, 50);\nborder-radius: 5px;\nborder-style: solid;\n"
    "border-width: 2px;\n",
    "color:rgb(0, 0, 0);background: transparent;",
    "color: rgb(0, 0, 0);\nbackground: transparent;",
    "color: rgb(0, 0, 0);\nbackground: transparent;",
};
const char* const Greyed[] = {
    "background-color: rgb(200,200,200);\nborder-color: rgb(150,150,150);\nborder-radius: 5px;\nborder-style: solid;\n"
    "border-width: 2px;\n",
    "color:rgb(150, 150, 150);background: transparent;",
    "color: rgb(150, 150, 150);\nbackground: transparent;",
    "color: rgb(150, 150, 150);\nbackground: transparent;",
};

// One side's back label, caption and two price labels, in the order of the style tables.
void styleSide(const QList<QLabel*>& labels, const char* const* styles)
{
    for (int i = 0; i < labels.size(); ++i)
        labels.at(i)->setStyleSheet(QLatin1String(styles[i]));
}

void enableSide(const QList<QLabel*>& labels, bool on)
{
    for (QLabel* label : labels)
        label->setEnabled(on);
}

} // namespace

OneClickTradingButtons::OneClickTradingButtons(QString symbol, QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_OneClickTradingButtons)
    , m_symbol(std::move(symbol))
    , m_flashTimer(new QTimer(this))
    // UTC: only the gap between two readings counts, and a local reading
    // costs a look at the time-zone file on every price.
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    ui->setupUi(this);
    adjustFontSize();
    connect(m_flashTimer, &QTimer::timeout, this, &OneClickTradingButtons::updateButtonStyle);
}

OneClickTradingButtons::~OneClickTradingButtons()
{
    delete ui;
}

int OneClickTradingButtons::decimalsForStep(double step)
{
    return VolumeStep::decimalsForStep(step);
}

void OneClickTradingButtons::setVolume(double lots)
{
    ui->volumeSpinBox->setValue(lots);
}

double OneClickTradingButtons::volume() const
{
    return ui->volumeSpinBox->value();
}

// The limits are shown and checked at the click; the typed volume stays.
void OneClickTradingButtons::setVolumeMinimum(double lots)
{
    VolumeLimits limits = ui->volumeSpinBox->limits();
    limits.merge(VolumeLimits(lots, 0, 0));
    ui->volumeSpinBox->setLimits(limits);
}

void OneClickTradingButtons::setVolumeMaximum(double lots)
{
    VolumeLimits limits = ui->volumeSpinBox->limits();
    limits.merge(VolumeLimits(0, lots, 0));
    ui->volumeSpinBox->setLimits(limits);
}

void OneClickTradingButtons::setVolumeStep(double lots)
{
    VolumeLimits limits = ui->volumeSpinBox->limits();
    limits.merge(VolumeLimits(0, 0, lots));
    ui->volumeSpinBox->setLimits(limits);
}

VolumeLimits OneClickTradingButtons::volumeLimits() const
{
    return ui->volumeSpinBox->limits();
}

void OneClickTradingButtons::setSymbol(const QString& symbol)
{
    if (symbol != m_symbol)
        m_symbol = symbol;
}

void OneClickTradingButtons::setChartWindows(ChartWindowRegistry* charts)
{
    m_charts = charts;
}

void OneClickTradingButtons::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void OneClickTradingButtons::setSession(SessionState* session)
{
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (session) {
        connect(session, &SessionState::loggedIn, this, &OneClickTradingButtons::followSession);
        connect(session, &SessionState::loggedOut, this, &OneClickTradingButtons::followSession);
        connect(session, &SessionState::readOnlyChanged, this, &OneClickTradingButtons::followSession);
    }
    followSession();
}

void OneClickTradingButtons::setTradeCommands(TradeCommands* commands)
{
    m_commands = commands;
}

// A read-only login cannot trade at all: both sides look it.
void OneClickTradingButtons::followSession()
{
    setReadOnly(m_session && m_session->isLoggedIn() && m_session->isReadOnly());
}

void OneClickTradingButtons::setReadOnly(bool on)
{
    m_readOnly = on;
    applyLook();
}

// ---- prices and flash ----

// All but the last character in the leading label, the last digit large beside it.
void OneClickTradingButtons::showPrice(QLabel* leading, QLabel* last, double price, int digits)
{
    const QString text = QString::number(price, 'f', PriceDigits::clamped(digits));
    leading->setText(text.left(text.size() - 1));
    last->setText(text.right(1));
}

void OneClickTradingButtons::setAskPrice(double price, int digits)
{
    m_pendingQuote.reset(); // older than this price
    m_ask = price;
    showPrice(ui->buyPriceLabel1, ui->buyPriceLabel2, price, digits);
    m_lastPriceTime = m_clock();
    // Prices are coming (again): the filled look, until they pause.
    if (!m_filled) {
        setHighlighted(true);
        m_highlighted = true;
    }
    startFlashTimer();
}

void OneClickTradingButtons::setBidPrice(double price, int digits)
{
    m_pendingQuote.reset();
    m_bid = price;
    showPrice(ui->sellPriceLabel1, ui->sellPriceLabel2, price, digits);
    m_lastPriceTime = m_clock();
    if (isVisible() && !m_flashTimer->isActive()) {
        startFlashTimer();
        updateButtonStyle();
    }
}

void OneClickTradingButtons::setQuote(const TickData& tick)
{
    if (isVisible()) {
        applyQuote(tick);
        return;
    }
    // Its labels' texts and layouts would be worked out for nobody; a
    // click still trades at the latest prices.
    m_pendingQuote = tick;
    m_pendingReceived = m_clock();
    m_bid = tick.bid;
    m_ask = tick.ask;
}

void OneClickTradingButtons::applyQuote(const TickData& tick)
{
    setAskPrice(tick.ask, tick.digits);
    setBidPrice(tick.bid, tick.digits);
    setVolumeMinimum(tick.minVolume);
    setVolumeMaximum(tick.maxVolume);
    setVolumeStep(tick.stepVolume);
}

// The quote kept while out of sight, as old as it is: a symbol quiet since
// then shows outlined.
void OneClickTradingButtons::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_pendingQuote)
        return;
    const TickData tick = *m_pendingQuote;
    m_pendingQuote.reset();
    applyQuote(tick);
    m_lastPriceTime = m_pendingReceived;
    updateButtonStyle();
}

void OneClickTradingButtons::startFlashTimer()
{
    if (!m_flashTimer->isActive())
        m_flashTimer->start(FlashIntervalMs);
}

void OneClickTradingButtons::updateButtonStyle()
{
    if (!m_highlighted || !m_filled)
        return;
    if (m_lastPriceTime.secsTo(m_clock()) > QuietSeconds) {
        setHighlighted(false);
        // Nothing to watch until the next price starts the timer again.
        m_flashTimer->stop();
    }
}

void OneClickTradingButtons::clearEffect()
{
    m_flashTimer->stop();
    setHighlighted(false);
}

void OneClickTradingButtons::setHighlighted(bool on)
{
    m_filled = on;
    applyLook();
}

// Each side's look from its state: grey while it may not trade (refused by
// the server, or a read-only login), else filled or outlined by the flash.
// One place decides, so a flash never repaints a greyed side.
void OneClickTradingButtons::applyLook()
{
    const QList<QLabel*> buy{ui->buyBackLabel, ui->buyLabel, ui->buyPriceLabel1, ui->buyPriceLabel2};
    const QList<QLabel*> sell{ui->sellBackLabel, ui->sellLabel, ui->sellPriceLabel1, ui->sellPriceLabel2};
    const bool buyLive = m_buyAllowed && !m_readOnly;
    const bool sellLive = m_sellAllowed && !m_readOnly;
    enableSide(buy, buyLive);
    enableSide(sell, sellLive);
    styleSide(buy, !buyLive ? Greyed : m_filled ? BuyFilled : BuyOutlined);
    styleSide(sell, !sellLive ? Greyed : m_filled ? SellFilled : SellOutlined);
}

// ---- permissions ----

void OneClickTradingButtons::setBuyEnabled(bool on)
{
    m_buyAllowed = on;
    applyLook();
}

void OneClickTradingButtons::setSellEnabled(bool on)
{
    m_sellAllowed = on;
    applyLook();
}

void OneClickTradingButtons::setTradeEnabled(bool buy, bool sell)
{
    setBuyEnabled(buy);
    setSellEnabled(sell);
}

// ---- clicks ----

void OneClickTradingButtons::on_sellButton_clicked()
{
    click(false);
}

void OneClickTradingButtons::on_buyButton_clicked()
{
    click(true);
}

// The panel refuses what it can tell itself (a read-only login, a volume
// off the symbol's limits); the order is logged where it is sent, so a
// refused one leaves no "Order" line behind.
void OneClickTradingButtons::click(bool buy)
{
    if (m_session && m_session->isReadOnly()) {
        Logger::instance()->log(
            buy ? QStringLiteral("Buy Order Attempt") : QStringLiteral("Sell Order Attempt"),
            LogText(buy ? QT_TRANSLATE_NOOP("Journal", "(One Click trading) Attempted to process BUY "
                                                       "request in read-only mode (Investor login).")
                        : QT_TRANSLATE_NOOP("Journal", "(One Click trading) Attempted to process SELL "
                                                       "request in read-only mode (Investor login).")));
        MessageBox::warning(this, tr("Warning"), tr("Trade operations restricted in Read Only Mode."));
        return;
    }
    const QString refusal = ui->volumeSpinBox->refusal();
    if (!refusal.isEmpty()) {
        MessageBox::warning(this, tr("Warning"), refusal);
        return;
    }
    const double lots = volume();
    if (m_charts)
        m_charts->markTrade(m_symbol, buy, buy ? m_ask : m_bid);
    if (buy)
        emit buyButtonClicked(m_symbol, lots);
    else
        emit sellButtonClicked(m_symbol, lots);
    if (m_commands)
        m_commands->oneClickOrder(buy ? Protocol::OrderType::Buy : Protocol::OrderType::Sell, m_symbol, lots);
}

// ---- size ----

void OneClickTradingButtons::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    adjustFontSize();
}

void OneClickTradingButtons::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

void OneClickTradingButtons::adjustFontSize()
{
    QFont font = ui->buyLabel->font();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    const double scale = dpi / 96.0 * qMin(height() / 800.0, width() / 1200.0);
    int points = 0;
    if (scale >= 1.5)
        points = 18;
    else if (scale <= 0.5)
        points = 8;
    else
        points = qBound(8, int(12 * scale), 24);
    font.setPointSize(points);
    for (QLabel* label : {ui->buyLabel, ui->sellLabel, ui->buyPriceLabel1, ui->buyPriceLabel2, ui->sellPriceLabel1,
                          ui->sellPriceLabel2})
        label->setFont(font);
}
