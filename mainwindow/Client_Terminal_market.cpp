// The market watch: live quotes of the shown symbols, the tick hub, the
// search field, the account's choice of shown symbols and the table's menu.
#include "MessageBox.h"
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "AccountPaths.h"
#include "AppConstants.h"
#include "ColumnFitter.h"
#include "Logger.h"
#include "New_Order.h"
#include "PositionDataStore.h"
#include "SymbolDataStorage.h"
#include "PriceText.h"
#include "ServerTime.h"
#include "ShowSymbolDialog.h"
#include "SymbolSpecificationDialog.h"
#include "TableStyle.h"
#include "TradeClient.h"
#include "WorkspaceFiles.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <exception>

namespace {

// Interval of the single-shot timer that re-applies the saved symbol choice, so a burst of list
// changes within 50 ms ends in one applyShownSymbols call, because each start restarts the
// countdown.
constexpr int reapplyShownSymbolsDelayMs = 50;
// Only used to check whether a saved choice exists and to name it in log lines; it lets an
// unreadable saved choice be told apart from none saved.
const QLatin1String shownSymbolsFileName("shown_symbols.json");

// The order must match the texts array in fillMarketWatch and the names in
// buildMarketWatchColumnsMenu; MarketColumnCount is the array size and the loop bound, not a
// column.
enum MarketColumn { SymbolColumn, BidColumn, AskColumn, SpreadColumn, HighColumn, LowColumn, TimeColumn,
                    HighPercentColumn, LowPercentColumn, MarketColumnCount };

// Picks the tick colour from the direction of the move: blue when the value rose, red when it
// fell, black when it is equal, e.g. now 1.2345 against before 1.2340 gives blue.
QBrush directionBrush(double now, double before)
{
    if (now > before)
        return QBrush(Qt::blue);
    if (now < before)
        return QBrush(Qt::red);
    return QBrush(Qt::black);
}

// Colour by direction against the number the cell shows, then the new text.
void setMovingNumber(QTableWidget* table, QTableWidgetItem* item, double value, const QString& text)
{
    // The old value is read back from the cell's text, so the comparison uses the shown, rounded
    // price; an empty or non-numeric cell parses as 0, so a first positive price turns blue.
    item->setForeground(directionBrush(value, item->text().toDouble()));
    ColumnFitter::setText(table, item, text);
}

// A server time below 1 (unset or negative) shows a fixed zero clock instead of being formatted in
// the zone.
QString serverClock(qint64 serverTime, const QTimeZone& zone)
{
    return serverTime < 1 ? QStringLiteral("00:00:00") : formatServerTime(serverTime, zone);
}

// Widens the market dock, up to half the window, so that its fitted columns
// show whole beside the vertical scroll bar.
void widenDockFor(QMainWindow* window, QDockWidget* dock, const QTableWidget* table, int columnsWidth)
{
    // Width the table needs: fitted columns plus both frame edges plus the scroll bar, e.g. 600 +
    // 2×1 + 17 = 619; against a 580 viewport that is 39 short.
    const int needed = columnsWidth + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    const int shortBy = needed - table->viewport()->width();
    // Nothing changes when the columns already fit, or when the dock is floating or hidden, where
    // resizeDocks cannot apply.
    if (shortBy <= 0 || dock->isFloating() || !dock->isVisible())
        return;
    // Capped at half the window: a 300 px dock short by 40 in a 600 px window gets min(340, 300) =
    // 300, which is not wider, so no resize happens.
    const int width = qMin(dock->width() + shortBy, window->width() / 2);
    if (width > dock->width())
        window->resizeDocks({dock}, {width}, Qt::Horizontal);
}

// Shown instead of a trade action when the login is an investor (read-only) login.
void warnReadOnly(QWidget* parent)
{
    MessageBox::warning(parent, QCoreApplication::translate("Client_Terminal", "Warning"),
                         QCoreApplication::translate("Client_Terminal",
                                                     "Trade operations restricted in Read Only Mode."));
}

} // namespace

// Must run before any symbol list change arrives, since onSymbolListChanged starts
// shownSymbolsTimer, which is created here.
void Client_Terminal::connectMarketData()
{
    connect(symbolStore, &SymbolDataStorage::ticksUpdated, this, &Client_Terminal::onTicks);
    connect(symbolStore, &SymbolDataStorage::symbolSettingChanged, this, &Client_Terminal::onSymbolSettingChanged);
    connect(symbolStore, &SymbolDataStorage::symbolListChanged, this, &Client_Terminal::onSymbolListChanged);

    // One pending re-application however many list changes arrive at once.
    shownSymbolsTimer = new QTimer(this);
    shownSymbolsTimer->setSingleShot(true);
    shownSymbolsTimer->setInterval(reapplyShownSymbolsDelayMs);
    connect(shownSymbolsTimer, &QTimer::timeout, this, &Client_Terminal::applyShownSymbols);

    connect(ui->symbolTableWidget, &QTableWidget::itemDoubleClicked, this, &Client_Terminal::symbolDoubleClicked);
    connect(ui->symbolTableWidget, &QWidget::customContextMenuRequested, this,
            &Client_Terminal::showTickContextMenu);
}

// Returns the store's last tick for the symbol, whether or not the symbol has a row in the table.
TickData Client_Terminal::latestTick(const QString& symbol) const
{
    return symbolStore->tick(symbol);
}

// Ticks are handled one by one in batch order; onPrice catches its own exceptions, so one failing
// tick does not stop the rest of the batch.
void Client_Terminal::onTicks(const QList<TickData>& ticks)
{
    for (const TickData& tick : ticks)
        onPrice(tick);
}

// The position store takes its ticks on the same route, before the window.
void Client_Terminal::onPrice(TickData current_tick)
{
    // A tick with no symbol or a zero timestamp carries no quote and is dropped before it reaches
    // the table or the signal.
    if (current_tick.symbol.isEmpty() || current_tick.timestamp == 0)
        return;
    // The row is updated before the signal, so if the update throws, the signal is not emitted for
    // that tick; the exception is logged and swallowed.
    try {
        updateMarketWatchRow(current_tick);
        emit symbolPriceChanged(current_tick);
    } catch (const std::exception& e) {
        qCritical() << "[onPrice] Exception processing tick data:" << e.what() << "for symbol:"
                    << current_tick.symbol;
    } catch (...) {
        qCritical() << "[onPrice] Unknown exception processing tick data for symbol:" << current_tick.symbol;
    }
}

// The cached row is trusted only while its symbol cell still holds the symbol; otherwise a linear
// scan finds it. The cache is not updated here, and -1 means the symbol has no row, e.g. because
// the filter removed it.
int Client_Terminal::marketWatchRow(const QString& symbol) const
{
    const QTableWidget* table = ui->symbolTableWidget;
    const int cached = marketWatchRowOf.value(symbol, -1);
    const QTableWidgetItem* item = cached >= 0 ? table->item(cached, SymbolColumn) : nullptr;
    if (item && item->text() == symbol)
        return cached;
    for (int row = 0; row < table->rowCount(); ++row) {
        item = table->item(row, SymbolColumn);
        if (item && item->text() == symbol)
            return row;
    }
    return -1;
}

void Client_Terminal::updateMarketWatchRow(const TickData& tick)
{
    if (tick.symbol.isEmpty() || tick.timestamp == 0)
        return;
    // Symbols without a row (filtered out or not listed) are skipped without error.
    const int row = marketWatchRow(tick.symbol);
    if (row < 0)
        return;
    QTableWidget* table = ui->symbolTableWidget;
    const int digits = PriceText::clampDigits(tick.digits);
    auto cell = [&](int column) { return table->item(row, column); };

    // The tick batch hands every quote over a second time; a quote the row
    // shows already keeps its direction colours.
    const QString bid = PriceText::price(tick.bid, digits);
    const QString ask = PriceText::price(tick.ask, digits);
    // The formatted texts are compared, so a move smaller than the shown precision does not
    // repaint. When either bid or ask changes, both cells and the spread are set together.
    if (bid != cell(BidColumn)->text() || ask != cell(AskColumn)->text()) {
        setMovingNumber(table, cell(BidColumn), tick.bid, bid);
        setMovingNumber(table, cell(AskColumn), tick.ask, ask);
        const qint64 spread = PriceText::spreadPoints(tick.bid, tick.ask, digits);
        QTableWidgetItem* spreadItem = cell(SpreadColumn);
        // The spread's direction is measured against the integer shown in its cell, the same way
        // the prices are.
        spreadItem->setForeground(directionBrush(double(spread), double(spreadItem->text().toLongLong())));
        ColumnFitter::setText(table, spreadItem, QString::number(spread));
    }

    // A text grown longer (a price past a power of ten) widens its column.
    auto put = [&](int column, const QString& text) { ColumnFitter::setText(table, cell(column), text); };
    // High and low keep fixed colours, blue and red, and are rewritten on every tick, unlike bid
    // and ask.
    cell(HighColumn)->setForeground(QBrush(Qt::blue));
    put(HighColumn, PriceText::price(tick.askHigh, digits));
    cell(LowColumn)->setForeground(QBrush(Qt::red));
    put(LowColumn, PriceText::price(tick.bidLow, digits));
    // The clock is shown in the trade client's time zone, the same zone fillMarketWatch uses.
    put(TimeColumn, serverClock(tick.serverTime, tradeClient->timeZone()));
    put(HighPercentColumn, PriceText::percentFrom(tick.ask, tick.askHigh));
    put(LowPercentColumn, PriceText::percentFrom(tick.bid, tick.bidLow));
}

void Client_Terminal::fillMarketWatch()
{
    QStringList rows;
    for (const QString& symbol : qAsConst(marketWatchSymbols)) {
        // symbolFilter is stored upper-cased by onFilterSymbol, so upper-casing the symbol makes
        // the match case-insensitive; an empty filter lets every listed symbol through.
        if (symbolFilter.isEmpty() || symbol.toUpper().contains(symbolFilter))
            rows.append(symbol);
    }

    QTableWidget* table = ui->symbolTableWidget;
    // Painting is held off while every cell is replaced and turned back on before the dock is
    // widened.
    table->setUpdatesEnabled(false);
    // Clearing to zero rows first drops every old item, so each row starts with new black cells
    // rather than the previous rows' colours.
    table->setRowCount(0);
    table->setRowCount(rows.size());
    // The row cache is rebuilt to match the filtered order, which is why marketWatchRow can trust
    // it until the next change.
    marketWatchRowOf.clear();
    const QTimeZone zone = tradeClient->timeZone();
    for (int row = 0; row < rows.size(); ++row) {
        const QString& symbol = rows.at(row);
        const TickData tick = symbolStore->tick(symbol);
        const int digits = PriceText::clampDigits(symbolStore->digits(symbol));
        // Both percent columns start at 0.00% and get their real values on the row's first tick.
        const QString texts[MarketColumnCount] = {
            cellText(symbol),
            PriceText::price(tick.bid, digits),
            PriceText::price(tick.ask, digits),
            QString::number(PriceText::spreadPoints(tick.bid, tick.ask, digits)),
            PriceText::price(tick.askHigh, digits),
            PriceText::price(tick.bidLow, digits),
            serverClock(tick.serverTime, zone),
            QStringLiteral("0.00%"),
            QStringLiteral("0.00%"),
        };
        for (int column = 0; column < MarketColumnCount; ++column)
            table->setItem(row, column, new QTableWidgetItem(texts[column]));
        marketWatchRowOf.insert(symbol, row);
    }
    styleTableWidget(table);
    // Columns are fitted after styling, since the style can change text widths; the returned total
    // width drives widenDockFor.
    const int columnsWidth = ColumnFitter::fitColumns(table);
    table->setUpdatesEnabled(true);
    widenDockFor(this, ui->marketDockWidget, table, columnsWidth);
}

void Client_Terminal::onFilterSymbol()
{
    // Upper-cased once here; an unchanged filter skips the full table rebuild.
    const QString filter = ui->txt_symbol->text().toUpper();
    if (filter == symbolFilter)
        return;
    symbolFilter = filter;
    fillMarketWatch();
}

void Client_Terminal::onSymbolListChanged(QStringList symbols)
{
    // An identical list is ignored, so a repeated signal rebuilds nothing.
    if (symbols == marketWatchSymbols)
        return;
    marketWatchSymbols = symbols;
    // While applyShownSymbols toggles symbols, each toggle may send a new list; only the flag is
    // set and applyShownSymbols fills the table once at its end. The timer is not restarted
    // either, so applying does not trigger itself again.
    if (applyingShownSymbols) {
        // Applying the selection changes the list once per symbol: one fill at its end.
        marketWatchFillPending = true;
        return;
    }
    fillMarketWatch();
    // After a genuine list change, the saved choice is re-applied 50 ms later, once per burst.
    shownSymbolsTimer->start();
}

void Client_Terminal::onSymbolSettingChanged()
{
    // Default charts open only when no chart window is open, so a later setting change never adds
    // duplicate charts.
    if (ui->graphArea->subWindowList().isEmpty())
        openDefaultCharts();
    // The order ticket's symbol list joins with the order ticket.
}

QString Client_Terminal::shownSymbolsFolder() const
{
    // The account the trade client is logged in with, whatever the login
    // dialog shows meanwhile.
    const qint64 login = tradeClient->login();
    // No logged-in account (login 0 or below) gives an empty folder, which every caller treats as
    // "do nothing".
    if (login <= 0)
        return QString();
    return AccountPaths::accountFolder(tradeClient->brokerName(), login);
}

void Client_Terminal::applyShownSymbols()
{
    const QString folder = shownSymbolsFolder();
    if (folder.isEmpty())
        return;
    const WorkspaceFiles files(folder);
    const QStringList symbols = symbolStore->symbols();
    // Three cases: a readable saved choice is used as is, an existing but unreadable file shows
    // every symbol, and no file shows every symbol and saves that choice.
    if (const std::optional<QStringList> saved = files.readShownSymbolSelection()) {
        // An empty saved choice is a choice too: no symbol shown.
        shownSymbolSelection = *saved;
    } else if (QFileInfo::exists(folder + QLatin1Char('/') + shownSymbolsFileName)) {
        // Unreadable: every symbol is shown, and the file stays for the user to mend.
        shownSymbolSelection = symbols;
        Logger::instance()->log(QStringLiteral("Terminal"),
                                QStringLiteral("Cannot read %1; showing every symbol").arg(shownSymbolsFileName));
    } else {
        // Nothing saved yet: every symbol, saved once the symbols are known.
        shownSymbolSelection = symbols;
        // An empty list is not written, so the next call, once symbols are known, still finds no
        // file and saves the full list.
        if (!symbols.isEmpty())
            files.writeShownSymbols(symbols);
    }

    // A set gives constant-time lookups in the loop over every symbol.
    const QSet<QString> shown(shownSymbolSelection.cbegin(), shownSymbolSelection.cend());
    // The flag brackets the loop so onSymbolListChanged only marks a pending fill instead of
    // rebuilding the table once per symbol.
    applyingShownSymbols = true;
    for (const QString& symbol : symbols)
        symbolStore->setSymbolShown(symbol, shown.contains(symbol));
    applyingShownSymbols = false;
    // One rebuild covers every list change that arrived during the loop.
    if (marketWatchFillPending) {
        marketWatchFillPending = false;
        fillMarketWatch();
    }
    // Rows of symbols now marked not shown are hidden, including rows the rebuild did not remove.
    hideUnshownSymbolRows();
    saveMarketWatchSymbols();
}

// "symbols" follows the shown list as soon as it is known, not only at a
// clean close: a crash or kill leaves the last known list, never an empty
// file. Nothing known yet (no symbols) leaves the saved list alone.
void Client_Terminal::saveMarketWatchSymbols()
{
    const QString folder = shownSymbolsFolder();
    const QStringList shown = symbolStore->shownSymbols();
    // An empty shown list is never written, so a store without symbols yet leaves the last saved
    // list in place.
    if (folder.isEmpty() || shown.isEmpty())
        return;
    if (!WorkspaceFiles(folder).writeSymbols(shown))
        Logger::instance()->log(QStringLiteral("Terminal"),
                                QStringLiteral("Cannot write the symbol list of the account in %1").arg(folder));
}

// Takes the store's current shown symbols as the new choice, writes it, then refreshes the symbol
// list file from the same store.
void Client_Terminal::saveShownSymbols()
{
    const QString folder = shownSymbolsFolder();
    if (folder.isEmpty())
        return;
    shownSymbolSelection = symbolStore->shownSymbols();
    if (!WorkspaceFiles(folder).writeShownSymbols(shownSymbolSelection))
        Logger::instance()->log(QStringLiteral("Terminal"),
                                QStringLiteral("Cannot write %1").arg(shownSymbolsFileName));
    saveMarketWatchSymbols();
}

// Each row's visibility follows the store's shown flag for the symbol in its first column; rows
// without a symbol cell are left alone.
void Client_Terminal::hideUnshownSymbolRows()
{
    QTableWidget* table = ui->symbolTableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (const QTableWidgetItem* item = table->item(row, SymbolColumn))
            table->setRowHidden(row, !symbolStore->symbolInfo(item->text()).shown);
    }
}

void Client_Terminal::on_symbolTableWidget_itemSelectionChanged()
{
    const int row = ui->symbolTableWidget->currentRow();
    // With no current row (-1), the previously selected symbol is kept.
    if (row < 0)
        return;
    if (const QTableWidgetItem* item = ui->symbolTableWidget->item(row, SymbolColumn))
        selectedSymbol = item->text();
}

void Client_Terminal::symbolDoubleClicked(QTableWidgetItem* item)
{
    // An investor login gets a warning instead of an order ticket.
    if (isInvestorLogin) {
        warnReadOnly(this);
        return;
    }
    // The symbol comes from the first column of the clicked row, so a double click on any cell
    // opens the ticket for that row's symbol.
    if (const QTableWidgetItem* symbol = ui->symbolTableWidget->item(item->row(), SymbolColumn))
        openNewOrderForSymbol(symbol->text());
}

void Client_Terminal::openNewOrderForSymbol(const QString& symbol)
{
    openOrderTicket(symbol, New_Order::NewOrder, 0);
}

void Client_Terminal::showSymbolSpecification(const QString& symbol)
{
    if (symbol.isEmpty())
        return;
    // Not modal; the dialog deletes itself when closed, so several can be open at once.
    auto* sheet = new SymbolSpecificationDialog(symbol, symbolStore, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
}

void Client_Terminal::showTickContextMenu(QPoint pos)
{
    QTableWidget* table = ui->symbolTableWidget;
    // A right click outside any row shows no menu.
    const QTableWidgetItem* item = table->itemAt(pos);
    if (!item)
        return;
    const QTableWidgetItem* symbolItem = table->item(item->row(), SymbolColumn);
    // The symbol may be empty when the row has no symbol cell; the specification entry then does
    // nothing.
    const QString symbol = symbolItem ? symbolItem->text() : QString();

    QMenu menu(this);
    menu.addAction(ui->actionNew_Order);
    QAction* showChart = menu.addAction(tr("Show Chart"));
    QAction* changeColor = menu.addAction(tr("Change Color"));
    QAction* changeFont = menu.addAction(tr("Change Font Size"));
    menu.addSeparator();
    QAction* addHide = menu.addAction(tr("Add/Hide Symbol"));
    QAction* symbolDetails = menu.addAction(tr("Symbol Specification"));
    QAction* columns = menu.addAction(tr("Columns"));

    // Blocks until the menu closes; a null result means it was dismissed without a choice.
    QAction* chosen = menu.exec(table->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen == ui->actionNew_Order) {
        // Unlike a double click, an investor login gets no warning here; the choice just does
        // nothing.
        if (!isInvestorLogin)
            openNewOrderForSymbol(symbol);
    } else if (chosen == showChart) {
        showChartGraph(symbol);
    } else if (chosen == changeColor) {
        chooseMarketWatchColors();
    } else if (chosen == changeFont) {
        chooseMarketWatchFontSize();
    } else if (chosen == addHide) {
        showSymbolChooser();
    } else if (chosen == symbolDetails) {
        showSymbolSpecification(symbol);
    } else if (chosen == columns) {
        buildMarketWatchColumnsMenu();
    }
}

void Client_Terminal::showSymbolChooser()
{
    // Each tick of a box changes the store at once; the choice is saved with it.
    ShowSymbolDialog chooser(symbolStore, shownSymbolsFolder(), this);
    connect(&chooser, &ShowSymbolDialog::shownSymbolsChanged, this, &Client_Terminal::saveShownSymbols);
    chooser.exec();
}

void Client_Terminal::chooseMarketWatchColors()
{
    QMessageBox box(this);
    box.setWindowTitle(tr("Change Table Color"));
    box.setText(tr("Change color for:"));
    QPushButton* oneColor = box.addButton(tr("one color"), QMessageBox::ActionRole);
    QPushButton* custom = box.addButton(tr("custom design"), QMessageBox::ActionRole);
    box.exec();

    QTableWidget* table = ui->symbolTableWidget;
    // Closing the box without either button changes nothing. Either choice replaces the table's
    // whole style sheet.
    if (box.clickedButton() == oneColor) {
        const QColor color = QColorDialog::getColor(Qt::white, this, tr("Select Table Color"));
        // An invalid colour means the colour dialog was cancelled.
        if (color.isValid())
            table->setStyleSheet(
                QStringLiteral("QTableWidget { background-color: %1; alternate-background-color: %1;}")
                    .arg(color.name()));
    } else if (box.clickedButton() == custom) {
        const QColor base = QColorDialog::getColor(Qt::white, this, tr("Select Base Color"));
        if (!base.isValid())
            return;
        const QColor alternate =
            QColorDialog::getColor(QColor(240, 240, 240), this, tr("Select Alternate Color"));
        // Cancelling either colour dialog leaves the current style as it is.
        if (!alternate.isValid())
            return;
        table->setStyleSheet(
            QStringLiteral("QTableWidget { background-color: %1; alternate-background-color: %2; }")
                .arg(base.name(), alternate.name()));
    }
}

void Client_Terminal::chooseMarketWatchFontSize()
{
    const QStringList sizes = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                               QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")};
    bool accepted = false;
    const QString choice = QInputDialog::getItem(this, QStringLiteral("Select Font Size"),
                                                 QStringLiteral("Font Size:"), sizes, 0, false, &accepted);
    // A cancelled dialog, or one closed with no item, leaves the font unchanged.
    if (!accepted || choice.isEmpty())
        return;
    QTableWidget* table = ui->symbolTableWidget;
    const int size = choice.toInt();
    QFont font = table->font();
    font.setPointSize(size);
    table->setFont(font);
    // The row height follows the font: size 10 gives 15-pixel rows.
    table->verticalHeader()->setDefaultSectionSize(size + 5);
}

void Client_Terminal::buildMarketWatchColumnsMenu()
{
    // The names follow MarketColumn's order, so entry i controls header section i.
    const QStringList names = {QStringLiteral("Symbol"), QStringLiteral("Bid"), QStringLiteral("Ask"),
                               QStringLiteral("Spread"), QStringLiteral("High"), QStringLiteral("Low"),
                               QStringLiteral("Time"), QStringLiteral("Change %H"), QStringLiteral("Change %L")};
    QHeaderView* header = ui->symbolTableWidget->horizontalHeader();
    QMenu menu(this);
    for (int column = 0; column < names.size(); ++column) {
        QAction* entry = menu.addAction(names.at(column));
        entry->setCheckable(true);
        // Each entry starts checked when its column is visible, and a toggle shows or hides the
        // column at once, while the menu is still open.
        entry->setChecked(!header->isSectionHidden(column));
        connect(entry, &QAction::toggled, header, [header, column](bool visible) {
            header->setSectionHidden(column, !visible);
        });
    }
    menu.exec(QCursor::pos());
}
