// Texts keep the main window's translation context: their catalogue entries
// were made there.
#include "TradePanel.h"

#include "AccountStore.h"
#include "AccountSummary.h"
#include "ColumnFitter.h"
#include "ColumnWidener.h"
#include "LiveTableView.h"
#include "Logger.h"
#include "MessageBox.h"
#include "NetTableModel.h"
#include "PositionDataStore.h"
#include "Protocol.h"
#include "SummaryItemDelegate.h"
#include "SummaryLineLabel.h"
#include "TableStyle.h"
#include "TradeClient.h"
#include "TradeCommands.h"
#include "TradeHistoryRefresh.h"
#include "TradeRowKind.h"
#include "TradeTableModel.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QHash>
#include <QIcon>
#include <QMenu>

namespace {

// The row count last written to the log; one per process, so the first
// rebuild always logs.
int loggedTradeRowCount = -1;

// The order ticket's request modes for a row of the trade table.
enum TicketMode {
    // The numbers sent with orderTicketRequested, which tell the order ticket what the request is
    // for.
    ModifyOrderMode = 1,
    ModifyPositionMode = 2,
    DeleteOrderMode = 3,
    ClosePositionMode = 4,
    CloseByMode = 10
};

// What the context menu and the double click need of a trade-table row.
struct TradeRow
{
    // Read from the symbol cell's UserRole; it is empty for rows that are neither a position nor
    // an order.
    QString kind; // TradeRowKind::Position, TradeRowKind::Order or empty
    QString symbol;
    qint64 ticket = 0;
};

// Any cell of the row will do: the symbol and the ticket are read from their own columns of the
// same row.
TradeRow tradeRow(const QModelIndex& index)
{
    const QAbstractItemModel* model = index.model();
    const QModelIndex symbol = model->index(index.row(), TradeRowTexts::Symbol);
    TradeRow result;
    result.kind = symbol.data(Qt::UserRole).toString();
    result.symbol = symbol.data().toString();
    // The ticket cell holds text; text that is not a number gives ticket 0.
    result.ticket = model->index(index.row(), TradeRowTexts::Ticket).data().toString().toLongLong();
    return result;
}

// A cell that shows nothing at all (an order's profit, the type of an
// order of unknown kind) is no cell to act on, as a table without an item
// there had none.
bool holdsCell(const QModelIndex& index)
{
    // A valid index whose display data is empty counts as no cell.
    return index.isValid() && index.data().isValid();
}

} // namespace

TradePanel::TradePanel(const Tables& tables, QDockWidget* toolbox, TradeClient* tradeClient, AccountStore* account,
                       TradeCommands* tradeCommands, TradeHistoryRefresh* historyRefresh, QObject* parent)
    : QObject(parent)
    , tables(tables)
    , toolbox(toolbox)
    , tradeClient(tradeClient)
    , account(account)
    , tradeCommands(tradeCommands)
    , historyRefresh(historyRefresh)
{
    // The models are built before setupTables hands them to the views, and the store is connected
    // only after the models, so the panel's own slots run after the models' updates.
    createSummaryLine();
    createModels();
    setupTables();
    connectPositionStore();
    connect(tables.trades, &QAbstractItemView::doubleClicked, this, &TradePanel::tradeItemDoubleClicked);
    connect(tables.trades, &QWidget::customContextMenuRequested, this, &TradePanel::contextTradeMenu);
}

void TradePanel::createSummaryLine()
{
    auto* title = new SummaryLineLabel(toolbox);
    QFont font = title->font();
    font.setWeight(QFont::Bold);
    font.setPointSize(12);
    title->setFont(font);
    toolbox->setTitleBarWidget(title);
}

// The rows' times are written in the server's zone as it is when the store
// reloads: that connection is made before the model's own, so it runs first.
void TradePanel::createModels()
{
    PositionDataStore* store = account->positionStore();
    // This connection is made before the models exist, so the zone is updated before they rebuild
    // their rows.
    connect(store, &PositionDataStore::openPositionChanged, this, &TradePanel::followServerZone);
    tradeModel = new TradeTableModel(store, this);
    netModel = new NetTableModel(store, this);
    QFont bold = QGuiApplication::font();
    bold.setWeight(QFont::Bold);
    netModel->setTotalsFont(bold);
    // No account yet: both tables are empty until the first lists come.
    tradeModel->clear();
    netModel->clear();
}

void TradePanel::followServerZone()
{
    tradeModel->setTimeZone(tradeClient->timeZone());
}

void TradePanel::setupTables()
{
    // The trade headers come first, then the net headers, each going to its own model.
    setHeaderLabels({QStringLiteral("symbol"), QStringLiteral("ticket"), QStringLiteral("time"), QStringLiteral("type"),
                     QStringLiteral("volume"), QStringLiteral("open Price"), QStringLiteral("S/L"),
                     QStringLiteral("T/P"), QStringLiteral("current price"), QStringLiteral("swap"),
                     QStringLiteral("profit")},
                    {QStringLiteral("Symbol"), QStringLiteral("Positions"), QStringLiteral("Buy Volume"),
                     QStringLiteral("Buy Price Average"), QStringLiteral("Sell Volume"),
                     QStringLiteral("Sell Price Average"), QStringLiteral("Net Volume"), QStringLiteral("Profit")});
    LiveTableView* trades = tables.trades;
    trades->setModel(tradeModel);
    trades->verticalHeader()->hide();
    trades->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    trades->setContextMenuPolicy(Qt::CustomContextMenu);
    selectWholeRows(trades);
    styleTableWidget(trades);
    // The close icons are installed before the table's white background is set.
    installCloseIcons();
    trades->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
    new ColumnWidener(trades);

    LiveTableView* net = tables.net;
    net->setModel(netModel);
    net->verticalHeader()->hide();
    net->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    styleTableWidget(net);
    selectWholeRows(net);
    new ColumnWidener(net);
}

void TradePanel::setHeaderLabels(const QStringList& tradeHeaders, const QStringList& netHeaders)
{
    tradeModel->setHeaderLabels(tradeHeaders);
    netModel->setHeaderLabels(netHeaders);
}

void TradePanel::clear()
{
    tradeModel->clear();
    netModel->clear();
}

void TradePanel::clearSummaryLine()
{
    // The cast fails if the title bar was replaced by another widget, and then nothing is cleared.
    if (auto* summary = qobject_cast<SummaryLineLabel*>(toolbox->titleBarWidget())) {
        summary->clear();
        summary->setWarning(false);
    }
}

QString TradePanel::summaryText() const
{
    // Any label counts here, so the text is read even if the widget is not a SummaryLineLabel.
    const auto* summary = qobject_cast<const QLabel*>(toolbox->titleBarWidget());
    return summary ? summary->text() : QString();
}

// The models follow the store on their own; these come after them.
void TradePanel::connectPositionStore()
{
    connect(account, &AccountStore::figuresChanged, this, &TradePanel::updateAccountSummary);
    connect(account->positionStore(), &PositionDataStore::openPositionChanged, this,
            &TradePanel::onOpenPositionChanged);
}

// The profit column's cells carry the close icon, drawn and clicked there.
void TradePanel::installCloseIcons()
{
    // The delegate is parented to the table and handles only the profit column; its clicks reach
    // onCloseTrade.
    auto* delegate = new SummaryItemDelegate(tables.trades);
    delegate->drawGridOf(tables.trades);
    delegate->drawRowsOf(tables.trades);
    tables.trades->setItemDelegateForColumn(TradeRowTexts::Profit, delegate);
    connect(delegate, &SummaryItemDelegate::clicked, this, &TradePanel::onCloseTrade);
}

void TradePanel::onOpenPositionChanged()
{
    // Every change to the open positions also asks for the trade history to be refreshed.
    tradeTableLoad();
    historyRefresh->refresh();
}

// The models hold the new rows already: the columns fit them, charts whose
// symbols' positions came or went are told, and a new count is logged.
void TradePanel::tradeTableLoad()
{
    fitColumns();
    // Emits the old and the new traded symbols together, so charts whose positions went away are
    // told as well: {A,B} followed by {B,C} emits A, B, B, C.
    const QStringList traded = netModel->symbols();
    emit netVolumeSymbolsChanged(labelledSymbols + traded);
    labelledSymbols = traded;

    const int rows = tradeModel->rowCount();
    // The journal gets an entry only when the count of rows has changed since the last one
    // written.
    if (rows != loggedTradeRowCount) {
        loggedTradeRowCount = rows;
        Logger::instance()->log(
            QStringLiteral("Trade Info"),
            LogText(QT_TRANSLATE_NOOP("Journal", "Number of open trades: %1"), {QString::number(rows)}));
    }
}

void TradePanel::fitColumns()
{
    for (LiveTableView* table : {tables.trades, tables.net}) {
        // Restyling before fitting means the widths are measured with the table's current fonts.
        styleTableWidget(table);
        ColumnFitter::fitColumns(table);
    }
}

void TradePanel::retranslate()
{
    tradeModel->retranslate();
    netModel->retranslate();
    fitColumns();
    // The summary is rebuilt only once the account's figures are known, so before the first
    // figures the line stays empty.
    if (account->figuresKnown())
        updateAccountSummary();
}

void TradePanel::updateAccountSummary()
{
    auto* label = qobject_cast<SummaryLineLabel*>(toolbox->titleBarWidget());
    if (!label)
        return;
    const AccountFigures figures = account->figures();
    const AccountSummary summary(figures);
    // The line uses accountCurrency and the net profit; the margin-call state decides whether it
    // turns red.
    label->setText(summary.text(figures.netProfit, accountCurrency));
    label->setWarning(summary.isMarginCall(figures.netProfit));
    QFont font = label->font();
    font.setPointSize(10);
    font.setWeight(QFont::Bold);
    // The font is set again on every update: bold and ten points, replacing the twelve points it
    // was created with.
    label->setFont(font);
}

bool TradePanel::showRefusal(const QString& reason)
{
    // An empty reason means the command was accepted, so no box is shown and false is returned.
    if (reason.isEmpty())
        return false;
    MessageBox::warning(tables.trades, QCoreApplication::translate("Client_Terminal", "Warning"), refusalText(reason));
    return true;
}

QString TradePanel::refusalText(const QString& reason)
{
    // The two known refusals get translated texts; any other reason is shown exactly as it came.
    if (reason == TradeCommands::readOnlyRefusal())
        return QCoreApplication::translate("Client_Terminal", "Trade operations restricted in Read Only Mode.");
    if (reason == TradeCommands::notConnectedRefusal())
        return QCoreApplication::translate("Client_Terminal", "Not connected to a trade server.");
    return reason;
}

bool TradePanel::refuseReadOnly()
{
    // Shows the box only in read-only mode; the result tells the caller to stop.
    return tradeCommands->isReadOnly() && showRefusal(TradeCommands::readOnlyRefusal());
}

void TradePanel::onCloseTrade(qint64 ticket, int type)
{
    // Type 1 closes a position and type 2 deletes a pending order; any other type is ignored.
    if (type == 1)
        showRefusal(tradeCommands->closePosition(ticket).reason);
    else if (type == 2)
        showRefusal(tradeCommands->deletePendingOrder(ticket).reason);
}

void TradePanel::sendCloseAllRequest(int subType)
{
    showRefusal(tradeCommands->closeAll(subType).reason);
}

// The ticket is shown without blocking; it reports in its own label.
void TradePanel::tradeItemDoubleClicked(const QModelIndex& index)
{
    // In read-only mode the refusal box is shown and no ticket is opened; empty cells do nothing.
    if (refuseReadOnly() || !holdsCell(index))
        return;
    const TradeRow row = tradeRow(index);
    // A double click on a position opens the ticket to close it, and on an order opens it to
    // modify it; other rows do nothing.
    if (row.kind == TradeRowKind::Position)
        emit orderTicketRequested(row.symbol, ClosePositionMode, row.ticket);
    else if (row.kind == TradeRowKind::Order)
        emit orderTicketRequested(row.symbol, ModifyOrderMode, row.ticket);
}

void TradePanel::contextTradeMenu(QPoint pos)
{
    LiveTableView* table = tables.trades;
    const QModelIndex index = table->indexAt(pos);
    // No menu is shown over empty space or over a cell that shows nothing.
    if (!holdsCell(index))
        return;
    const TradeRow row = tradeRow(index);

    QMenu menu(table);
    QAction* closePosition = menu.addAction(QCoreApplication::translate("Client_Terminal", "Close Position"));
    QAction* closeBy = menu.addAction(QCoreApplication::translate("Client_Terminal", "Close By Hedge"));
    QAction* closeAll = menu.addAction(QCoreApplication::translate("Client_Terminal", "Close All Position"));
    QAction* closeProfit = menu.addAction(QCoreApplication::translate("Client_Terminal", "Close All Profit Position"));
    QAction* closeLoss = menu.addAction(QCoreApplication::translate("Client_Terminal", "Close All Loss Position"));
    QAction* modifyPosition = menu.addAction(QCoreApplication::translate("Client_Terminal", "Modify Position"));
    QAction* deleteOrder = menu.addAction(QCoreApplication::translate("Client_Terminal", "Delete Order"));
    QAction* modifyOrder = menu.addAction(QCoreApplication::translate("Client_Terminal", "Modify Order"));
    menu.addSeparator();
    QAction* autoArrange = menu.addAction(QCoreApplication::translate("Client_Terminal", "Auto Arrange"));
    // The check icon marks the current auto-arrange choice.
    if (tradeTableAutoArrange)
        autoArrange->setIcon(QIcon(QStringLiteral(":/icon/check.png")));

    const QList<QAction*> positionEntries = {closePosition, closeBy, closeAll, closeProfit, closeLoss, modifyPosition};
    const QList<QAction*> orderEntries = {deleteOrder, modifyOrder};
    // The position entries are enabled only on position rows and the order entries only on order
    // rows, and none of them in read-only mode; auto-arrange stays enabled.
    const bool mayTrade = !tradeCommands->isReadOnly();
    for (QAction* entry : positionEntries)
        entry->setEnabled(mayTrade && row.kind == TradeRowKind::Position);
    for (QAction* entry : orderEntries)
        entry->setEnabled(mayTrade && row.kind == TradeRowKind::Order);

    // Each entry that opens the order ticket is paired with its mode.
    const QHash<QAction*, int> ticketModes = {{closePosition, ClosePositionMode},
                                              {closeBy, CloseByMode},
                                              {modifyPosition, ModifyPositionMode},
                                              {deleteOrder, DeleteOrderMode},
                                              {modifyOrder, ModifyOrderMode}};
    // The close-all entries send their request directly, without opening a ticket.
    const QHash<QAction*, int> closeAllModes = {{closeAll, Protocol::CloseAllMode::All},
                                                {closeProfit, Protocol::CloseAllMode::Profit},
                                                {closeLoss, Protocol::CloseAllMode::Loss}};

    // The menu blocks until it closes; dismissing it returns null, and nothing happens then.
    QAction* chosen = menu.exec(table->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen == autoArrange)
        toggleTradeTableAutoArrange();
    else if (closeAllModes.contains(chosen))
        sendCloseAllRequest(closeAllModes.value(chosen));
    else if (ticketModes.contains(chosen))
        emit orderTicketRequested(row.symbol, ticketModes.value(chosen), row.ticket);
}

// The next rebuild of the table stretches its columns again, whatever the choice.
void TradePanel::toggleTradeTableAutoArrange()
{
    // Turning it on fixes the column widths; turning it off lets the user drag them.
    tradeTableAutoArrange = !tradeTableAutoArrange;
    tables.trades->horizontalHeader()->setSectionResizeMode(tradeTableAutoArrange ? QHeaderView::Fixed
                                                                                  : QHeaderView::Interactive);
}
