// Texts keep the main window's translation context: their catalogue entries
// were made there.
#include "MarketWatchPanel.h"

#include "SessionState.h"

#include "AccountPaths.h"
#include "AppConstants.h"
#include "CellTextDelegate.h"
#include "ColumnFitter.h"
#include "Logger.h"
#include "MessageBox.h"
#include "New_Order.h"
#include "PriceText.h"
#include "QuoteBatchPainter.h"
#include "ServerTime.h"
#include "ShowSymbolDialog.h"
#include "SymbolDataStorage.h"
#include "SymbolSpecificationDialog.h"
#include "TableStyle.h"
#include "TradeClient.h"
#include "ViewportBackground.h"
#include "WorkspaceFiles.h"

#include <QAction>
#include <QColorDialog>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <exception>

namespace {

constexpr int reapplyShownSymbolsDelayMs = 50;
// How long a row out of view may keep its quote: its cells stay close to
// current for anyone reading them.
constexpr int keptQuotesDelayMs = 1000;
const QLatin1String shownSymbolsFileName("shown_symbols.json");

void warnReadOnly(QWidget* parent)
{
    MessageBox::warning(parent, QCoreApplication::translate("Client_Terminal", "Warning"),
                         QCoreApplication::translate("Client_Terminal",
                                                     "Trade operations restricted in Read Only Mode."));
}

} // namespace

MarketWatchPanel::MarketWatchPanel(QTableWidget* table, QLineEdit* filter, QAction* newOrderAction,
                                   SymbolDataStorage* symbolStore, TradeClient* tradeClient, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , filter(filter)
    , newOrderAction(newOrderAction)
    , symbolStore(symbolStore)
    , tradeClient(tradeClient)
    , watchRows(table)
{
    connect(symbolStore, &SymbolDataStorage::ticksUpdated, this, &MarketWatchPanel::onTicks);
    // The row index follows every change of the rows, whoever makes it.
    const QAbstractItemModel* model = table->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &MarketWatchPanel::invalidateRows);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &MarketWatchPanel::invalidateRows);
    connect(model, &QAbstractItemModel::rowsMoved, this, &MarketWatchPanel::invalidateRows);
    connect(model, &QAbstractItemModel::layoutChanged, this, &MarketWatchPanel::invalidateRows);
    connect(model, &QAbstractItemModel::modelReset, this, &MarketWatchPanel::invalidateRows);
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, &MarketWatchPanel::onColumnResized);
    connect(symbolStore, &SymbolDataStorage::symbolListChanged, this, &MarketWatchPanel::onSymbolListChanged);

    // One pending re-application however many list changes arrive at once.
    shownSymbolsTimer = new QTimer(this);
    shownSymbolsTimer->setSingleShot(true);
    shownSymbolsTimer->setInterval(reapplyShownSymbolsDelayMs);
    connect(shownSymbolsTimer, &QTimer::timeout, this, &MarketWatchPanel::applyShownSymbols);

    // Rows coming into view show their kept quotes at once.
    keptQuotesTimer = new QTimer(this);
    keptQuotesTimer->setSingleShot(true);
    keptQuotesTimer->setInterval(keptQuotesDelayMs);
    connect(keptQuotesTimer, &QTimer::timeout, this, &MarketWatchPanel::showKeptQuotes);
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, &MarketWatchPanel::showKeptQuotes);
    m_viewport = table->viewport();
    table->viewport()->installEventFilter(this);

    connect(table, &QTableWidget::itemDoubleClicked, this, &MarketWatchPanel::symbolDoubleClicked);
    connect(table, &QWidget::customContextMenuRequested, this, &MarketWatchPanel::showTickContextMenu);
    connect(table, &QTableWidget::itemSelectionChanged, this, &MarketWatchPanel::onSelectionChanged);
    filter->setPlaceholderText(QCoreApplication::translate("Client_Terminal", "Search market"));
    connect(filter, &QLineEdit::editingFinished, this, &MarketWatchPanel::onFilterSymbol);
    setupTable();
}

void MarketWatchPanel::setupTable()
{
    QTableWidget* symbols = m_table;
    symbols->setDragEnabled(true);
    symbols->setDragDropOverwriteMode(false);
    symbols->verticalHeader()->hide();
    symbols->setColumnCount(MarketColumnCount);
    symbols->setHorizontalHeaderLabels({QStringLiteral("Symbol"), QStringLiteral("Bid"), QStringLiteral("Ask"),
                                        QStringLiteral("Spread"), QStringLiteral("High"), QStringLiteral("Low"),
                                        QStringLiteral("Time"), QStringLiteral("%H"), QStringLiteral("%L")});
    symbols->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* cells = new CellTextDelegate(symbols);
    symbols->setItemDelegate(cells);
    cells->drawGridOf(symbols);
    cells->drawRowsOf(symbols);
    ViewportBackground::install(symbols);
    // Installed after the background's filter, so it sees paints first; the
    // viewport owns it.
    new QuoteBatchPainter(symbols, cells, &watchRows);
    symbols->setColumnHidden(HighPercentColumn, true);
    symbols->setColumnHidden(LowPercentColumn, true);
    symbols->setContextMenuPolicy(Qt::CustomContextMenu);
}

void MarketWatchPanel::forgetAccount()
{
    m_selectedSymbol.clear();
    shownSymbolSelection.clear();
}

void MarketWatchPanel::showQuotesStale()
{
    // Quotes kept for rows out of view are shown first: they are the last.
    if (watchRows.hasKept())
        watchRows.showKept(tradeClient->timeZone());
    watchRows.showStale();
}

void MarketWatchPanel::onTicks(const QList<TickData>& ticks)
{
    const QTimeZone zone = tradeClient->timeZone();
    watchRows.followFont();
    watchRows.beginBatch();
    for (const TickData& tick : ticks)
        onPrice(tick, zone);
    watchRows.endBatch();
    if (watchRows.hasKept() && !keptQuotesTimer->isActive())
        keptQuotesTimer->start();
    // A quote may have widened a column (a longer price, a wider time).
    askForRoom();
    // Announced once the rows show the batch and the table is itself again:
    // a receiver may rebuild the rows.
    for (const TickData& tick : ticks) {
        if (!tick.symbol.isEmpty() && tick.timestamp != 0)
            emit symbolPriceChanged(tick);
    }
}

// The position store takes its ticks on the same route, before the window.
void MarketWatchPanel::onPrice(const TickData& current_tick, const QTimeZone& zone)
{
    if (current_tick.symbol.isEmpty() || current_tick.timestamp == 0)
        return;
    try {
        watchRows.show(current_tick, zone);
    } catch (const std::exception& e) {
        qCritical() << "[onPrice] Exception processing tick data:" << e.what() << "for symbol:"
                    << current_tick.symbol;
    } catch (...) {
        qCritical() << "[onPrice] Unknown exception processing tick data for symbol:" << current_tick.symbol;
    }
}

void MarketWatchPanel::showKeptQuotes()
{
    // Rows that come into view within a batch (a column widened) show
    // theirs once it ends.
    if (watchRows.inBatch()) {
        QMetaObject::invokeMethod(this, &MarketWatchPanel::showKeptQuotes, Qt::QueuedConnection);
        return;
    }
    keptQuotesTimer->stop();
    if (!watchRows.hasKept())
        return;
    watchRows.beginBatch();
    watchRows.showKept(tradeClient->timeZone());
    watchRows.endBatch();
    askForRoom();
}

// A taller or newly shown view brings rows into view.
bool MarketWatchPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Compared with the viewport known from the start: the viewport's own
    // destruction sends it events, after the table is gone.
    if (watched != m_viewport)
        return false;
    if (event->type() == QEvent::Show
        || (event->type() == QEvent::Resize
            && static_cast<QResizeEvent*>(event)->size().height() > static_cast<QResizeEvent*>(event)->oldSize().height()))
        showKeptQuotes();
    return false;
}

void MarketWatchPanel::onColumnResized(int column, int /*oldWidth*/, int newWidth)
{
    watchRows.columnResized(column, newWidth);
}

void MarketWatchPanel::invalidateRows()
{
    watchRows.invalidate();
}

void MarketWatchPanel::fillMarketWatch()
{
    QStringList rows;
    for (const QString& symbol : qAsConst(marketWatchSymbols)) {
        if (symbolFilter.isEmpty() || symbol.toUpper().contains(symbolFilter))
            rows.append(symbol);
    }

    QTableWidget* table = m_table;
    table->setUpdatesEnabled(false);
    table->setRowCount(0);
    table->setRowCount(rows.size());
    const QTimeZone zone = tradeClient->timeZone();
    for (int row = 0; row < rows.size(); ++row) {
        const QString& symbol = rows.at(row);
        const TickData tick = symbolStore->tick(symbol);
        const int digits = PriceText::clampDigits(symbolStore->digits(symbol));
        const QString texts[MarketColumnCount] = {
            cellText(symbol),
            PriceText::price(tick.bid, digits),
            PriceText::price(tick.ask, digits),
            QString::number(PriceText::spreadPoints(tick.bid, tick.ask, digits)),
            PriceText::price(tick.askHigh, digits),
            PriceText::price(tick.bidLow, digits),
            watchRows.clockText(tick.serverTime, zone),
            QStringLiteral("0.00%"),
            QStringLiteral("0.00%"),
        };
        for (int column = 0; column < MarketColumnCount; ++column)
            table->setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    watchRows.invalidate();
    watchRows.dropKept();
    styleTableWidget(table);
    const int columnsWidth = ColumnFitter::fitColumns(table);
    table->setUpdatesEnabled(true);
    // Wider, up to the dock's limit, so that the fitted columns show whole
    // beside the vertical scroll bar.
    const int needed = columnsWidth + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    const int shortBy = needed - table->viewport()->width();
    if (shortBy > 0)
        emit widthWanted(shortBy);
    else
        askForRoom();
}

void MarketWatchPanel::refitColumns()
{
    styleTableWidget(m_table);
    ColumnFitter::fitColumns(m_table);
    askForRoom();
}

// The last column stretches over the room the others leave, so the header
// is longer than the view only when the fitted columns do not fit: then the
// view would scroll sideways, and the dock is asked for the difference.
void MarketWatchPanel::askForRoom()
{
    const int shortBy = m_table->horizontalHeader()->length() - m_table->viewport()->width();
    if (shortBy > 0)
        emit widthWanted(shortBy);
}

void MarketWatchPanel::onFilterSymbol()
{
    const QString text = filter->text().toUpper();
    if (text == symbolFilter)
        return;
    symbolFilter = text;
    fillMarketWatch();
}

void MarketWatchPanel::onSymbolListChanged(QStringList symbols)
{
    if (symbols == marketWatchSymbols)
        return;
    marketWatchSymbols = symbols;
    if (applyingShownSymbols) {
        // Applying the selection changes the list once per symbol: one fill at its end.
        marketWatchFillPending = true;
        return;
    }
    fillMarketWatch();
    shownSymbolsTimer->start();
}

QString MarketWatchPanel::shownSymbolsFolder() const
{
    // The account the trade client is logged in with, whatever the login
    // dialog shows meanwhile.
    const qint64 login = tradeClient->login();
    if (login <= 0)
        return QString();
    return AccountPaths::accountFolder(tradeClient->brokerName(), login);
}

void MarketWatchPanel::applyShownSymbols()
{
    const QString folder = shownSymbolsFolder();
    if (folder.isEmpty())
        return;
    const WorkspaceFiles files(folder);
    const QStringList symbols = symbolStore->symbols();
    if (const std::optional<QStringList> saved = files.readShownSymbolSelection()) {
        // An empty saved choice is a choice too: no symbol shown.
        shownSymbolSelection = *saved;
    } else if (QFileInfo::exists(folder + QLatin1Char('/') + shownSymbolsFileName)) {
        // Unreadable: every symbol is shown, and the file stays for the user to mend.
        shownSymbolSelection = symbols;
        Logger::instance()->log(QStringLiteral("Terminal"),
                                LogText(QT_TRANSLATE_NOOP("Journal", "Cannot read %1; showing every symbol"),
                                        {shownSymbolsFileName}));
    } else {
        // Nothing saved yet: every symbol, saved once the symbols are known.
        shownSymbolSelection = symbols;
        if (!symbols.isEmpty())
            files.writeShownSymbols(symbols);
    }

    const QSet<QString> shown(shownSymbolSelection.cbegin(), shownSymbolSelection.cend());
    applyingShownSymbols = true;
    for (const QString& symbol : symbols)
        symbolStore->setSymbolShown(symbol, shown.contains(symbol));
    applyingShownSymbols = false;
    if (marketWatchFillPending) {
        marketWatchFillPending = false;
        fillMarketWatch();
    }
    hideUnshownSymbolRows();
    saveMarketWatchSymbols();
}

// "symbols" follows the shown list as soon as it is known, not only at a
// clean close: a crash or kill leaves the last known list, never an empty
// file. Nothing known yet (no symbols) leaves the saved list alone.
void MarketWatchPanel::saveMarketWatchSymbols()
{
    const QString folder = shownSymbolsFolder();
    const QStringList shown = symbolStore->shownSymbols();
    if (folder.isEmpty() || shown.isEmpty())
        return;
    if (!WorkspaceFiles(folder).writeSymbols(shown))
        Logger::instance()->log(QStringLiteral("Terminal"),
                                LogText(QT_TRANSLATE_NOOP("Journal", "Cannot write the symbol list of the account in %1"),
                                        {folder}));
}

void MarketWatchPanel::saveShownSymbols()
{
    const QString folder = shownSymbolsFolder();
    if (folder.isEmpty())
        return;
    shownSymbolSelection = symbolStore->shownSymbols();
    if (!WorkspaceFiles(folder).writeShownSymbols(shownSymbolSelection))
        Logger::instance()->log(QStringLiteral("Terminal"),
                                LogText(QT_TRANSLATE_NOOP("Journal", "Cannot write %1"), {shownSymbolsFileName}));
    saveMarketWatchSymbols();
}

void MarketWatchPanel::hideUnshownSymbolRows()
{
    QTableWidget* table = m_table;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (const QTableWidgetItem* item = table->item(row, SymbolColumn))
            table->setRowHidden(row, !symbolStore->symbolInfo(item->text()).shown);
    }
    showKeptQuotes();
}

void MarketWatchPanel::onSelectionChanged()
{
    const int row = m_table->currentRow();
    if (row < 0)
        return;
    if (const QTableWidgetItem* item = m_table->item(row, SymbolColumn))
        m_selectedSymbol = item->text();
}

bool MarketWatchPanel::isReadOnly() const
{
    return m_session && m_session->isReadOnly();
}

void MarketWatchPanel::symbolDoubleClicked(QTableWidgetItem* item)
{
    if (isReadOnly()) {
        warnReadOnly(m_table);
        return;
    }
    if (const QTableWidgetItem* symbol = m_table->item(item->row(), SymbolColumn))
        openNewOrderForSymbol(symbol->text());
}

void MarketWatchPanel::openNewOrderForSymbol(const QString& symbol)
{
    emit orderTicketRequested(symbol, New_Order::NewOrder, 0);
}

void MarketWatchPanel::showSymbolSpecification(const QString& symbol)
{
    if (symbol.isEmpty())
        return;
    auto* sheet = new SymbolSpecificationDialog(symbol, symbolStore, m_table);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
}

void MarketWatchPanel::showTickContextMenu(QPoint pos)
{
    QTableWidget* table = m_table;
    const QTableWidgetItem* item = table->itemAt(pos);
    if (!item)
        return;
    const QTableWidgetItem* symbolItem = table->item(item->row(), SymbolColumn);
    const QString symbol = symbolItem ? symbolItem->text() : QString();

    QMenu menu(m_table);
    menu.addAction(newOrderAction);
    QAction* showChart = menu.addAction(QCoreApplication::translate("Client_Terminal", "Show Chart"));
    QAction* changeColor = menu.addAction(QCoreApplication::translate("Client_Terminal", "Change Color"));
    QAction* changeFont = menu.addAction(QCoreApplication::translate("Client_Terminal", "Change Font Size"));
    menu.addSeparator();
    QAction* addHide = menu.addAction(QCoreApplication::translate("Client_Terminal", "Add/Hide Symbol"));
    QAction* symbolDetails = menu.addAction(QCoreApplication::translate("Client_Terminal", "Symbol Specification"));
    QAction* columns = menu.addAction(QCoreApplication::translate("Client_Terminal", "Columns"));

    QAction* chosen = menu.exec(table->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen == newOrderAction) {
        if (!isReadOnly())
            openNewOrderForSymbol(symbol);
    } else if (chosen == showChart) {
        emit chartRequested(symbol);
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

void MarketWatchPanel::showSymbolChooser()
{
    // Each tick of a box changes the store at once; the choice is saved with it.
    ShowSymbolDialog chooser(symbolStore, shownSymbolsFolder(), m_table);
    connect(&chooser, &ShowSymbolDialog::shownSymbolsChanged, this, &MarketWatchPanel::saveShownSymbols);
    chooser.exec();
}

void MarketWatchPanel::chooseMarketWatchColors()
{
    QMessageBox box(m_table);
    box.setWindowTitle(QCoreApplication::translate("Client_Terminal", "Change Table Color"));
    box.setText(QCoreApplication::translate("Client_Terminal", "Change color for:"));
    QPushButton* oneColor
        = box.addButton(QCoreApplication::translate("Client_Terminal", "one color"), QMessageBox::ActionRole);
    QPushButton* custom
        = box.addButton(QCoreApplication::translate("Client_Terminal", "custom design"), QMessageBox::ActionRole);
    box.exec();

    QTableWidget* table = m_table;
    if (box.clickedButton() == oneColor) {
        const QColor color = QColorDialog::getColor(
            Qt::white, m_table, QCoreApplication::translate("Client_Terminal", "Select Table Color"));
        if (color.isValid())
            table->setStyleSheet(
                QStringLiteral("QTableWidget { background-color: %1; alternate-background-color: %1;}")
                    .arg(color.name()));
    } else if (box.clickedButton() == custom) {
        const QColor base = QColorDialog::getColor(Qt::white, m_table,
                                                   QCoreApplication::translate("Client_Terminal", "Select Base Color"));
        if (!base.isValid())
            return;
        const QColor alternate = QColorDialog::getColor(
            QColor(240, 240, 240), m_table, QCoreApplication::translate("Client_Terminal", "Select Alternate Color"));
        if (!alternate.isValid())
            return;
        table->setStyleSheet(
            QStringLiteral("QTableWidget { background-color: %1; alternate-background-color: %2; }")
                .arg(base.name(), alternate.name()));
    }
}

void MarketWatchPanel::chooseMarketWatchFontSize()
{
    const QStringList sizes = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                               QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")};
    bool accepted = false;
    const QString choice = QInputDialog::getItem(
        m_table, QCoreApplication::translate("Client_Terminal", "Select Font Size"),
        QCoreApplication::translate("Client_Terminal", "Font Size:"), sizes, 0, false, &accepted);
    if (!accepted || choice.isEmpty())
        return;
    QTableWidget* table = m_table;
    const int size = choice.toInt();
    QFont font = table->font();
    font.setPointSize(size);
    table->setFont(font);
    table->verticalHeader()->setDefaultSectionSize(size + 5);
}

void MarketWatchPanel::buildMarketWatchColumnsMenu()
{
    static const char* const sources[] = {
        QT_TRANSLATE_NOOP("Client_Terminal", "Symbol"), QT_TRANSLATE_NOOP("Client_Terminal", "Bid"),
        QT_TRANSLATE_NOOP("Client_Terminal", "Ask"),    QT_TRANSLATE_NOOP("Client_Terminal", "Spread"),
        QT_TRANSLATE_NOOP("Client_Terminal", "High"),   QT_TRANSLATE_NOOP("Client_Terminal", "Low"),
        QT_TRANSLATE_NOOP("Client_Terminal", "Time"),   QT_TRANSLATE_NOOP("Client_Terminal", "Change %H"),
        QT_TRANSLATE_NOOP("Client_Terminal", "Change %L")};
    QStringList names;
    for (const char* source : sources)
        names << QCoreApplication::translate("Client_Terminal", source);
    QHeaderView* header = m_table->horizontalHeader();
    QMenu menu(m_table);
    for (int column = 0; column < names.size(); ++column) {
        QAction* entry = menu.addAction(names.at(column));
        entry->setCheckable(true);
        entry->setChecked(!header->isSectionHidden(column));
        connect(entry, &QAction::toggled, header, [header, column](bool visible) {
            header->setSectionHidden(column, !visible);
        });
    }
    menu.exec(QCursor::pos());
}
