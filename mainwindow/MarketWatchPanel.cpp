// Texts keep the main window's translation context: their catalogue entries
// were made there.
#include "MarketWatchPanel.h"

#include "SessionState.h"

#include "AccountPaths.h"
#include "AppConstants.h"
#include "ColumnFitter.h"
#include "LiveTableView.h"
#include "Logger.h"
#include "MarketWatchModel.h"
#include "MessageBox.h"
#include "New_Order.h"
#include "ShowSymbolDialog.h"
#include "ShownSymbolsSaver.h"
#include "SymbolChoiceModel.h"
#include "SymbolDataStorage.h"
#include "SymbolSpecificationDialog.h"
#include "TableStyle.h"
#include "TradeClient.h"
#include "WorkspaceFiles.h"

#include <QAction>
#include <QColorDialog>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <exception>

namespace {

constexpr int reapplyShownSymbolsDelayMs = 50;
const QLatin1String shownSymbolsFileName("shown_symbols.json");

void warnReadOnly(QWidget* parent)
{
    MessageBox::warning(
        parent, QCoreApplication::translate("Client_Terminal", "Warning"),
        QCoreApplication::translate("Client_Terminal", "Trade operations restricted in Read Only Mode."));
}

} // namespace

MarketWatchPanel::MarketWatchPanel(LiveTableView* table, QLineEdit* filter, QAction* newOrderAction,
                                   SymbolDataStorage* symbolStore, TradeClient* tradeClient, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , m_model(new MarketWatchModel(symbolStore, this))
    , filter(filter)
    , newOrderAction(newOrderAction)
    , symbolStore(symbolStore)
    , tradeClient(tradeClient)
{
    table->setModel(m_model);
    connect(symbolStore, &SymbolDataStorage::ticksUpdated, this, &MarketWatchPanel::onTicks);
    connect(symbolStore, &SymbolDataStorage::symbolListChanged, this, &MarketWatchPanel::onSymbolListChanged);
    connect(symbolStore, &SymbolDataStorage::symbolShownChanged, this, &MarketWatchPanel::onSymbolShownChanged);
    m_saver = new ShownSymbolsSaver(this);
    connect(m_model, &MarketWatchModel::textLengthened, this, &MarketWatchPanel::widenColumnFor);

    // One pending re-application however many list changes arrive at once.
    shownSymbolsTimer = new QTimer(this);
    shownSymbolsTimer->setSingleShot(true);
    shownSymbolsTimer->setInterval(reapplyShownSymbolsDelayMs);
    connect(shownSymbolsTimer, &QTimer::timeout, this, &MarketWatchPanel::applyShownSymbols);

    connect(table, &QAbstractItemView::doubleClicked, this, &MarketWatchPanel::symbolDoubleClicked);
    connect(table, &QWidget::customContextMenuRequested, this, &MarketWatchPanel::showTickContextMenu);
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MarketWatchPanel::onSelectionChanged);
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MarketWatchPanel::onSelectionChanged);
    filter->setPlaceholderText(QCoreApplication::translate("Client_Terminal", "Search market"));
    connect(filter, &QLineEdit::editingFinished, this, &MarketWatchPanel::onFilterSymbol);
    setupTable();
}

MarketWatchPanel::~MarketWatchPanel() = default;

void MarketWatchPanel::setupTable()
{
    LiveTableView* symbols = m_table;
    symbols->setDragEnabled(true);
    symbols->setDragDropOverwriteMode(false);
    symbols->verticalHeader()->hide();
    symbols->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    symbols->setColumnHidden(HighPercentColumn, true);
    symbols->setColumnHidden(LowPercentColumn, true);
    symbols->setContextMenuPolicy(Qt::CustomContextMenu);
}

void MarketWatchPanel::setHeaderLabels(const QStringList& labels)
{
    m_model->setHeaderLabels(labels);
}

void MarketWatchPanel::forgetAccount()
{
    m_selectedSymbol.clear();
}

void MarketWatchPanel::showQuotesStale()
{
    m_model->showStale();
}

void MarketWatchPanel::onTicks(const QList<TickData>& ticks)
{
    m_model->setTimeZone(tradeClient->timeZone());
    for (const TickData& tick : ticks)
        onPrice(tick);
    // One repaint for the batch, of the cells it changed.
    m_table->repaintChanged();
    // A quote may have widened a column (a longer price).
    askForRoom();
    // Announced once the rows show the batch: a receiver may rebuild them.
    for (const TickData& tick : ticks) {
        if (!tick.symbol.isEmpty() && tick.timestamp != 0)
            emit symbolPriceChanged(tick);
    }
}

// The position store takes its ticks on the same route, before the window.
void MarketWatchPanel::onPrice(const TickData& current_tick)
{
    if (current_tick.symbol.isEmpty() || current_tick.timestamp == 0)
        return;
    try {
        m_model->updateMarketWatchRow(current_tick);
    } catch (const std::exception& e) {
        qCritical() << "[onPrice] Exception processing tick data:" << e.what() << "for symbol:" << current_tick.symbol;
    } catch (...) {
        qCritical() << "[onPrice] Unknown exception processing tick data for symbol:" << current_tick.symbol;
    }
}

// A text grown longer (a price past a power of ten) widens its column;
// columns never narrow here, so they do not twitch as quotes change.
void MarketWatchPanel::widenColumnFor(int row, int column)
{
    if (m_table->isColumnHidden(column))
        return;
    if (!m_fitter || m_table->font() != m_fitterFont) {
        m_fitterFont = m_table->font();
        m_fitter = std::make_unique<ColumnFitter>(m_table);
    }
    const int width = qMin(m_fitter->plainCellWidth(m_model->index(row, column).data().toString()),
                           qMax(m_fitter->maxFittedWidth(), m_table->columnWidth(column)));
    if (width > m_table->columnWidth(column))
        m_table->horizontalHeader()->resizeSection(column, width);
}

bool MarketWatchPanel::isSearched(const QString& symbol) const
{
    return symbolFilter.isEmpty() || symbol.toUpper().contains(symbolFilter);
}

void MarketWatchPanel::fillMarketWatch()
{
    QStringList rows;
    for (const QString& symbol : qAsConst(marketWatchSymbols)) {
        if (isSearched(symbol))
            rows.append(symbol);
    }

    LiveTableView* table = m_table;
    table->setUpdatesEnabled(false);
    m_model->setTimeZone(tradeClient->timeZone());
    m_model->setSymbols(rows);
    styleTableWidget(table);
    const int columnsWidth = fitColumns();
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

int MarketWatchPanel::fitColumns()
{
    QVector<QStringList> texts(MarketColumnCount);
    for (int column = 0; column < MarketColumnCount; ++column)
        texts[column] = m_model->widestTexts(column);
    return ColumnFitter::fitColumns(m_table, texts, -1, {});
}

void MarketWatchPanel::refitColumns()
{
    styleTableWidget(m_table);
    fitColumns();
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
        // The selection being applied: one fill at its end, and no new round.
        marketWatchFillPending = true;
        return;
    }
    fillMarketWatch();
    shownSymbolsTimer->start();
}

// One symbol shown or hidden (a tick in the chooser): one row in or out.
// Nothing else is redone, and the choice is not applied again: it is the
// choice.
void MarketWatchPanel::onSymbolShownChanged(const QString& symbol, bool shown)
{
    const bool searched = isSearched(symbol);
    if (shown) {
        marketWatchSymbols.append(symbol);
        if (!searched)
            return;
        m_model->setTimeZone(tradeClient->timeZone());
        m_model->appendSymbol(symbol);
        askForRoom();
    } else {
        marketWatchSymbols.removeOne(symbol);
        if (searched)
            m_model->removeFirstRowOf(symbol);
    }
}

bool MarketWatchPanel::isReapplyPending() const
{
    return shownSymbolsTimer->isActive();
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
    QStringList selection;
    if (const std::optional<QStringList> unsaved = m_saver->unsavedSelection(folder)) {
        // Chosen a moment ago and not written yet: newer than the file.
        selection = *unsaved;
    } else if (const std::optional<QStringList> saved = files.readShownSymbolSelection()) {
        // An empty saved choice is a choice too: no symbol shown.
        selection = *saved;
    } else if (QFileInfo::exists(folder + QLatin1Char('/') + shownSymbolsFileName)) {
        // Unreadable: every symbol is shown, and the file stays for the user to mend.
        selection = symbols;
        Logger::instance()->log(
            QStringLiteral("Terminal"),
            LogText(QT_TRANSLATE_NOOP("Journal", "Cannot read %1; showing every symbol"), {shownSymbolsFileName}));
    } else {
        // Nothing saved yet: every symbol, saved once the symbols are known.
        selection = symbols;
        if (!symbols.isEmpty())
            m_saver->saveSelection(folder, symbols);
    }

    // One change of the store, announced once: a list of tens of thousands
    // of symbols costs each listener one pass, not one per symbol.
    applyingShownSymbols = true;
    symbolStore->setShownSymbols(QSet<QString>(selection.cbegin(), selection.cend()));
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
// file. Nothing known yet (no symbols) leaves the saved list alone. Both
// files are written off the GUI thread, a moment after the last change.
void MarketWatchPanel::saveMarketWatchSymbols()
{
    m_saver->saveMarketWatch(shownSymbolsFolder(), symbolStore->shownSymbols());
}

// The chooser's ticks, as it shows them: the symbols shown in the store.
void MarketWatchPanel::saveShownSymbols(const QStringList& choice)
{
    const QString folder = shownSymbolsFolder();
    if (folder.isEmpty())
        return;
    m_saver->saveSelection(folder, choice);
    m_saver->saveMarketWatch(folder, choice);
}

// A name the store does not know keeps its row. The store is read twice in
// all, not once per row: a list of tens of thousands of rows stays linear.
void MarketWatchPanel::hideUnshownSymbolRows()
{
    const QStringList known = symbolStore->symbols();
    const QStringList shownList = symbolStore->shownSymbols();
    QSet<QString> hidden(known.cbegin(), known.cend());
    for (const QString& name : shownList)
        hidden.remove(name);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const bool hide = hidden.contains(m_model->symbolAt(row));
        if (m_table->isRowHidden(row) != hide)
            m_table->setRowHidden(row, hide);
    }
}

void MarketWatchPanel::onSelectionChanged()
{
    const int row = m_table->currentIndex().row();
    if (row >= 0)
        m_selectedSymbol = m_model->symbolAt(row);
}

bool MarketWatchPanel::isReadOnly() const
{
    return m_session && m_session->isReadOnly();
}

void MarketWatchPanel::symbolDoubleClicked(const QModelIndex& index)
{
    if (isReadOnly()) {
        warnReadOnly(m_table);
        return;
    }
    if (index.isValid())
        openNewOrderForSymbol(m_model->symbolAt(index.row()));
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
    LiveTableView* table = m_table;
    const QModelIndex index = table->indexAt(pos);
    if (!index.isValid())
        return;
    const QString symbol = m_model->symbolAt(index.row());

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

ShowSymbolDialog* MarketWatchPanel::makeSymbolChooser(QWidget* parent)
{
    const QString folder = shownSymbolsFolder();
    std::optional<QStringList> choice = m_saver->unsavedSelection(folder);
    if (!choice && !folder.isEmpty())
        choice = WorkspaceFiles(folder).readShownSymbolSelection();
    auto* chooser = new ShowSymbolDialog(symbolStore, choice, parent);
    // Each tick of a box changes the store at once; the choice is saved with it.
    // Its ticks are read from its rows, cheaper than from the store's map.
    connect(chooser, &ShowSymbolDialog::shownSymbolsChanged, this,
            [this, chooser] { saveShownSymbols(chooser->model()->tickedSymbols()); });
    return chooser;
}

void MarketWatchPanel::showSymbolChooser()
{
    const std::unique_ptr<ShowSymbolDialog> chooser(makeSymbolChooser(m_table));
    chooser->exec();
}

void MarketWatchPanel::chooseMarketWatchColors()
{
    QMessageBox box(m_table);
    box.setWindowTitle(QCoreApplication::translate("Client_Terminal", "Change Table Color"));
    box.setText(QCoreApplication::translate("Client_Terminal", "Change color for:"));
    QPushButton* oneColor =
        box.addButton(QCoreApplication::translate("Client_Terminal", "one color"), QMessageBox::ActionRole);
    QPushButton* custom =
        box.addButton(QCoreApplication::translate("Client_Terminal", "custom design"), QMessageBox::ActionRole);
    box.exec();

    LiveTableView* table = m_table;
    if (box.clickedButton() == oneColor) {
        const QColor color = QColorDialog::getColor(
            Qt::white, m_table, QCoreApplication::translate("Client_Terminal", "Select Table Color"));
        if (color.isValid())
            table->setStyleSheet(QStringLiteral("QTableView { background-color: %1; alternate-background-color: %1;}")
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
        table->setStyleSheet(QStringLiteral("QTableView { background-color: %1; alternate-background-color: %2; }")
                                 .arg(base.name(), alternate.name()));
    }
}

void MarketWatchPanel::chooseMarketWatchFontSize()
{
    const QStringList sizes = {QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9"),
                               QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")};
    bool accepted = false;
    const QString choice =
        QInputDialog::getItem(m_table, QCoreApplication::translate("Client_Terminal", "Select Font Size"),
                              QCoreApplication::translate("Client_Terminal", "Font Size:"), sizes, 0, false, &accepted);
    if (!accepted || choice.isEmpty())
        return;
    LiveTableView* table = m_table;
    const int size = choice.toInt();
    QFont font = table->font();
    font.setPointSize(size);
    table->setFont(font);
    table->verticalHeader()->setDefaultSectionSize(size + 5);
}

void MarketWatchPanel::buildMarketWatchColumnsMenu()
{
    static const char* const sources[] = {
        QT_TRANSLATE_NOOP("Client_Terminal", "Symbol"),   QT_TRANSLATE_NOOP("Client_Terminal", "Bid"),
        QT_TRANSLATE_NOOP("Client_Terminal", "Ask"),      QT_TRANSLATE_NOOP("Client_Terminal", "Spread"),
        QT_TRANSLATE_NOOP("Client_Terminal", "High"),     QT_TRANSLATE_NOOP("Client_Terminal", "Low"),
        QT_TRANSLATE_NOOP("Client_Terminal", "Time"),     QT_TRANSLATE_NOOP("Client_Terminal", "Change %H"),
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
        connect(entry, &QAction::toggled, header,
                [header, column](bool visible) { header->setSectionHidden(column, !visible); });
    }
    menu.exec(QCursor::pos());
}
