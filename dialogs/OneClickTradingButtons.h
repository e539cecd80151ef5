#pragma once

#include "TickData.h"
#include "VolumeLimits.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class SessionState;
class TradeCommands;
class ChartWindowRegistry;
class QLabel;
class QTimer;
class Ui_OneClickTradingButtons;

// The one-click SELL and BUY panel a chart window embeds: live bid and ask
// (the last digit large), a volume box between them, and a click that
// reports the symbol and the volume in lots. It sends nothing itself: the
// chart window relays the signals, and the main window places the order.
//
// The panel turns filled with an ask price and outlined after two quiet
// seconds, so a filled panel means prices are coming.
class OneClickTradingButtons : public QWidget
{
    Q_OBJECT

public:
    OneClickTradingButtons(QString symbol, QWidget* parent = nullptr);
    ~OneClickTradingButtons() override;

    void setVolume(double lots);
    double volume() const;
    // Limits and step in lots; a limit of 0 or less (a quote without
    // limits) keeps the current one. They never change the typed volume: a
    // click with a volume outside them is refused with the reason.
    void setVolumeMinimum(double lots);
    void setVolumeMaximum(double lots);
    void setVolumeStep(double lots);
    VolumeLimits volumeLimits() const;

    void setBidPrice(double price, int digits);
    void setAskPrice(double price, int digits);
    // A tick's prices and the symbol's volume limits. A panel out of sight
    // (one-click trading off, or its chart hidden) keeps only the latest
    // and shows it when it shows, as received then.
    void setQuote(const TickData& tick);

    void setHighlighted(bool on);
    bool isHighlighted() const { return m_filled; }

    // Greys a side the server does not let the account trade; its clicks
    // still go through, and the server's answer tells the user.
    void setBuyEnabled(bool on);
    void setSellEnabled(bool on);
    void setTradeEnabled(bool buy, bool sell);
    // Both sides grey while the session is logged in read-only.
    void setSession(SessionState* session);
    // Where clicks go as market orders; none: clicks are only announced.
    void setTradeCommands(TradeCommands* commands);
    void setReadOnly(bool on);

    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }

    // The chart windows a click marks its trade on; none by default.
    void setChartWindows(ChartWindowRegistry* charts);
    // The clock the flash reads; tests move it by hand.
    void setClock(std::function<QDateTime()> clock);

    static int decimalsForStep(double step);

signals:
    void buyButtonClicked(QString symbol, double volume);
    void sellButtonClicked(QString symbol, double volume);

public slots:
    void updateButtonStyle();
    void clearEffect();

private slots:
    // Connected by name from the form.
    void on_sellButton_clicked();
    void on_buyButton_clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // SELL and BUY follow a language switch.
    void changeEvent(QEvent* event) override;

private:
    void adjustFontSize();
    static void showPrice(QLabel* leading, QLabel* last, double price, int digits);
    void startFlashTimer();
    void applyQuote(const TickData& tick);
    void click(bool buy);
    void applyLook();
    void followSession();

    Ui_OneClickTradingButtons* ui;
    QString m_symbol;
    bool m_highlighted = false; // a flash has started at least once
    bool m_filled = false;      // the filled look is on
    bool m_buyAllowed = true;   // the server lets the account buy the symbol
    bool m_sellAllowed = true;
    bool m_readOnly = false;
    QPointer<SessionState> m_session;
    QPointer<TradeCommands> m_commands;
    QTimer* m_flashTimer;
    QDateTime m_lastPriceTime;
    double m_bid = 0.0;
    double m_ask = 0.0;
    std::optional<TickData> m_pendingQuote; // kept while out of sight
    QDateTime m_pendingReceived;
    ChartWindowRegistry* m_charts = nullptr;
    std::function<QDateTime()> m_clock;
};
