#pragma once

#include "TickData.h"

#include <QHash>
#include <QFont>
#include <QObject>
#include <QStringList>
#include <memory>

class ColumnFitter;
class LiveTableView;
class MarketWatchModel;
class SessionState;
class ShowSymbolDialog;
class ShownSymbolsSaver;
class QAction;
class QLineEdit;
class QModelIndex;
class QPoint;
class QTimer;
class SymbolDataStorage;
class TradeClient;

// The Market Watch tab of the market dock. It owns the market-watch table
// (a row per shown symbol, updated from the one tick route), its search
// field, its context menu with the columns menu, colours and font size, the
// symbol selected in it, and the account's choice of shown symbols with its
// saving. What it cannot do itself (an order ticket, a chart, a wider dock)
// it announces for the window to do.
class MarketWatchPanel : public QObject
{
    Q_OBJECT

public:
    MarketWatchPanel(LiveTableView* table, QLineEdit* filter, QAction* newOrderAction, SymbolDataStorage* symbolStore,
                     TradeClient* tradeClient, QObject* parent = nullptr);
    // The session whose read-only login keeps the order ticket closed.
    void setSession(const SessionState* session) { m_session = session; }

    ~MarketWatchPanel() override;

    LiveTableView* table() const { return m_table; }
    MarketWatchModel* model() const { return m_model; }
    QString selectedSymbol() const { return m_selectedSymbol; }
    void setSelectedSymbol(const QString& symbol) { m_selectedSymbol = symbol; }
    // A new account: no symbol selected, no choice of shown symbols read yet.
    void forgetAccount();
    // The session ended: the last quotes shown are no longer live.
    void showQuotesStale();
    // Every column as wide as its header and cells ask (after the headers
    // changed language), the dock widened where they need it.
    void refitColumns();
    // The column titles, in the language installed now.
    void setHeaderLabels(const QStringList& labels);
    // The symbol chooser over the store, its boxes from the account's
    // choice (the one not yet written if any, else the saved one); each
    // tick is saved for the account. Owned by the caller.
    ShowSymbolDialog* makeSymbolChooser(QWidget* parent);
    // A re-application of the choice waits for the list changes to end.
    bool isReapplyPending() const;

public slots:
    // Shows the symbols the account chose (all when it chose none yet).
    void applyShownSymbols();
    void hideUnshownSymbolRows();

signals:
    void symbolPriceChanged(TickData tick);
    // The order ticket is to open for `symbol` in `mode` (for `ticket`).
    void orderTicketRequested(const QString& symbol, int mode, qint64 ticket);
    void chartRequested(const QString& symbol);
    // The fitted columns need `pixels` more than the table shows.
    void widthWanted(int pixels);

private:
    void onFilterSymbol();
    void onTicks(const QList<TickData>& ticks);
    void onPrice(const TickData& current_tick);
    void widenColumnFor(int row, int column);
    void onSymbolListChanged(QStringList symbols);
    void onSymbolShownChanged(const QString& symbol, bool shown);
    void showTickContextMenu(QPoint pos);
    bool isReadOnly() const;
    void symbolDoubleClicked(const QModelIndex& index);
    void onSelectionChanged();
    void setupTable();
    void askForRoom();
    void saveShownSymbols(const QStringList& choice);
    void saveMarketWatchSymbols();
    // The symbol filter (the search field) lets `symbol` into the rows.
    bool isSearched(const QString& symbol) const;
    void fillMarketWatch();
    // Each column as wide as its header and its widest text; the width
    // the shown columns take together.
    int fitColumns();
    QString shownSymbolsFolder() const;
    void buildMarketWatchColumnsMenu();
    void chooseMarketWatchColors();
    void chooseMarketWatchFontSize();
    void showSymbolChooser();
    void showSymbolSpecification(const QString& symbol);
    void openNewOrderForSymbol(const QString& symbol);

    LiveTableView* m_table;
    MarketWatchModel* m_model;
    QLineEdit* filter;
    QAction* newOrderAction; // the window's New Order action, shared by the menu
    SymbolDataStorage* symbolStore;
    TradeClient* tradeClient;
    const SessionState* m_session = nullptr;
    QString m_selectedSymbol;
    QStringList marketWatchSymbols;
    QString symbolFilter;
    QTimer* shownSymbolsTimer = nullptr;    // re-applies the selection after list changes
    ShownSymbolsSaver* m_saver = nullptr;   // writes the choice off the GUI thread
    std::unique_ptr<ColumnFitter> m_fitter; // measures quotes' texts in the table's font
    QFont m_fitterFont;
    bool applyingShownSymbols = false;
    bool marketWatchFillPending = false;
};
