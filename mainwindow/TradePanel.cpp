// Texts keep the main window's translation context: their catalogue entries
// were made there.
#include "TradePanel.h"

#include "AccountStore.h"
#include "AccountSummary.h"
#include "AppConstants.h"
#include "ColumnFitter.h"
#include "FooterItem.h"
#include "Logger.h"
#include "MessageBox.h"
#include "NetTradeRow.h"
#include "PositionDataStore.h"
#include "PriceText.h"
#include "Protocol.h"
#include "QuoteBatchPainter.h"
#include "ServerTime.h"
#include "CellTextDelegate.h"
#include "ChangedText.h"
#include "SummaryItemDelegate.h"
#include "SummaryLineLabel.h"
#include "TableStyle.h"
#include "TradeClient.h"
#include "TradeCommands.h"
#include "ViewportBackground.h"
#include "TradeHistoryRefresh.h"
#include "TradeRowKind.h"
#include "TradeRowTexts.h"
#include "TableWords.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

// The row count last written to the log; one per process, so the first
// rebuild always logs.
int loggedTradeRowCount = -1;

enum TradeColumn {
    SymbolColumn,
    TicketColumn,
    TimeColumn,
    TypeColumn,
    VolumeColumn,
    OpenPriceColumn,
    StopLossColumn,
    TakeProfitColumn,
    CurrentPriceColumn,
    SwapColumn,
    ProfitColumn
};
enum NetColumn {
    NetSymbolColumn,
    NetPositionsColumn,
    BuyVolumeColumn,
    BuyPriceColumn,
    SellVolumeColumn,
    SellPriceColumn,
    NetVolumeColumn,
    NetProfitColumn
};

constexpr Qt::ItemFlags readOnlyFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

QTableWidgetItem* readOnly(QTableWidgetItem* item)
{
    item->setFlags(readOnlyFlags);
    return item;
}

// Writes a cell's text, creating a plain read-only item where none is (the
// rebuild fits the new rows' columns); a text grown longer widens its column.
QTableWidgetItem* setCellText(QTableWidget* table, int row, int column, const QString& text)
{
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = readOnly(new QTableWidgetItem(text));
        table->setItem(row, column, item);
    } else {
        ColumnFitter::setText(table, item, text);
    }
    return item;
}

void colourProfit(QTableWidget* table, int row)
{
    if (QTableWidgetItem* profit = table->item(row, ProfitColumn))
        profit->setForeground(TradeRowTexts::profitBrush(profit->text().toDouble()));
}

void colourTradeRow(QTableWidget* table, int row)
{
    if (QTableWidgetItem* type = table->item(row, TypeColumn))
        type->setForeground(TradeRowTexts::sideBrush(TableWords::source(type)));
    colourProfit(table, row);
}

bool isPositionRow(const QTableWidget* table, int row, qint64 ticket)
{
    const QTableWidgetItem* kind = table->item(row, SymbolColumn);
    const QTableWidgetItem* ticketItem = table->item(row, TicketColumn);
    bool ok = false;
    return kind && ticketItem && kind->data(Qt::UserRole).toString() == TradeRowKind::Position
           && ticketItem->text().toLongLong(&ok) == ticket && ok;
}

void fillPositionRow(QTableWidget* table, int row, const Position& position, const QTimeZone& zone)
{
    const QStringList texts = TradeRowTexts::position(position, zone);
    for (int column = SymbolColumn; column <= ProfitColumn; ++column)
        table->setItem(row, column, readOnly(new FooterItem(texts[column])));
    TableWords::setWord(table->item(row, TypeColumn), texts[TypeColumn]);
    QTableWidgetItem* symbol = table->item(row, SymbolColumn);
    symbol->setData(Qt::UserRole, QString(TradeRowKind::Position));
    symbol->setIcon(QIcon(position.isSell() ? QStringLiteral(":/icon/sell.png") : QStringLiteral(":/icon/buy.png")));
}

void fillOrderRow(QTableWidget* table, int row, const PendingOrder& order, const QTimeZone& zone)
{
    const QStringList texts = TradeRowTexts::order(order, zone);
    for (int column = SymbolColumn; column <= CurrentPriceColumn; ++column) {
        if (column != TypeColumn)
            table->setItem(row, column, readOnly(new FooterItem(texts[column])));
    }
    table->setItem(row, SwapColumn, readOnly(new FooterItem()));
    TableWords::setWord(table->item(row, SwapColumn), TradeRowTexts::placedWord());

    QTableWidgetItem* symbol = table->item(row, SymbolColumn);
    symbol->setData(Qt::UserRole, QString(TradeRowKind::Order));
    const QString type = texts[TypeColumn];
    if (!type.isEmpty()) {
        symbol->setIcon(QIcon(QStringLiteral(":/icon/pending_order.png")));
        table->setItem(row, TypeColumn, readOnly(new QTableWidgetItem()));
        TableWords::setWord(table->item(row, TypeColumn), type);
    }
}

void writeNetRow(QTableWidget* net, int row, const QString& symbol, const NetTradeRow& figures)
{
    setCellText(net, row, NetSymbolColumn, symbol);
    setCellText(net, row, NetPositionsColumn, QString::number(figures.positions));
    setCellText(net, row, BuyVolumeColumn, PriceText::amount(figures.buyVolume));
    setCellText(net, row, BuyPriceColumn, PriceText::price(figures.buyPrice, figures.digits));
    setCellText(net, row, SellVolumeColumn, PriceText::amount(figures.sellVolume));
    setCellText(net, row, SellPriceColumn, PriceText::price(figures.sellPrice, figures.digits));
    setCellText(net, row, NetVolumeColumn, PriceText::amount(figures.netVolume()));
    setCellText(net, row, NetProfitColumn, PriceText::amount(figures.profit));
}

void writeNetTotals(QTableWidget* net, const NetTradeRow& totals, const QFont& bold)
{
    const int row = net->rowCount() - 1;
    const QString texts[] = {
        TableWords::shown(QStringLiteral("Summary")), QString::number(totals.positions),
        PriceText::amount(totals.buyVolume),          QString(),
        PriceText::amount(totals.sellVolume),         QString(),
        PriceText::amount(totals.netVolume()),        PriceText::amount(totals.profit),
    };
    for (int column = NetSymbolColumn; column <= NetProfitColumn; ++column) {
        QTableWidgetItem* item = setCellText(net, row, column, texts[column]);
        item->setFont(bold);
    }
    TableWords::setWord(net->item(row, NetSymbolColumn), QStringLiteral("Summary"));
}

// The order ticket's request modes for a row of the trade table.
enum TicketMode {
    ModifyOrderMode = 1,
    ModifyPositionMode = 2,
    DeleteOrderMode = 3,
    ClosePositionMode = 4,
    CloseByMode = 10
};

// What the context menu and the double click need of a trade-table row.
struct TradeRow
{
    QString kind; // TradeRowKind::Position, TradeRowKind::Order or empty
    QString symbol;
    qint64 ticket = 0;
};

TradeRow tradeRow(const QTableWidget* table, int row)
{
    TradeRow result;
    if (const QTableWidgetItem* symbol = table->item(row, SymbolColumn)) {
        result.kind = symbol->data(Qt::UserRole).toString();
        result.symbol = symbol->text();
    }
    if (const QTableWidgetItem* ticket = table->item(row, TicketColumn))
        result.ticket = ticket->text().toLongLong();
    return result;
}

} // namespace

TradePanel::TradePanel(const Tables& tables, QDockWidget* toolbox, TradeClient* tradeClient, AccountStore* account,
                       TradeCommands* tradeCommands, TradeHistoryRefresh* historyRefresh, QObject* parent)
    : QObject(parent)
    , tables(tables)
    , toolbox(toolbox)
    , tradeClient(tradeClient)
    , account(account)
    , positionStore(account->positionStore())
    , tradeCommands(tradeCommands)
    , historyRefresh(historyRefresh)
{
    boldFont = QGuiApplication::font();
    boldFont.setWeight(QFont::Bold);
    createSummaryLine();
    setupTables();
    connectPositionStore();
    connect(tables.trades, &QTableWidget::itemDoubleClicked, this, &TradePanel::tradeItemDoubleClicked);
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

void TradePanel::setupTables()
{
    QTableWidget* trades = tables.trades;
    trades->verticalHeader()->hide();
    setHeaders(trades,
               {QStringLiteral("symbol"), QStringLiteral("ticket"), QStringLiteral("time"), QStringLiteral("type"),
                QStringLiteral("volume"), QStringLiteral("open Price"), QStringLiteral("S/L"), QStringLiteral("T/P"),
                QStringLiteral("current price"), QStringLiteral("swap"), QStringLiteral("profit")});
    trades->setContextMenuPolicy(Qt::CustomContextMenu);
    selectWholeRows(trades);
    styleTableWidget(trades);
    installTradeTableDelegate();
    trades->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
    // The sheet's background turns the viewport's own fill off, and a
    // viewport that does not fill itself has every widget under it (the
    // tab widget, the dock) repainted with it after each quote batch. The
    // sheet gave the viewport a white palette, which its fill paints.
    trades->ensurePolished();
    ViewportBackground::install(trades);

    QTableWidget* net = tables.net;
    auto* netCells = new CellTextDelegate(net);
    net->setItemDelegate(netCells);
    netCells->drawGridOf(net);
    netCells->drawRowsOf(net);
    ViewportBackground::install(net);
    net->verticalHeader()->hide();
    setHeaders(net, {QStringLiteral("Symbol"), QStringLiteral("Positions"), QStringLiteral("Buy Volume"),
                     QStringLiteral("Buy Price Average"), QStringLiteral("Sell Volume"),
                     QStringLiteral("Sell Price Average"), QStringLiteral("Net Volume"), QStringLiteral("Profit")});
    styleTableWidget(net);
    selectWholeRows(net);
}

void TradePanel::clear()
{
    for (QTableWidget* table : {tables.trades, tables.net})
        table->setRowCount(0);
    netRowOf.clear();
}

void TradePanel::clearSummaryLine()
{
    if (auto* summary = qobject_cast<QLabel*>(toolbox->titleBarWidget()))
        summary->clear();
}

QString TradePanel::summaryText() const
{
    const auto* summary = qobject_cast<const QLabel*>(toolbox->titleBarWidget());
    return summary ? summary->text() : QString();
}

void TradePanel::connectPositionStore()
{
    connect(account, &AccountStore::figuresChanged, this, &TradePanel::showAccountSummary);
    connect(positionStore, &PositionDataStore::openPositionChanged, this, &TradePanel::onOpenPositionChanged);
    connect(positionStore, &PositionDataStore::positionProfitChanged, this, &TradePanel::postionPriceChanged);
    connect(positionStore, &PositionDataStore::netProfitChanged, this, &TradePanel::showNetProfit);
    connect(positionStore, &PositionDataStore::symbolNetProfitChanged, this, &TradePanel::onSymbolNetProfitChanged);
}

void TradePanel::installTradeTableDelegate()
{
    auto* cells = new CellTextDelegate(tables.trades);
    tables.trades->setItemDelegate(cells);
    cells->drawGridOf(tables.trades);
    cells->drawRowsOf(tables.trades);
    auto* delegate = new SummaryItemDelegate(tables.trades);
    delegate->drawGridOf(tables.trades);
    delegate->drawRowsOf(tables.trades);
    tables.trades->setItemDelegateForColumn(ProfitColumn, delegate);
    connect(delegate, &SummaryItemDelegate::clicked, this, &TradePanel::onCloseTrade);
    changedTradeCells = std::make_unique<ChangedCells>(tables.trades);
    new QuoteBatchPainter(tables.trades, cells, changedTradeCells.get());
}

void TradePanel::onOpenPositionChanged()
{
    tradeTableLoad();
    historyRefresh->refresh();
}

void TradePanel::tradeTableLoad()
{
    repaintChangedText(); // before the rows the areas are in go
    // Symbols whose positions are gone lose their net-volume label below.
    const QStringList labelled = positionsBySymbol.keys();
    positionsBySymbol.clear();
    tradeRowOf.clear();

    const QList<Position> positions = positionStore->openPositions();
    const QList<PendingOrder> orders = positionStore->pendingOrders();
    QTableWidget* table = tables.trades;
    table->setUpdatesEnabled(false);
    table->setRowCount(0);
    table->setRowCount(positions.size() + orders.size());
    const QTimeZone zone = tradeClient->timeZone();
    int row = 0;
    for (const Position& position : positions) {
        fillPositionRow(table, row, position, zone);
        tradeRowOf.insert(position.ticket, row);
        positionsBySymbol[position.symbol].append(position);
        ++row;
    }
    for (const PendingOrder& order : orders)
        fillOrderRow(table, row++, order, zone);
    applyProfitColor();
    styleTableWidget(table);
    ColumnFitter::fitColumns(table);
    table->setUpdatesEnabled(true);
    emit netVolumeSymbolsChanged(labelled + positionsBySymbol.keys());
    rebuildNetTable();

    if (table->rowCount() != loggedTradeRowCount) {
        loggedTradeRowCount = table->rowCount();
        Logger::instance()->log(
            QStringLiteral("Trade Info"),
            LogText(QT_TRANSLATE_NOOP("Journal", "Number of open trades: %1"), {QString::number(loggedTradeRowCount)}));
    }
}

void TradePanel::rebuildNetTable()
{
    QTableWidget* net = tables.net;
    net->setUpdatesEnabled(false);
    net->setRowCount(0);
    net->setRowCount(positionsBySymbol.size() + 1);
    netRowOf.clear();
    NetTradeRow totals;
    int row = 0;
    for (auto it = positionsBySymbol.cbegin(); it != positionsBySymbol.cend(); ++it, ++row) {
        const NetTradeRow figures = NetTradeRow::of(it.value());
        writeNetRow(net, row, it.key(), figures);
        netRowOf.insert(it.key(), row);
        totals.add(figures);
    }
    writeNetTotals(net, totals, boldFont);
    ColumnFitter::fitColumns(net);
    net->setUpdatesEnabled(true);
}

void TradePanel::postionPriceChanged(const Position& position)
{
    const auto mirrored = positionsBySymbol.find(position.symbol);
    if (mirrored != positionsBySymbol.end()) {
        for (Position& shown : *mirrored) {
            if (shown.ticket == position.ticket)
                shown = position;
        }
    }

    QTableWidget* table = tables.trades;
    int row = tradeRowOf.value(position.ticket, -1);
    if (row < 0 || !isPositionRow(table, row, position.ticket)) {
        for (row = 0; row < table->rowCount() && !isPositionRow(table, row, position.ticket); ++row) {}
        if (row == table->rowCount())
            return;
    }
    showChangedText(row, CurrentPriceColumn, PriceText::price(position.currentPrice, position.digits));
    showChangedText(row, ProfitColumn, PriceText::amount(position.profit));
    // A quote moves the profit alone: its colour may change (and then its
    // cell is repainted whole), the side's may not.
    colourProfit(table, row);
}

// A quote changes a price's last digits: the view, told of the new text,
// would repaint the whole cell, and the profit column takes most of the
// window's width. The model is quiet while the text changes, and only the
// glyphs that changed are repainted (see ChangedText), with the rest of the
// batch's (repaintChangedText).
void TradePanel::showChangedText(int row, int column, const QString& text)
{
    QTableWidget* table = tables.trades;
    QTableWidgetItem* item = table->item(row, column);
    if (!item)
        return;
    const QString before = item->text();
    if (before == text)
        return;
    {
        const QSignalBlocker quiet(table->model());
        ColumnFitter::setText(table, item, text);
    }
    // A row out of view repaints nothing.
    const QRect cell = table->visualItemRect(item);
    if (!cell.intersects(table->viewport()->rect()))
        return;
    // The fitter follows the table's font and style (its style sheet's,
    // whose metrics cost a lookup of its rules).
    if (!tradeFitter || tradeFitterFont != table->font() || tradeFitterStyle != table->style()) {
        tradeFitterFont = table->font();
        tradeFitterStyle = table->style();
        tradeFitter = std::make_unique<ColumnFitter>(table);
    }
    const ChangedText change(table, *tradeFitter, row, column, before, text);
    changedTradeCells->add(row, column, change.area(cell), text);
}

// The store announces a batch's total profit after its positions' new
// profits, whether the batch is one tick or many.
void TradePanel::repaintChangedText()
{
    changedTradeCells->repaint();
}

void TradePanel::applyProfitColor()
{
    QTableWidget* table = tables.trades;
    for (int row = 0; row < table->rowCount(); ++row)
        colourTradeRow(table, row);
}

// The figures are counted from the positions shown, whose profits follow
// every tick: the sides by the one rule of NetTradeRow (sell in any letter
// case), so the net table always agrees with the trade table.
// One symbol's row now; the totals row once per tick batch (showNetProfit),
// not once per symbol: summing every position for each changed symbol made a
// batch cost symbols times positions.
void TradePanel::onSymbolNetProfitChanged(QString symbol, int, double, double, double, double, double)
{
    QTableWidget* net = tables.net;
    const int row = netRowOf.value(symbol, -1);
    if (row < 0 || row >= net->rowCount() - 1)
        return;
    writeNetRow(net, row, symbol, NetTradeRow::of(positionsBySymbol.value(symbol)));
    netTotalsStale = true;
}

void TradePanel::refreshNetTotals()
{
    QTableWidget* net = tables.net;
    netTotalsStale = false;
    if (net->rowCount() == 0)
        return;
    NetTradeRow totals;
    for (int row = 0; row < net->rowCount() - 1; ++row) {
        if (const QTableWidgetItem* name = net->item(row, NetSymbolColumn))
            totals.add(NetTradeRow::of(positionsBySymbol.value(name->text())));
    }
    writeNetTotals(net, totals, boldFont);
}

// The summary line follows the account store's figures on its own signal.
void TradePanel::showNetProfit(double)
{
    repaintChangedText();
    if (netTotalsStale)
        refreshNetTotals();
}

void TradePanel::retranslate()
{
    for (QTableWidget* table : {tables.trades, tables.net}) {
        TableWords::retranslate(table);
        ColumnFitter::fitColumns(table);
    }
    if (account->figuresKnown())
        showAccountSummary();
}

void TradePanel::showAccountSummary()
{
    auto* label = qobject_cast<QLabel*>(toolbox->titleBarWidget());
    if (!label)
        return;
    const AccountFigures figures = account->figures();
    label->setText(AccountSummary(figures).text(figures.netProfit, accountCurrency));
    QFont font = label->font();
    font.setPointSize(10);
    font.setWeight(QFont::Bold);
    label->setFont(font);
}
bool TradePanel::showRefusal(const QString& reason)
{
    if (reason.isEmpty())
        return false;
    MessageBox::warning(tables.trades, QCoreApplication::translate("Client_Terminal", "Warning"), refusalText(reason));
    return true;
}

QString TradePanel::refusalText(const QString& reason)
{
    if (reason == TradeCommands::readOnlyRefusal())
        return QCoreApplication::translate("Client_Terminal", "Trade operations restricted in Read Only Mode.");
    if (reason == TradeCommands::notConnectedRefusal())
        return QCoreApplication::translate("Client_Terminal", "Not connected to a trade server.");
    return reason;
}

bool TradePanel::refuseReadOnly()
{
    return tradeCommands->isReadOnly() && showRefusal(TradeCommands::readOnlyRefusal());
}

void TradePanel::onCloseTrade(qint64 ticket, int type)
{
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
void TradePanel::tradeItemDoubleClicked(QTableWidgetItem* item)
{
    if (refuseReadOnly() || !item)
        return;
    const TradeRow row = tradeRow(tables.trades, item->row());
    if (row.kind == TradeRowKind::Position)
        emit orderTicketRequested(row.symbol, ClosePositionMode, row.ticket);
    else if (row.kind == TradeRowKind::Order)
        emit orderTicketRequested(row.symbol, ModifyOrderMode, row.ticket);
}

void TradePanel::contextTradeMenu(QPoint pos)
{
    QTableWidget* table = tables.trades;
    const QTableWidgetItem* item = table->itemAt(pos);
    if (!item)
        return;
    const TradeRow row = tradeRow(table, item->row());

    QMenu menu(tables.trades);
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
    if (tradeTableAutoArrange)
        autoArrange->setIcon(QIcon(QStringLiteral(":/icon/check.png")));

    const QList<QAction*> positionEntries = {closePosition, closeBy, closeAll, closeProfit, closeLoss, modifyPosition};
    const QList<QAction*> orderEntries = {deleteOrder, modifyOrder};
    const bool mayTrade = !tradeCommands->isReadOnly();
    for (QAction* entry : positionEntries)
        entry->setEnabled(mayTrade && row.kind == TradeRowKind::Position);
    for (QAction* entry : orderEntries)
        entry->setEnabled(mayTrade && row.kind == TradeRowKind::Order);

    const QHash<QAction*, int> ticketModes = {{closePosition, ClosePositionMode},
                                              {closeBy, CloseByMode},
                                              {modifyPosition, ModifyPositionMode},
                                              {deleteOrder, DeleteOrderMode},
                                              {modifyOrder, ModifyOrderMode}};
    const QHash<QAction*, int> closeAllModes = {{closeAll, Protocol::CloseAllMode::All},
                                                {closeProfit, Protocol::CloseAllMode::Profit},
                                                {closeLoss, Protocol::CloseAllMode::Loss}};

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
    tradeTableAutoArrange = !tradeTableAutoArrange;
    tables.trades->horizontalHeader()->setSectionResizeMode(tradeTableAutoArrange ? QHeaderView::Fixed
                                                                                  : QHeaderView::Interactive);
}
