#pragma once

#include "TickData.h"
#include "TickSeries.h"
#include "TradeResponse.h"

#include <QDialog>
#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <optional>

class AxisTag;
class QTimer;
class TerminalContext;
class Ui_New_Order;

// The order ticket: market and pending orders, modifying and deleting a
// pending order, closing a position outright or against an opposite one.
// It sends only through the terminal's trade commands and shows their
// answer in its own label, with a live bid/ask tick chart of the symbol.
//
// Request state: idle until Buy, Sell or Place sends; then waiting for the
// answer to that request; then answered until the user's OK. Closing the
// ticket in any way, or configuring it anew, returns it to idle.
class New_Order : public QDialog
{
    Q_OBJECT

public:
    // The request modes; the numbers are the trade requests' "type".
    enum RequestType {
        NewOrder = 0,
        ModifyOrder = 1,
        ModifyPosition = 2,
        DeleteOrder = 3,
        ClosePosition = 4,
        CloseBy = 10,
    };

    New_Order(TerminalContext* context, QWidget* parent = nullptr);
    ~New_Order() override;

    // All symbols the account may trade; the selection stays when it is still offered.
    void setSymbols(const QStringList& symbols);
    void setAccountInfo(const QString& serverName, const QString& clientName);
    // Configures the ticket for a mode and the order or position it works on.
    void setRequestType(int type, qint64 ticket);

    int requestType() const { return m_requestType; }
    qint64 ticket() const { return m_ticket; }
    // A request went out and the user has not yet closed its answer.
    bool isRequestPending() const { return m_requestSent; }
    // The tick chart's data, for the chart and for inspection.
    const TickSeries& tickSeries() const { return m_ticks; }

    static int decimalsForStep(double step);

    // How long the ticket waits for the answer to its request before it
    // says the result is unknown; tests shorten it.
    static constexpr int AnswerTimeoutMs = 30000;
    void setAnswerTimeout(int ms);

public slots:
    void onPriceChanged(TickData tick);
    void setCurrentSymbol(QString symbol);
    void showButtons();
    void appendTickGraph(TickData tick);
    void drawTickGraph();

protected:
    // Accept, reject, Escape and the title bar all end here.
    void done(int result) override;
    // The tick chart redraws only while the ticket is on screen: a hidden
    // ticket costs no wake-ups.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A language switch re-sets the form's texts and those set in code,
    // keeping what they say: a wait text stays a wait text.
    void changeEvent(QEvent* event) override;

private slots:
    // Connected by name from the form.
    void on_orederTypeComboBox_currentIndexChanged(int index);
    void on_symbolComboBox_currentIndexChanged(int index);
    void on_expTypeBox_currentIndexChanged(int index);
    void on_pendingOrderTypeBox_currentIndexChanged(int index);
    void on_sellButton_clicked();
    void on_buyButton_clicked();
    void on_placeButton_clicked();

    void onTicksUpdated(const QList<TickData>& ticks);
    void onTradeResponse(const TradeResponse& response);
    void onAccountDisabled(const TradeResponse& response);
    void onSymbolListChanged();
    void onLoggedIn();
    void onRecordsChanged();
    void onConnectionLost();
    void onAnswerTimeout();

private:
    // A quote of the symbol the ticket shows: its prices and limits.
    void showShownQuote(const TickData& tick);
    // What the ticket sent, to tell its own answer from other senders' answers.
    struct SentRequest
    {
        int type = -1;
        QString symbol;
        qint64 ticket = 0;
    };

    // A text set in code, built again in the current language when it changes.
    using Text = std::function<QString()>;

    // quotes
    void takeTick(const TickData& tick, const QString& selected);
    void catchUpWithQuotes();
    // Into the tick chart's series only, the fields left as they are.
    void recordTick(const TickData& tick, const QString& shown);

    // form
    void retranslate();
    void resetForm();
    void returnToIdle();
    void setExecutionMode(int index);
    void applyStopLimitState();
    void setPendingWidgetsVisible(bool visible);
    void setActionCaption(const Text& caption);
    void setModeCaption(const Text& caption);
    void setTitle(const Text& title);
    void showNotice(const Text& text);
    // A text that is not the ticket's own (a server answer, a refusal) as it came.
    void showNotice(const QString& text);
    void showChartTitle(const QString& symbol);
    void showQuoteTexts();
    void restoreActionButtons();

    // modes
    void configureNewOrder();
    void configurePendingOrder(bool editable);
    void configurePosition(int type);
    void loadOppositePositions(const QString& symbol);
    bool oppositesChanged() const;
    // The position or order the ticket works on is still the account's.
    bool recordListed() const;
    // Says the record is gone and greys what would act on it.
    void showRecordGone();
    void showOrderExpiry(int kind, bool editable);
    void applyVolumeLimits(const TickData& tick);
    void applyCloseVolumeLimits(const QString& symbol);
    void holdVolume(double lots);

    // prices
    void showQuote(const TickData& tick);
    void clearQuote();
    void refillPrices(const TickData& tick);
    void applySymbol(const QString& symbol);

    // requests
    void sendMarketOrder(int orderType);
    void sendPendingOrder();
    void sendClose();
    void send(const SentRequest& sent, const std::function<QString()>& command);
    bool isOwnAnswer(const TradeResponse& response) const;
    void endWaitUnknown(const Text& why);
    void markChart(const TradeResponse& response);
    bool refreshesAccount(const TradeResponse& response) const;
    std::optional<int> expiryMinutes(bool* refused);
    bool refuseVolume();

    // tick chart
    void initTickChart();

    Ui_New_Order* ui;
    TerminalContext* m_context;
    QStringList m_symbols;
    bool m_requestSent = false;
    bool m_answered = false;
    SentRequest m_sent;
    QTimer* m_answerTimer = nullptr;
    int m_answerTimeout = AnswerTimeoutMs;
    int m_requestType = NewOrder;
    qint64 m_ticket = 0;
    bool m_recordGone = false; // the ticket shows that its position or order went
    Text m_modeCaption;        // the Place caption of the mode, shown again after an OK
    Text m_actionCaption;      // the caption the Place button shows now
    Text m_title;
    Text m_notice;                      // the response label's text while it is shown
    bool m_sessionRefusalShown = false; // the notice is the trade commands' refusal
    QString m_serverName;
    QString m_clientName;
    QString m_bidText; // the quote the Sell and Buy buttons show; empty without one
    QString m_askText;
    QString m_limitsSymbol; // the symbol whose volume limits the volume box holds

    AxisTag* m_bidTag = nullptr;
    AxisTag* m_askTag = nullptr;
    QTimer* m_redrawTimer = nullptr;
    TickSeries m_ticks;
    bool m_chartDirty = false;
};
