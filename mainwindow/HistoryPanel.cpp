// Texts keep the main window's translation context: their catalogue entries
// were made there.
#include "HistoryPanel.h"
#include "CellTextDelegate.h"

#include "ColumnFitter.h"
#include "HistoryTableModel.h"
#include "HistoryTotals.h"
#include "Logger.h"
#include "MessageBox.h"
#include "PriceText.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "SymbolDataStorage.h"
#include "TableWords.h"
#include "TableStyle.h"
#include "TradeClient.h"
#include "TradeHistoryRefresh.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QTableView>
#include <cmath>

namespace {

using Icon = HistoryTableModel::Icon;

// Each value is a column of the closed-positions table and must keep the order of the first header
// list in setupTables, which holds thirteen titles from symbol to close time.
enum PositionColumn {
    PosSymbol,
    PosTicket,
    PosOpenTime,
    PosType,
    PosVolume,
    PosStopLoss,
    PosTakeProfit,
    PosOpenPrice,
    PosClosePrice,
    PosSwap,
    PosCommission,
    PosProfit,
    PosCloseTime
};
// The columns of the orders table, in the order of the second header list. OrdPrice and
// OrdTriggerPrice are the two columns both titled "price".
enum OrderColumn {
    OrdSymbol,
    OrdTicket,
    OrdTime,
    OrdType,
    OrdVolume,
    OrdStopLoss,
    OrdTakeProfit,
    OrdPrice,
    OrdTriggerPrice,
    OrdState
};
// The columns of the deals table, in the order of the third header list: eleven of them, from
// symbol to comment.
enum DealColumn {
    DealSymbol,
    DealTicket,
    DealOrder,
    DealTime,
    DealType,
    DealVolume,
    DealPrice,
    DealSwap,
    DealCommission,
    DealProfit,
    DealComment
};

// Columns spanned by each totals row.
constexpr int positionTotalsSpan = 11;
// This totals row covers all ten order columns, while the position row stops before profit and
// close time.
constexpr int orderTotalsSpan = 10;
// This covers DealSymbol through DealSwap, so commission, profit and comment stay in their own
// cells on the totals row.
constexpr int dealTotalsSpan = 8;

using Deal = TradeHistoryReply::Deal;

// The few type and state texts, each made once and shared by every row.
QString orderTypeText(int code)
{
    // The table is built once, on the first call. Entry i holds the text of code Buy + i, for
    // every code from Buy through SellStopLimit.
    static const QVector<QString> texts = [] {
        QVector<QString> made;
        for (int known = Protocol::OrderType::Buy; known <= Protocol::OrderType::SellStopLimit; ++known)
            made << QLatin1String(Protocol::OrderType::text(known));
        return made;
    }();
    // A code inside the table's size reads the cached text. Any other code asks
    // Protocol::OrderType::text on each call, and that text may be empty, which addOrderRow
    // checks.
    return code >= 0 && code < texts.size() ? texts.at(code) : QLatin1String(Protocol::OrderType::text(code));
}

// The state arrives as a number; a fraction is cut towards zero.
QString orderStateText(double state, int* code)
{
    // These are the seven known states; the state's whole number indexes this array directly.
    static const QString texts[] = {QStringLiteral("started"), QStringLiteral("placed"), QStringLiteral("canceled"),
                                    QStringLiteral("partial"), QStringLiteral("filled"), QStringLiteral("rejected"),
                                    QStringLiteral("expired")};
    // Truncation drops the fraction: 4.7 becomes 4, "filled", and 3.2 becomes 3, "partial".
    const double whole = std::trunc(state);
    // The negated test also rejects NaN, because every comparison with NaN is false. A value such
    // as 7.0 or 12.5 gives code -1 and an empty text.
    if (!(whole >= 0.0 && whole < 7.0)) {
        *code = -1;
        return QString();
    }
    *code = int(whole);
    return texts[*code];
}

// Only codes 0 to 4 have a word. Any other code gives an empty text.
QString dealTypeText(int code)
{
    static const QString texts[] = {QStringLiteral("buy"), QStringLiteral("sell"), QStringLiteral("balance"),
                                    QStringLiteral("credit"), QStringLiteral("charge")};
    return code >= 0 && code < 5 ? texts[code] : QString();
}

// What one load reads and adds up besides the rows.
struct HistoryLoad
{
    // This is a reference, so a HistoryLoad must not outlive the store it was built on. One set of
    // totals gathers the positions, deals and orders of a single reply.
    const SymbolDataStorage& symbols;
    HistoryTotals totals;
};

// Price digits of an order or a deal: the symbol store's, else the record's.
int historyDigits(const SymbolDataStorage& symbols, const QString& symbol, int recordDigits)
{
    // A digits value of 0 from the store counts as unknown. For example, store 0 and record 5 give
    // 5, while store 3 and record 5 give 3.
    const int known = symbols.digits(symbol);
    return known != 0 ? known : recordDigits;
}

// A closed position uses its own digits and never the symbol store's. It adds its profit and
// commission to the load's totals.
void addClosedPositionRow(HistoryTableModel* table, const TradeHistoryReply::ClosedPosition& position,
                          HistoryLoad& load)
{
    HistoryTotals& totals = load.totals;
    totals.profit += position.profit;
    totals.commission += position.commission;
    const int digits = position.digits;

    const int row = table->addRow();
    table->setText(row, PosSymbol, position.symbol);
    table->setNumber(row, PosTicket, position.ticket);
    table->setTime(row, PosOpenTime, position.openTime);
    table->setWord(row, PosType, position.type);
    // Only the exact type "buy" gets the buy icon. Any other type, including an empty one, shows
    // the sell icon.
    table->setIcon(row, position.type == QLatin1String("buy") ? Icon::Buy : Icon::Sell);
    table->setAmount(row, PosVolume, position.volume);
    table->setPriceOrEmpty(row, PosStopLoss, position.stopLoss, digits);
    table->setPriceOrEmpty(row, PosTakeProfit, position.takeProfit, digits);
    table->setPrice(row, PosOpenPrice, position.openPrice, digits);
    table->setPrice(row, PosClosePrice, position.closePrice, digits);
    table->setAmount(row, PosSwap, position.swap);
    table->setAmount(row, PosCommission, position.commission);
    table->setAmount(row, PosProfit, position.profit);
    // A close time of zero or less leaves the cell as an empty text instead of a converted time.
    if (position.closeTime > 0)
        table->setTime(row, PosCloseTime, position.closeTime);
    else
        table->setText(row, PosCloseTime, QString());
}

// A deal's totals take swap and fee for every deal. Balance and credit deals also pass their
// profit field on as the amount.
void addDealRow(HistoryTableModel* table, const Deal& deal, HistoryLoad& load)
{
    HistoryTotals& totals = load.totals;
    const int digits = historyDigits(load.symbols, deal.symbol, deal.digits);

    const int row = table->addRow();
    table->setText(row, DealSymbol, deal.symbol);
    table->setNumber(row, DealTicket, deal.ticket);
    table->setTime(row, DealTime, deal.time);
    // The deal kind decides which cells get data and whether the row gets an icon.
    switch (deal.type) {
    case Deal::Buy:
    case Deal::Sell:
        table->setNumber(row, DealOrder, deal.order);
        table->setWord(row, DealType, dealTypeText(deal.type));
        table->setAmount(row, DealVolume, deal.volume);
        table->setPrice(row, DealPrice, deal.price, digits);
        table->setIcon(row, deal.type == Deal::Buy ? Icon::Buy : Icon::Sell);
        break;
    // Non-trade deals blank the order, volume and price cells. Only balance and credit change the
    // totals here, so a charge adds nothing beyond the swap and fee below.
    case Deal::Balance:
    case Deal::Credit:
    case Deal::Charge:
        for (int column : {DealOrder, DealVolume, DealPrice})
            table->setText(row, column, QString());
        table->setWord(row, DealType, dealTypeText(deal.type));
        if (deal.type == Deal::Balance)
            totals.addBalanceOperation(deal.profit);
        else if (deal.type == Deal::Credit)
            totals.credit += deal.profit;
        break;
    // In this case the row has no type word and no icon.
    default:
        // An unknown kind of deal: those cells stay empty of any data.
        break;
    }
    // These cells and the comment-based colouring apply to every deal, whatever its kind.
    table->setAmount(row, DealSwap, deal.swap);
    table->setAmount(row, DealCommission, deal.commission);
    table->setAmount(row, DealProfit, deal.profit);
    table->setText(row, DealComment, deal.comment);
    table->colorHistoryRow(row, deal.comment);
    // Swap and fee are added even for deal kinds the switch does not know.
    totals.swap += deal.swap;
    totals.fee += deal.fee;
}

// Each order counts towards the total before any check, so an order with an unknown type or state
// still counts.
void addOrderRow(HistoryTableModel* table, const TradeHistoryReply::Order& order, HistoryLoad& load)
{
    HistoryTotals& totals = load.totals;
    ++totals.total;
    const int digits = historyDigits(load.symbols, order.symbol, order.digits);

    const int row = table->addRow();
    table->setText(row, OrdSymbol, order.symbol);
    table->setNumber(row, OrdTicket, order.ticket);
    table->setTime(row, OrdTime, order.time);
    // An empty type text leaves the type cell unset and gives the row no pending icon.
    const QString type = orderTypeText(order.type);
    if (!type.isEmpty()) {
        table->setWord(row, OrdType, type);
        table->setIcon(row, Icon::Pending);
    }
    table->setAmount(row, OrdVolume, order.volume);
    table->setPriceOrEmpty(row, OrdStopLoss, order.stopLoss, digits);
    table->setPriceOrEmpty(row, OrdTakeProfit, order.takeProfit, digits);
    table->setPrice(row, OrdPrice, order.price, digits);
    table->setPriceOrEmpty(row, OrdTriggerPrice, order.triggerPrice, digits);

    // The value stays -1 unless orderStateText finds a known state.
    int state = -1;
    const QString stateText = orderStateText(order.state, &state);
    // An out-of-range state leaves the state cell unset and counts as neither canceled nor filled.
    if (stateText.isEmpty())
        return;
    table->setWord(row, OrdState, stateText);
    // Codes 2 and 4 are "canceled" and "filled" in orderStateText's table.
    if (state == 2)
        ++totals.canceled;
    else if (state == 4)
        ++totals.filled;
}

// Columns sized to the header and the texts that may be widest, the totals
// text over the columns it spans; a view shows the rows only on a later
// paint, so nothing here walks every row's text.
void fitHistoryColumns(QTableView* view, const HistoryTableModel* model, int totalsSpan, const QFont& totalsFont)
{
    // The model gives one list of candidate texts per column.
    QVector<QStringList> texts(model->columnCount());
    for (int column = 0; column < texts.size(); ++column)
        texts[column] = model->widestTexts(column);
    // The last row is the totals row. On an empty model the index is invalid, so the text is
    // empty.
    const QString totals = model->index(model->rowCount() - 1, 0).data().toString();
    // Column 0 is passed as the icon column when the model has icons, and -1 when it has none.
    ColumnFitter::fitColumns(view, texts, model->hasIcons() ? 0 : -1, {totals, totalsFont, totalsSpan});
}

// The totals row of a load spans the first columns, no other row.
void showTotalsRow(QTableView* view, int span)
{
    // Spans are cleared first, so the span set by an earlier load, which may sit on another row,
    // does not remain.
    view->clearSpans();
    // The span starts at column 0 of the last row and covers span columns.
    view->setSpan(view->model()->rowCount() - 1, 0, 1, span);
}

// The first four values index the period actions in the table menu. PeriodCustom gets no check
// mark there.
enum HistoryPeriod { PeriodToday, PeriodWeek, PeriodMonth, PeriodAll, PeriodCustom };

// The result is seconds since the epoch at the local-time midnight that starts the date.
qint64 startOfDay(const QDate& date)
{
    return date.startOfDay().toSecsSinceEpoch();
}

} // namespace

// Every table is set up before any signal is connected, so the models exist when the first history
// reply arrives.
HistoryPanel::HistoryPanel(const Tables& tables, TradeClient* tradeClient, TradeHistoryRefresh* historyRefresh,
                           SymbolDataStorage* symbolStore, QObject* parent)
    : QObject(parent)
    , tables(tables)
    , tradeClient(tradeClient)
    , historyRefresh(historyRefresh)
    , symbolStore(symbolStore)
{
    // The application's font in bold is used for the totals rows and when fitting the columns to
    // the totals text.
    boldFont = QGuiApplication::font();
    boldFont.setWeight(QFont::Bold);
    setupTables();
    // Each history reply loads all three tables at once.
    connect(historyRefresh, &TradeHistoryRefresh::historyReplied, this, &HistoryPanel::historyTableLoad);
    // The three tables share one context menu handler.
    for (QTableView* table : {tables.positions, tables.orders, tables.deals})
        connect(table, &QWidget::customContextMenuRequested, this, &HistoryPanel::historyTableContext);
}

void HistoryPanel::setupTables()
{
    // The three header lists must keep the order of PositionColumn, OrderColumn and DealColumn;
    // each entry's index is a column number.
    const QStringList historyHeaders[] = {
        {QStringLiteral("symbol"), QStringLiteral("ticket"), QStringLiteral("open time"), QStringLiteral("type"),
         QStringLiteral("volume"), QStringLiteral("s/l"), QStringLiteral("t/p"), QStringLiteral("price (open)"),
         QStringLiteral("price"), QStringLiteral("swap"), QStringLiteral("commission"), QStringLiteral("profit"),
         QStringLiteral("close time")},
        {QStringLiteral("symbol"), QStringLiteral("ticket"), QStringLiteral("time"), QStringLiteral("type"),
         QStringLiteral("volume"), QStringLiteral("s/l"), QStringLiteral("t/p"), QStringLiteral("price"),
         QStringLiteral("price"), QStringLiteral("state")},
        {QStringLiteral("symbol"), QStringLiteral("ticket"), QStringLiteral("order"), QStringLiteral("time"),
         QStringLiteral("type"), QStringLiteral("volume"), QStringLiteral("price"), QStringLiteral("swap"),
         QStringLiteral("commission"), QStringLiteral("profit"), QStringLiteral("comment")},
    };
    QTableView* history[] = {tables.positions, tables.orders, tables.deals};
    // These are pointers to the member pointers, so the loop can store each new model into its own
    // field.
    HistoryTableModel** models[] = {&positionRows, &orderRows, &dealRows};
    for (int i = 0; i < 3; ++i) {
        QTableView* table = history[i];
        // The panel is the model's parent, so the panel owns it. Each view only shows its model.
        auto* model = new HistoryTableModel(historyHeaders[i], this);
        model->setTotalsFont(boldFont);
        *models[i] = model;
        table->setModel(model);
        table->setAlternatingRowColors(true);
        table->setItemDelegate(new CellTextDelegate(table));
        table->verticalHeader()->hide();
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        // The table emits customContextMenuRequested only under this policy. The constructor
        // connects that signal to the menu.
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        selectWholeRows(table);
        styleTableWidget(table);
    }
    // The positions table starts as the only one shown, matching historySwitch(0).
    tables.orders->hide();
    tables.deals->hide();
}

void HistoryPanel::setHeaderLabels(const QStringList& positions, const QStringList& orders, const QStringList& deals)
{
    positionRows->setHeaderLabels(positions);
    orderRows->setHeaderLabels(orders);
    dealRows->setHeaderLabels(deals);
}

void HistoryPanel::clear()
{
    // Zeroing the shown totals means a later retranslate or statement shows zero figures instead
    // of those of the last load.
    shownTotals = HistoryTotals();
    for (HistoryTableModel* model : {positionRows, dealRows, orderRows})
        model->clear();
}

void HistoryPanel::setStatementSource(std::function<void(StatementReport::Input&)> source)
{
    statementSource = std::move(source);
}

// Empty where a row has no cell.
QList<QStringList> HistoryPanel::tableTexts(const QAbstractItemModel* table)
{
    QList<QStringList> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QModelIndex cell = table->index(row, column);
            // Where a cell has a SourceRole value, that English text is taken instead of the
            // translated display text.
            const QVariant english = cell.data(TableWords::SourceRole);
            texts << (english.isValid() ? english.toString() : cell.data().toString());
        }
        rows << texts;
    }
    return rows;
}

void HistoryPanel::historyTableLoad(const TradeHistoryReply& history)
{
    // The trade client's time zone is passed to each model for showing the row times.
    const QTimeZone zone = tradeClient->timeZone();
    HistoryLoad load{*symbolStore, {}};

    // Each model is told how many rows to expect. The three loops share one HistoryLoad, so its
    // totals combine positions, deals and orders.
    positionRows->beginLoad(history.positions.size(), zone);
    for (const TradeHistoryReply::ClosedPosition& position : history.positions)
        addClosedPositionRow(positionRows, position, load);
    dealRows->beginLoad(history.deals.size(), zone);
    for (const Deal& deal : history.deals)
        addDealRow(dealRows, deal, load);
    orderRows->beginLoad(history.orders.size(), zone);
    for (const TradeHistoryReply::Order& order : history.orders)
        addOrderRow(orderRows, order, load);

    using Wording = HistoryTotals::Wording;
    // The totals are kept so that retranslate and the statement can reuse this load's figures
    // later.
    shownTotals = load.totals;
    // Each totals row gets its text in the installed language and in English.
    positionRows->endLoad(load.totals.positionsText(), load.totals.positionsText(Wording::English));
    orderRows->endLoad(load.totals.ordersText(), load.totals.ordersText(Wording::English));
    dealRows->endLoad(load.totals.dealsText(), load.totals.dealsText(Wording::English));
    // The spans and the column fitting come only after endLoad, when each model's last row is its
    // totals row.
    for (const ShownTable& table : shownTables()) {
        showTotalsRow(table.view, table.span);
        fitHistoryColumns(table.view, table.model, table.span, boldFont);
    }
}

// This pairs each view with its model and the number of columns its totals row spans.
QVector<HistoryPanel::ShownTable> HistoryPanel::shownTables() const
{
    return {{tables.positions, positionRows, positionTotalsSpan},
            {tables.deals, dealRows, dealTotalsSpan},
            {tables.orders, orderRows, orderTotalsSpan}};
}

// The words and the totals rows in the language installed now; the
// columns fit the new texts.
void HistoryPanel::retranslate()
{
    using Wording = HistoryTotals::Wording;
    // The totals texts are rebuilt from the kept totals, so the figures stay those of the last
    // load.
    positionRows->retranslate(shownTotals.positionsText(), shownTotals.positionsText(Wording::English));
    orderRows->retranslate(shownTotals.ordersText(), shownTotals.ordersText(Wording::English));
    dealRows->retranslate(shownTotals.dealsText(), shownTotals.dealsText(Wording::English));
    for (const ShownTable& table : shownTables()) {
        // An empty model is skipped, because fitting reads the totals text from its last row.
        if (table.model->rowCount() > 0)
            fitHistoryColumns(table.view, table.model, table.span, boldFont);
    }
}

// Index 0 shows positions, 1 shows orders and 2 shows deals. Any other index leaves the visibility
// as it is.
void HistoryPanel::historySwitch(int index)
{
    QTableView* shown[] = {tables.positions, tables.orders, tables.deals};
    if (index < 0 || index > 2)
        return;
    for (int i = 0; i < 3; ++i)
        shown[i]->setVisible(i == index);
}

void HistoryPanel::setStatementOpener(std::function<bool(const QUrl&)> opener)
{
    statementOpener = std::move(opener);
}

void HistoryPanel::historyTableContext(QPoint pos)
{
    // The menu lives on the stack and exec blocks until an action is chosen or the menu is
    // dismissed.
    QMenu menu;
    QAction* positions = menu.addAction(QCoreApplication::translate("Client_Terminal", "Positions"));
    QAction* orders = menu.addAction(QCoreApplication::translate("Client_Terminal", "Orders"));
    QAction* deals = menu.addAction(QCoreApplication::translate("Client_Terminal", "Deals"));
    QMenu* period = menu.addMenu(QCoreApplication::translate("Client_Terminal", "Period"));
    QAction* periods[] = {
        period->addAction(QCoreApplication::translate("Client_Terminal", "Today")),
        period->addAction(QCoreApplication::translate("Client_Terminal", "This week")),
        period->addAction(QCoreApplication::translate("Client_Terminal", "This month")),
        period->addAction(QCoreApplication::translate("Client_Terminal", "All")),
    };
    QAction* custom = period->addAction(QCoreApplication::translate("Client_Terminal", "Custom date"));
    QMenu* report = menu.addMenu(QCoreApplication::translate("Client_Terminal", "Report"));
    QAction* statement = report->addAction(QCoreApplication::translate("Client_Terminal", "HTML (Web Browser)"));
    // Only a preset period gets the check mark; after a custom range no entry is checked.
    if (historyPeriod >= PeriodToday && historyPeriod <= PeriodAll)
        periods[historyPeriod]->setIcon(QIcon(QStringLiteral(":/icon/check.png")));

    // The three tables share one place, so any of them maps the point.
    QAction* chosen = menu.exec(tables.positions->mapToGlobal(pos));
    // A dismissed menu returns null and changes nothing.
    if (!chosen)
        return;

    // Every preset range ends at the local start of tomorrow, so today is included in full. For
    // today as day D, Today asks from the start of D-1 to the start of D+1.
    const QDate today = QDate::currentDate();
    const qint64 tomorrow = startOfDay(today.addDays(1));
    if (chosen == positions) {
        historySwitch(0);
    } else if (chosen == orders) {
        historySwitch(1);
    } else if (chosen == deals) {
        historySwitch(2);
    } else if (chosen == periods[PeriodToday]) {
        historyRefresh->request(startOfDay(today.addDays(-1)), tomorrow);
        historyPeriod = PeriodToday;
    } else if (chosen == periods[PeriodWeek]) {
        historyRefresh->request(startOfDay(today.addDays(-7)), tomorrow);
        historyPeriod = PeriodWeek;
    } else if (chosen == periods[PeriodMonth]) {
        historyRefresh->request(startOfDay(today.addDays(-30)), tomorrow);
        historyPeriod = PeriodMonth;
    } else if (chosen == periods[PeriodAll]) {
        // All sends 0 and -1 instead of computed bounds.
        historyRefresh->request(0, -1);
        historyPeriod = PeriodAll;
    } else if (chosen == custom) {
        requestCustomHistory();
    } else if (chosen == statement) {
        writeStatement();
    }
}

void HistoryPanel::requestCustomHistory()
{
    // The dialog starts with "D to D", where D is today's date, as a sample of the expected
    // format.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QInputDialog dialog(tables.positions);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(QCoreApplication::translate("Client_Terminal", "Select Custom Date Range"));
    dialog.setLabelText(QCoreApplication::translate("Client_Terminal", "Enter the start and the end date:"));
    dialog.setTextValue(QStringLiteral("%1 to %2").arg(today, today));
    // The dialog lays itself out when first shown and would then size itself
    // to its contents; the fixed size comes after that.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // Removing the size constraint lets the fixed size below hold instead of the layout's own
    // sizing.
    if (QLayout* layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    dialog.setFixedSize(400, 150);
    // A cancelled dialog requests nothing and keeps the current period.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString text = dialog.textValue();
    if (text.isEmpty())
        return;

    // The separator must be exactly " to " with single spaces. A text like "a to b to c" splits
    // into three parts and gets the format warning.
    const QStringList parts = text.split(QStringLiteral(" to "));
    if (parts.size() != 2) {
        MessageBox::warning(
            tables.positions, QCoreApplication::translate("Client_Terminal", "Input Error"),
            QCoreApplication::translate("Client_Terminal", "Please use the format: YYYY-MM-DD to YYYY-MM-DD."));
        return;
    }
    // The parse is strict: a date such as "2024-2-5" without leading zeros is invalid.
    const QDate from = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    const QDate to = QDate::fromString(parts[1], QStringLiteral("yyyy-MM-dd"));
    if (!from.isValid() || !to.isValid()) {
        MessageBox::warning(
            tables.positions, QCoreApplication::translate("Client_Terminal", "Invalid Date Format"),
            QCoreApplication::translate("Client_Terminal", "Please enter valid dates in the format YYYY-MM-DD."));
        return;
    }
    // Equal dates are accepted and request a single day.
    if (from > to) {
        MessageBox::warning(
            tables.positions, QCoreApplication::translate("Client_Terminal", "Invalid Dates"),
            QCoreApplication::translate("Client_Terminal", "The start date must be before or equal to the end date."));
        return;
    }
    // The end bound is the start of the day after "to", so that last day is included. From D to D
    // asks for exactly one day.
    historyRefresh->request(startOfDay(from), startOfDay(to.addDays(1)));
    historyPeriod = PeriodCustom;
    Logger::instance()->log(QStringLiteral("History Request"),
                            LogText(QT_TRANSLATE_NOOP("Journal", "Requested period: Custom date from %1 to %2"),
                                    {from.toString(Qt::TextDate), to.toString(Qt::TextDate)})
                                .withLineAt(0, LogText::textDate(from))
                                .withLineAt(1, LogText::textDate(to)));
}

// The save dialog proposes the file name made from the login that the statement source supplies.
void HistoryPanel::writeStatement()
{
    // The proposed name holds only the login; the user picks the folder.
    const QString path =
        QFileDialog::getSaveFileName(tables.positions, QCoreApplication::translate("Client_Terminal", "Save File"),
                                     StatementReport::fileName(statementInput().login),
                                     QCoreApplication::translate("Client_Terminal", "HTML Files(*.html)"));
    // An empty path means the dialog was cancelled, so nothing is written.
    if (path.isEmpty())
        return;
    // Written aside and swapped in whole: a failed write leaves an earlier
    // statement of that name as it was, and nothing half-written is opened.
    const QByteArray html = statementHtml();
    QSaveFile file(path);
    // A short write counts as a failure, the same as a failed open or a failed commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size() || !file.commit()) {
        // The reason is read before cancelWriting discards the pending file.
        const QString reason = file.errorString();
        file.cancelWriting();
        Logger::instance()->log(
            QStringLiteral("Report Request"),
            LogText(QT_TRANSLATE_NOOP("Journal", "HTML report not saved as %1: %2"), {path, reason}));
        MessageBox::warning(
            tables.positions, QCoreApplication::translate("Client_Terminal", "Account Statement"),
            QCoreApplication::translate("Client_Terminal", "The statement could not be saved as %1:\n%2")
                .arg(path, reason));
        return;
    }
    Logger::instance()->log(QStringLiteral("Report Request"),
                            LogText(QT_TRANSLATE_NOOP("Journal", "Requested HTML report saved as: %1"), {path}));
    const QUrl url = QUrl::fromLocalFile(path);
    // The opener's boolean result is ignored.
    if (statementOpener)
        statementOpener(url);
    else
        QDesktopServices::openUrl(url);
}

// Without a source, the statement gets a default-constructed Input.
StatementReport::Input HistoryPanel::statementInput() const
{
    StatementReport::Input input;
    if (statementSource)
        statementSource(input);
    return input;
}

QByteArray HistoryPanel::statementHtml() const
{
    // The closed rows come only from the positions table, in English. The figures are the kept
    // totals of the load on show, whatever period the menu now marks.
    StatementReport::Input input = statementInput();
    input.closedRows = tableTexts(positionRows);
    input.figures.profit = shownTotals.profit;
    input.figures.deposit = shownTotals.deposit;
    input.figures.withdraw = shownTotals.withdraw;
    input.figures.swap = shownTotals.swap;
    input.date = QDate::currentDate();
    return StatementReport(input).html();
}
