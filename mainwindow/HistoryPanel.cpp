// Texts keep the main window's translation context: their catalogue entries
// were made there.
#include "HistoryPanel.h"

#include "ColumnFitter.h"
#include "FooterItem.h"
#include "HistoryTotals.h"
#include "JsonRead.h"
#include "Logger.h"
#include "MessageBox.h"
#include "PriceText.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "ServerTimeText.h"
#include "SymbolDataStorage.h"
#include "TableWords.h"
#include "TableStyle.h"
#include "TradeClient.h"
#include "TradeHistoryRefresh.h"
#include "TradeHistoryRefresh.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonArray>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QTableWidget>
#include <cmath>

namespace {

namespace Key = Protocol::Key;
using JsonRead::toDouble;
using JsonRead::toInt;
using JsonRead::toString;

enum PositionColumn { PosSymbol, PosTicket, PosOpenTime, PosType, PosVolume, PosStopLoss, PosTakeProfit,
                      PosOpenPrice, PosClosePrice, PosSwap, PosCommission, PosProfit, PosCloseTime };
enum OrderColumn { OrdSymbol, OrdTicket, OrdTime, OrdType, OrdVolume, OrdStopLoss, OrdTakeProfit, OrdPrice,
                   OrdTriggerPrice, OrdState };
enum DealColumn { DealSymbol, DealTicket, DealOrder, DealTime, DealType, DealVolume, DealPrice, DealSwap,
                  DealCommission, DealProfit, DealComment };

// Columns spanned by each totals row.
constexpr int positionTotalsSpan = 11;
constexpr int orderTotalsSpan = 10;
constexpr int dealTotalsSpan = 8;

enum DealType { DealBuy, DealSell, DealBalance, DealCredit, DealCharge };

constexpr Qt::ItemFlags readOnlyFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

const QColor takeProfitTint(173, 216, 230);
const QColor stopLossTint(255, 182, 193);

QString orderTypeText(int code)
{
    return QLatin1String(Protocol::OrderType::text(code));
}

// The state arrives as a number; a fraction is cut towards zero.
QString orderStateText(double state, int* code)
{
    static const char* const texts[] = {"started", "placed", "canceled", "partial",
                                        "filled",  "rejected", "expired"};
    const double whole = std::trunc(state);
    if (!(whole >= 0.0 && whole < 7.0)) {
        *code = -1;
        return QString();
    }
    *code = int(whole);
    return QLatin1String(texts[*code]);
}

QString dealTypeText(int code)
{
    static const char* const texts[] = {"buy", "sell", "balance", "credit", "charge"};
    return code >= 0 && code < 5 ? QLatin1String(texts[code]) : QString();
}

// A missing key or one that is not an array reads as an empty array; an
// element that is not an object reads as an object without keys.
QJsonArray arrayOf(const QJsonObject& reply, QLatin1String key)
{
    return reply.value(key).toArray();
}

QString lots(const QJsonObject& record)
{
    return PriceText::amount(toDouble(record.value(Key::Volume)) / Protocol::LotUnits);
}

QString priceOrEmpty(double value, int digits)
{
    return value == 0.0 ? QString() : PriceText::price(value, digits);
}

// Writes the cells of one row of a table whose rows already exist. A cell
// item left by the previous load is given the new text instead of being
// replaced: a reply of thousands of rows then costs no item allocation for
// the rows both loads have. An item dressed for another role (an icon, a
// tint, the totals row) is replaced by a plain one; cells this load leaves
// empty lose their old item when the writer is done with the row.
class RowWriter
{
public:
    RowWriter(QTableWidget* table, int row)
        : m_table(table)
        , m_row(row)
    {
    }
    ~RowWriter()
    {
        for (int column = 0; column < m_table->columnCount(); ++column) {
            if (!(m_written & (1u << column)))
                delete m_table->takeItem(m_row, column);
        }
    }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // A word the tables translate (a side, a type, a state).
    QTableWidgetItem* putWord(int column, const QString& english)
    {
        QTableWidgetItem* item = put(column, english);
        TableWords::setWord(item, cellText(english));
        return item;
    }

    QTableWidgetItem* put(int column, const QString& text)
    {
        m_written |= 1u << column;
        QTableWidgetItem* item = m_table->item(m_row, column);
        if (isPlain(item)) {
            item->setText(cellText(text));
            return item;
        }
        item = new FooterItem(cellText(text));
        item->setFlags(readOnlyFlags);
        m_table->setItem(m_row, column, item);
        return item;
    }

    void icon(const QIcon& icon) { m_table->item(m_row, 0)->setIcon(icon); }

private:
    static bool isPlain(const QTableWidgetItem* item)
    {
        return item && item->flags() == readOnlyFlags && !item->data(Qt::DecorationRole).isValid()
            && !item->data(Qt::BackgroundRole).isValid() && !item->data(Qt::FontRole).isValid()
            && !item->data(FooterItem::TotalsRole).isValid() && !item->data(TableWords::SourceRole).isValid();
    }

    QTableWidget* m_table;
    int m_row;
    quint32 m_written = 0; // columns put in this load
};

// The icons of the rows, made once: loading an icon per row (or per load)
// costs more than the rest of the row.
struct HistoryIcons
{
    QIcon buy{QStringLiteral(":/icon/buy.png")};
    QIcon sell{QStringLiteral(":/icon/sell.png")};
    QIcon pending{QStringLiteral(":/icon/pending_order.png")};

    static const HistoryIcons& shared()
    {
        static const HistoryIcons icons;
        return icons;
    }
};

// What one load reads and adds up besides the rows.
struct HistoryLoad
{
    const SymbolDataStorage& symbols;
    ServerTimeText times;
    const HistoryIcons& icons = HistoryIcons::shared();
    HistoryTotals totals;
};

void appendTotalsRow(QTableWidget* table, int span, const QString& text, const QString& english, const QFont& font)
{
    const int row = table->rowCount() - 1;
    QTableWidgetItem* item = RowWriter(table, row).put(0, text);
    TableWords::setText(item, text, english);
    item->setData(FooterItem::TotalsRole, true);
    item->setFont(font);
    table->setSpan(row, 0, 1, span);
}

// Readies a table for a load of `rows` data rows and a totals row; the rows
// both loads have keep their items for the writer to reuse. Until
// endFill the view neither sorts nor repaints, and hears of no single cell:
// it has the new rows already and reads the cells when it next paints.
void beginFill(QTableWidget* table, int rows)
{
    table->setUpdatesEnabled(false);
    table->setSortingEnabled(false);
    table->clearSpans();
    table->clearSelection();
    table->setRowCount(rows + 1);
    table->model()->blockSignals(true);
}

void endFill(QTableWidget* table)
{
    table->model()->blockSignals(false);
    ColumnFitter::fitColumns(table);
    table->setUpdatesEnabled(true);
    table->viewport()->update();
}

// Price digits of an order or a deal: the symbol store's, else the record's.
int historyDigits(const SymbolDataStorage& symbols, const QString& symbol, const QJsonObject& record)
{
    const int known = symbols.digits(symbol);
    return known != 0 ? known : toInt(record.value(Key::Digits));
}

void addClosedPositionRow(QTableWidget* table, int rowIndex, const QJsonObject& position, HistoryLoad& load)
{
    HistoryTotals& totals = load.totals;
    const ServerTimeText& times = load.times;
    const double profit = toDouble(position.value(Key::Profit));
    const double commission = toDouble(position.value(Key::Commission));
    const double swap = toDouble(position.value(Key::Swap));
    totals.profit += profit;
    totals.commission += commission;

    const int digits = toInt(position.value(Key::Digits));
    const QString type = toString(position.value(Key::Type));
    const int closeTime = toInt(position.value(Key::CloseTime));

    RowWriter row(table, rowIndex);
    row.put(PosSymbol, toString(position.value(Key::Symbol)));
    row.put(PosTicket, QString::number(toInt(position.value(Key::Ticket))));
    row.put(PosOpenTime, times.dateTime(toInt(position.value(Key::Time))));
    row.putWord(PosType, type);
    row.icon(type == QLatin1String("buy") ? load.icons.buy : load.icons.sell);
    row.put(PosVolume, lots(position));
    row.put(PosStopLoss, priceOrEmpty(toDouble(position.value(Key::StopLoss)), digits));
    row.put(PosTakeProfit, priceOrEmpty(toDouble(position.value(Key::TakeProfit)), digits));
    row.put(PosOpenPrice, PriceText::price(toDouble(position.value(Key::OpenPrice)), digits));
    row.put(PosClosePrice, PriceText::price(toDouble(position.value(Key::ClosePrice)), digits));
    row.put(PosSwap, PriceText::amount(swap));
    row.put(PosCommission, PriceText::amount(commission));
    row.put(PosProfit, PriceText::amount(profit));
    row.put(PosCloseTime, closeTime > 0 ? times.dateTime(closeTime) : QString());
}

void addDealRow(QTableWidget* table, int rowIndex, const QJsonObject& deal, HistoryLoad& load)
{
    HistoryTotals& totals = load.totals;
    const ServerTimeText& times = load.times;
    const SymbolDataStorage& symbols = load.symbols;
    const QString symbol = toString(deal.value(Key::Symbol));
    const int digits = historyDigits(symbols, symbol, deal);
    const int type = toInt(deal.value(Key::Type));
    const double profit = toDouble(deal.value(Key::Profit));
    const double swap = toDouble(deal.value(Key::Swap));

    RowWriter row(table, rowIndex);
    row.put(DealSymbol, symbol);
    row.put(DealTicket, QString::number(toInt(deal.value(Key::Ticket))));
    row.put(DealTime, times.dateTime(toInt(deal.value(Key::Time))));
    switch (type) {
    case DealBuy:
    case DealSell:
        row.put(DealOrder, QString::number(toInt(deal.value(Key::Order))));
        row.putWord(DealType, dealTypeText(type));
        row.put(DealVolume, lots(deal));
        row.put(DealPrice, PriceText::price(toDouble(deal.value(Key::Price)), digits));
        row.icon(type == DealBuy ? load.icons.buy : load.icons.sell);
        break;
    case DealBalance:
    case DealCredit:
    case DealCharge:
        row.put(DealOrder, QString());
        row.putWord(DealType, dealTypeText(type));
        row.put(DealVolume, QString());
        row.put(DealPrice, QString());
        if (type == DealBalance)
            totals.addBalanceOperation(profit);
        else if (type == DealCredit)
            totals.credit += profit;
        break;
    default:
        // An unknown kind of deal: those cells stay without an item.
        break;
    }
    row.put(DealSwap, PriceText::amount(swap));
    row.put(DealCommission, PriceText::amount(toDouble(deal.value(Key::Commission))));
    row.put(DealProfit, PriceText::amount(profit));
    row.put(DealComment, toString(deal.value(Key::Comment)));
    totals.swap += swap;
    totals.fee += toDouble(deal.value(Key::Fee));
}

void addOrderRow(QTableWidget* table, int rowIndex, const QJsonObject& order, HistoryLoad& load)
{
    HistoryTotals& totals = load.totals;
    const ServerTimeText& times = load.times;
    const SymbolDataStorage& symbols = load.symbols;
    ++totals.total;
    const QString symbol = toString(order.value(Key::Symbol));
    const int digits = historyDigits(symbols, symbol, order);

    RowWriter row(table, rowIndex);
    row.put(OrdSymbol, symbol);
    row.put(OrdTicket, QString::number(toInt(order.value(Key::Ticket))));
    row.put(OrdTime, times.dateTime(toInt(order.value(Key::Time))));
    const QString type = orderTypeText(toInt(order.value(Key::Type)));
    if (!type.isEmpty()) {
        row.putWord(OrdType, type);
        row.icon(load.icons.pending);
    }
    row.put(OrdVolume, lots(order));
    row.put(OrdStopLoss, priceOrEmpty(toDouble(order.value(Key::StopLoss)), digits));
    row.put(OrdTakeProfit, priceOrEmpty(toDouble(order.value(Key::TakeProfit)), digits));
    row.put(OrdPrice, PriceText::price(toDouble(order.value(Key::Price)), digits));
    row.put(OrdTriggerPrice, priceOrEmpty(toDouble(order.value(Key::TriggerPrice)), digits));

    int state = -1;
    const QString stateText = orderStateText(toDouble(order.value(Key::State)), &state);
    if (stateText.isEmpty())
        return;
    row.putWord(OrdState, stateText);
    if (state == 2)
        ++totals.canceled;
    else if (state == 4)
        ++totals.filled;
}


enum HistoryPeriod { PeriodToday, PeriodWeek, PeriodMonth, PeriodAll, PeriodCustom };

qint64 startOfDay(const QDate& date)
{
    return date.startOfDay().toSecsSinceEpoch();
}

} // namespace

HistoryPanel::HistoryPanel(const Tables& tables, TradeClient* tradeClient, TradeHistoryRefresh* historyRefresh,
                           SymbolDataStorage* symbolStore, QObject* parent)
    : QObject(parent)
    , tables(tables)
    , tradeClient(tradeClient)
    , historyRefresh(historyRefresh)
    , symbolStore(symbolStore)
{
    boldFont = QGuiApplication::font();
    boldFont.setWeight(QFont::Bold);
    setupTables();
    connect(tradeClient, &TradeClient::tradeHistoryReceived, this, &HistoryPanel::historyTableLoad);
    for (QTableWidget* table : {tables.positions, tables.orders, tables.deals})
        connect(table, &QWidget::customContextMenuRequested, this, &HistoryPanel::historyTableContext);
}

void HistoryPanel::setupTables()
{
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
    QTableWidget* history[] = {tables.positions, tables.orders, tables.deals};
    for (int i = 0; i < 3; ++i) {
        QTableWidget* table = history[i];
        table->setAlternatingRowColors(true);
        table->verticalHeader()->hide();
        setHeaders(table, historyHeaders[i]);
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        selectWholeRows(table);
        styleTableWidget(table);
    }
    tables.orders->hide();
    tables.deals->hide();
}

void HistoryPanel::clear()
{
    shownTotals = HistoryTotals();
    for (QTableWidget* table : {tables.positions, tables.deals, tables.orders})
        table->setRowCount(0);
}

void HistoryPanel::setStatementSource(std::function<void(StatementReport::Input&)> source)
{
    statementSource = std::move(source);
}

// Empty where a row has no cell.
QList<QStringList> HistoryPanel::tableTexts(const QTableWidget* table)
{
    QList<QStringList> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            texts << (item ? TableWords::source(item) : QString());
        }
        rows << texts;
    }
    return rows;
}

void HistoryPanel::historyTableLoad(QJsonObject response)
{
    QTableWidget* positions = tables.positions;
    QTableWidget* orders = tables.orders;
    QTableWidget* deals = tables.deals;
    const QJsonArray positionArray = arrayOf(response, Key::Positions);
    const QJsonArray dealArray = arrayOf(response, Key::Deals);
    const QJsonArray orderArray = arrayOf(response, Key::Orders);
    beginFill(positions, positionArray.size());
    beginFill(deals, dealArray.size());
    beginFill(orders, orderArray.size());
    HistoryLoad load{*symbolStore, ServerTimeText(tradeClient->timeZone()), HistoryIcons::shared(), {}};

    for (int row = 0; row < positionArray.size(); ++row)
        addClosedPositionRow(positions, row, positionArray.at(row).toObject(), load);
    styleTableWidget(positions);

    for (int row = 0; row < dealArray.size(); ++row)
        addDealRow(deals, row, dealArray.at(row).toObject(), load);
    styleTableWidget(deals);
    colorHistoryRow();

    for (int row = 0; row < orderArray.size(); ++row)
        addOrderRow(orders, row, orderArray.at(row).toObject(), load);

    shownTotals = load.totals;
    writeTotalsRows();
    for (QTableWidget* table : {positions, deals, orders})
        endFill(table);
}

void HistoryPanel::writeTotalsRows()
{
    using Wording = HistoryTotals::Wording;
    const HistoryTotals& totals = shownTotals;
    appendTotalsRow(tables.positions, positionTotalsSpan, totals.positionsText(),
                    totals.positionsText(Wording::English), boldFont);
    appendTotalsRow(tables.orders, orderTotalsSpan, totals.ordersText(), totals.ordersText(Wording::English),
                    boldFont);
    appendTotalsRow(tables.deals, dealTotalsSpan, totals.dealsText(), totals.dealsText(Wording::English), boldFont);
}

// The words and the totals rows in the language installed now.
void HistoryPanel::retranslate()
{
    for (QTableWidget* table : {tables.positions, tables.deals, tables.orders})
        TableWords::retranslate(table);
    // Only a load leaves the totals row in place; an emptied table has none.
    if (tables.deals->rowCount() > 0)
        writeTotalsRows();
    for (QTableWidget* table : {tables.positions, tables.deals, tables.orders})
        ColumnFitter::fitColumns(table);
}

void HistoryPanel::colorHistoryRow()
{
    QTableWidget* deals = tables.deals;
    for (int row = 0; row < deals->rowCount(); ++row) {
        const QTableWidgetItem* comment = deals->item(row, DealComment);
        if (!comment)
            continue;
        const QString text = comment->text().trimmed();
        QColor tint;
        if (text == QLatin1String("TP"))
            tint = takeProfitTint;
        else if (text == QLatin1String("SL") || text == QLatin1String("SO"))
            tint = stopLossTint;
        else
            continue;
        for (int column = 0; column < deals->columnCount(); ++column) {
            if (QTableWidgetItem* item = deals->item(row, column))
                item->setBackground(QBrush(tint));
        }
    }
}

void HistoryPanel::historySwitch(int index)
{
    QTableWidget* shown[] = {tables.positions, tables.orders, tables.deals};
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
    if (historyPeriod >= PeriodToday && historyPeriod <= PeriodAll)
        periods[historyPeriod]->setIcon(QIcon(QStringLiteral(":/icon/check.png")));

    // The three tables share one place, so any of them maps the point.
    QAction* chosen = menu.exec(tables.positions->mapToGlobal(pos));
    if (!chosen)
        return;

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
    if (QLayout* layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    dialog.setFixedSize(400, 150);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString text = dialog.textValue();
    if (text.isEmpty())
        return;

    const QStringList parts = text.split(QStringLiteral(" to "));
    if (parts.size() != 2) {
        MessageBox::warning(
            tables.positions, QCoreApplication::translate("Client_Terminal", "Input Error"),
            QCoreApplication::translate("Client_Terminal", "Please use the format: YYYY-MM-DD to YYYY-MM-DD."));
        return;
    }
    const QDate from = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    const QDate to = QDate::fromString(parts[1], QStringLiteral("yyyy-MM-dd"));
    if (!from.isValid() || !to.isValid()) {
        MessageBox::warning(
            tables.positions, QCoreApplication::translate("Client_Terminal", "Invalid Date Format"),
            QCoreApplication::translate("Client_Terminal", "Please enter valid dates in the format YYYY-MM-DD."));
        return;
    }
    if (from > to) {
        MessageBox::warning(
            tables.positions, QCoreApplication::translate("Client_Terminal", "Invalid Dates"),
            QCoreApplication::translate("Client_Terminal", "The start date must be before or equal to the end date."));
        return;
    }
    historyRefresh->request(startOfDay(from), startOfDay(to.addDays(1)));
    historyPeriod = PeriodCustom;
    Logger::instance()->log(QStringLiteral("History Request"),
                            QStringLiteral("Requested period: Custom date from %1 to %2")
                                .arg(from.toString(Qt::TextDate), to.toString(Qt::TextDate)));
}

void HistoryPanel::writeStatement()
{
    // The proposed name holds only the login; the user picks the folder.
    const QString path
        = QFileDialog::getSaveFileName(tables.positions, QCoreApplication::translate("Client_Terminal", "Save File"),
                                       StatementReport::fileName(statementInput().login),
                                       QCoreApplication::translate("Client_Terminal", "HTML Files(*.html)"));
    if (path.isEmpty())
        return;
    // Written aside and swapped in whole: a failed write leaves an earlier
    // statement of that name as it was, and nothing half-written is opened.
    const QByteArray html = statementHtml();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        Logger::instance()->log(QStringLiteral("Report Request"),
                                QStringLiteral("HTML report not saved as %1: %2").arg(path, reason));
        MessageBox::warning(tables.positions, QCoreApplication::translate("Client_Terminal", "Account Statement"),
                             QCoreApplication::translate("Client_Terminal", "The statement could not be saved as %1:\n%2")
                                 .arg(path, reason));
        return;
    }
    Logger::instance()->log(QStringLiteral("Report Request"),
                            QStringLiteral("Requested HTML report saved as: %1").arg(path));
    const QUrl url = QUrl::fromLocalFile(path);
    if (statementOpener)
        statementOpener(url);
    else
        QDesktopServices::openUrl(url);
}

StatementReport::Input HistoryPanel::statementInput() const
{
    StatementReport::Input input;
    if (statementSource)
        statementSource(input);
    return input;
}

QByteArray HistoryPanel::statementHtml() const
{
    StatementReport::Input input = statementInput();
    input.closedRows = tableTexts(tables.positions);
    input.figures.profit = shownTotals.profit;
    input.figures.deposit = shownTotals.deposit;
    input.figures.withdraw = shownTotals.withdraw;
    input.figures.swap = shownTotals.swap;
    input.date = QDate::currentDate();
    return StatementReport(input).html();
}
