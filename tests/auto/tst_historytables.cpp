// The history tables of a main window logged in to a local trade-server
// peer: rows, formats, tints and totals of trade-history replies, the
// context menu's table switch and period requests, and the HTML statement.

#include "HistoryPanel.h"
#include "HistoryTableModel.h"
#include "ServerTime.h"
#include "ServerTimeText.h"
#include "TableStyle.h"
#include "MetaTypes.h"
#include "StatementReport.h"
#include "TerminalSession.h"
#include "TestHelpers.h"
#include "TradeReplies.h"

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using TestHelpers::waitUntil;

namespace {

// The background colours the deal table is expected to give: blueTint for a "TP" comment, and
// pinkTint for "SL" or "SO", as dealTints_data lists.
const QColor blueTint(173, 216, 230);
const QColor pinkTint(255, 182, 193);

// Wraps the given arrays as a trade-history reply by adding res_code 5; a res_code already in
// arrays is overwritten. An empty object gives a reply with no arrays at all.
QJsonObject historyReply(const QJsonObject& arrays)
{
    QJsonObject reply = arrays;
    reply.insert("res_code", 5);
    return reply;
}

// The model's row count, which includes the totals row, so a reply with one record gives 2.
int rows(const QTableView* table)
{
    return table->model()->rowCount();
}

// Reads the model's data for a role, so checks see what the model hands out, not what a delegate
// paints.
QVariant cell(const QTableView* table, int row, int column, int role = Qt::DisplayRole)
{
    return table->model()->index(row, column).data(role);
}

Qt::ItemFlags cellFlags(const QTableView* table, int row, int column)
{
    return table->model()->flags(table->model()->index(row, column));
}

// An empty role gives an invalid QVariant, which casts to a null QIcon.
QIcon cellIcon(const QTableView* table, int row, int column)
{
    return qvariant_cast<QIcon>(cell(table, row, column, Qt::DecorationRole));
}

// A cell without a background role casts to a default QBrush, whose style is Qt::NoBrush;
// dealTints relies on this for untinted cells.
QBrush cellBackground(const QTableView* table, int row, int column)
{
    return qvariant_cast<QBrush>(cell(table, row, column, Qt::BackgroundRole));
}

// One text per model column, hidden columns included, in column order.
QStringList rowTexts(const QTableView* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        texts << TerminalSession::text(table, row, column);
    return texts;
}

// Icons are compared by their 16x16 rendering. A null icon gives a null QImage, so "no icon"
// compares equal to QImage().
QImage iconImage(const QIcon& icon)
{
    return icon.isNull() ? QImage() : icon.pixmap(16, 16).toImage();
}

QImage resourceIcon(const char* path)
{
    return iconImage(QIcon(QLatin1String(path)));
}

// Seconds since the epoch of the local midnight daysFromToday days from today. -1 is the start of
// yesterday and 1 the start of tomorrow, the bounds the "Today" period is expected to send.
qint64 startOfDay(int daysFromToday)
{
    return QDate::currentDate().addDays(daysFromToday).startOfDay().toSecsSinceEpoch();
}

// What a context-menu run is to do, and what it met on the way. Every popup
// menu and modal dialog is answered from a polling timer.
struct MenuRun
{
    QStringList path;  // the entries to choose, submenus included
    QString inputText; // typed into the date dialog
    bool cancelInput = false;
    QString saveAs; // chosen in the save dialog; empty cancels it

    // Counts every menu answerMenu met, submenus included.
    int menusSeen = 0;
    QStringList checkedEntries; // period entries that carried an icon
    QStringList warnings;       // "title|text"
    // What the date dialog showed when it opened, recorded before it is answered or cancelled.
    QString inputTitle, inputLabel, inputInitial;
    // The dialog's size when it was answered; customDateDialogLooksAsMeant expects 400 by 150.
    QSize inputSize;
    // The first file the save dialog had selected when it opened, that is, the name it proposes.
    QString proposedFile;
};

// Answers the popup menus and modal dialogs of one MenuRun. Its timer polls every 20 ms from
// whatever event loop is running, so answers arrive while a menu or dialog runs its own loop
// inside runMenu's emit. The Answerer and its timer end when runMenu returns.
class Answerer
{
public:
    explicit Answerer(MenuRun& run)
        : m_run(run)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(20);
    }

private:
    void poll()
    {
        // A popup menu is answered before any modal dialog beneath it.
        QWidget* widget = QApplication::activePopupWidget();
        if (!widget)
            widget = QApplication::activeModalWidget();
        if (!widget)
            return;
        // A widget is answered only once. If it is still the active one after 5 s, it is closed so
        // the test goes on. m_last is a QPointer, so a deleted widget reads as null and never
        // matches a new one.
        if (widget == m_last) {
            if (m_clock.hasExpired(5000))
                widget->close(); // never hang a test
            return;
        }
        m_last = widget;
        // The 5 s clock restarts for each new widget.
        m_clock.start();
        // Dispatches by widget class; any other popup or modal widget is closed unanswered.
        if (auto* menu = qobject_cast<QMenu*>(widget))
            answerMenu(menu);
        else if (auto* input = qobject_cast<QInputDialog*>(widget))
            answerInput(input);
        else if (auto* box = qobject_cast<QMessageBox*>(widget))
            answerBox(box);
        else if (auto* files = qobject_cast<QFileDialog*>(widget))
            answerFiles(files);
        else
            widget->close();
    }

    // First records the entries carrying an icon in this menu and in the menus of its submenu
    // actions, so a run sees the period check marks without opening that submenu. Then it takes
    // the path's next entry: m_level grows by one per menu answered, and value() past the path's
    // end gives an empty text.
    void answerMenu(QMenu* menu)
    {
        ++m_run.menusSeen;
        for (QAction* action : menu->actions()) {
            if (!action->icon().isNull())
                m_run.checkedEntries << action->text();
            if (action->menu()) {
                for (QAction* inner : action->menu()->actions()) {
                    if (!inner->icon().isNull())
                        m_run.checkedEntries << inner->text();
                }
            }
        }
        // For example, the path {"Period", "This week"} chooses "Period" in the context menu. The
        // submenu that Key_Right opens becomes the active popup and gets "This week" at a later
        // poll.
        const QString wanted = m_run.path.value(m_level++);
        for (QAction* action : menu->actions()) {
            if (action->text() != wanted)
                continue;
            // A submenu entry is opened with Key_Right unless it already shows; any other entry is
            // triggered with Return.
            menu->setActiveAction(action);
            if (action->menu()) {
                if (!action->menu()->isVisible())
                    QTest::keyClick(menu, Qt::Key_Right);
            } else {
                QTest::keyClick(menu, Qt::Key_Return);
            }
            return;
        }
        // When no entry's text matched, Escape, and a close if the menu is still up, end the menu
        // without a choice.
        QTest::keyClick(menu, Qt::Key_Escape);
        if (menu->isVisible())
            menu->close();
    }

    void answerInput(QInputDialog* input)
    {
        // Title, label, initial text and size are recorded even when the dialog is then cancelled.
        m_run.inputTitle = input->windowTitle();
        m_run.inputLabel = input->labelText();
        m_run.inputInitial = input->textValue();
        m_run.inputSize = input->size();
        if (m_run.cancelInput) {
            input->reject();
            return;
        }
        input->setTextValue(m_run.inputText);
        input->accept();
    }

    void answerBox(QMessageBox* box)
    {
        // Each message box is recorded as "title|text" and accepted, so a warning never blocks the
        // test.
        m_run.warnings << box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    }

    void answerFiles(QFileDialog* files)
    {
        // Read before anything is typed, so it holds the name the dialog proposed. An empty saveAs
        // cancels the dialog.
        m_run.proposedFile = files->selectedFiles().value(0);
        if (m_run.saveAs.isEmpty()) {
            files->reject();
            return;
        }
        // Typed as a user would, relative to the folder the dialog shows.
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(m_run.saveAs);
        QMetaObject::invokeMethod(files, "accept"); // protected in QFileDialog
    }

    // Belongs to the caller and must outlive the Answerer.
    MenuRun& m_run;
    QTimer m_poll;
    // The widget answered last.
    QPointer<QWidget> m_last;
    QElapsedTimer m_clock;
    // The index into m_run.path of the entry the next menu is to choose.
    int m_level = 0;
};

// The history request frames the peer received, as (from, to).
QList<QPair<qint64, qint64>> historyRequests(const TradeServerPeer& peer)
{
    // Keeps only frames with req_code 5. from and to are read as doubles and truncated to qint64,
    // so the "All" period shows as (0, -1).
    QList<QPair<qint64, qint64>> requests;
    for (const QJsonObject& request : peer.requests()) {
        if (request.value("req_code").toInt() == 5)
            requests << qMakePair(qint64(request.value("from").toDouble()), qint64(request.value("to").toDouble()));
    }
    return requests;
}

// Where a cell's text does not fit its column: "row,column: text" per cell
// whose text and the view's margins are wider than the column.
QStringList cutCells(const QTableView* table, const QList<int>& columns)
{
    // The room a cell's text needs is its advance in the view's font plus the focus-frame margin
    // plus one, on each side. For example, a 90 px text with a metric of 2 needs 90 + 2 * 3 = 96
    // px, so it is reported in a column of 95.
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const QFontMetrics metrics(table->font());
    QStringList cut;
    for (int row = 0; row < rows(table); ++row) {
        for (int column : columns) {
            const QVariant shown = cell(table, row, column);
            // Cells without data and spanned cells, such as the totals cell, are skipped here;
            // totalsFit measures the totals cell.
            if (!shown.isValid() || table->columnSpan(row, column) > 1)
                continue;
            const QString text = shown.toString();
            if (metrics.horizontalAdvance(text) + 2 * margin > table->columnWidth(column))
                cut << QStringLiteral("%1,%2: %3 (%4 in %5)")
                           .arg(row)
                           .arg(column)
                           .arg(text)
                           .arg(metrics.horizontalAdvance(text) + 2 * margin)
                           .arg(table->columnWidth(column));
        }
    }
    return cut;
}

// Whether the totals row's text fits the columns it spans.
bool totalsFit(const QTableView* table)
{
    // The totals row is the last row. Its text, in the cell's own font (bold, as
    // emptyReplyLeavesTotalsOnly checks), must fit within the summed widths of the columns its
    // span covers.
    const int row = rows(table) - 1;
    const QFont font = qvariant_cast<QFont>(cell(table, row, 0, Qt::FontRole));
    int room = 0;
    for (int column = 0; column < table->columnSpan(row, 0); ++column)
        room += table->columnWidth(column);
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    return QFontMetrics(font).horizontalAdvance(cell(table, row, 0).toString()) + 2 * margin <= room;
}

// The value shown under a statement figure's label.
QString figureValue(const QString& html, const QString& label)
{
    // Finds the label's grey div and captures the text of the div right after it. The label is
    // escaped for the pattern. A label that is not present gives an empty string, since captured()
    // of a failed match is empty.
    const QRegularExpression cell(QStringLiteral("<div style=\"font-size: 10px; color: #7C7C7C;\">%1</div>"
                                                 "<div[^>]*>([^<]*)</div>")
                                      .arg(QRegularExpression::escape(label)));
    return cell.match(html).captured(1);
}

} // namespace

// Each test function gets a fresh TerminalSession from init and loses it in cleanup, so no window,
// peer or spy state carries over to the next test.
class TestHistoryTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closedPositionRows_data();
    void closedPositionRows();
    void orderRows_data();
    void orderRows();
    void dealRowsAndTotals();
    void emptyReplyLeavesTotalsOnly();
    void swapIsCountedOnce();
    void columnsShowWholeTexts();
    void widestCellDeepInTheRowsReadsWhole_data();
    void widestCellDeepInTheRowsReadsWhole();
    void longTextsAreCut();
    void longTextKeepsTheOtherColumnsInView_data();
    void longTextKeepsTheOtherColumnsInView();
    void timeTextsMatchTheServerClock_data();
    void timeTextsMatchTheServerClock();
    void commissionFormats_data();
    void commissionFormats();
    void malformedReplyStillFillsRows();
    void dealTints_data();
    void dealTints();
    void nextReplyReplacesAllTables();
    void menuSwitchesTables();
    void periodRequests_data();
    void periodRequests();
    void customDates_data();
    void customDates();
    void customDateDialogLooksAsMeant();
    void statementOfTheAccount();
    void statementCancelledWritesNothing();
    void statementThatCannotBeWrittenIsReported();
    void statementFigures_data();
    void statementFigures();
    void statementEscapesEveryText();

private:
    // The default +03:00 login timezone shifts every shown time by three hours, which is why a
    // time of 0 reads as 03:00:00 in the expected rows.
    bool start(const QJsonObject& loginExtra = QJsonObject{{"timezone", "+03:00"}});
    // Returns false when no trade-history signal arrived within 5 s.
    bool load(const QJsonObject& arrays);
    // By default the menu is asked for on the positions table.
    void runMenu(MenuRun& run, const char* table = "positionTableWidget");
    QTableView* positions() const { return session->view("positionTableWidget"); }
    QTableView* orders() const { return session->view("orderTableWidget"); }
    QTableView* deals() const { return session->view("dealTableWidget"); }

    std::unique_ptr<TerminalSession> session;
};

void TestHistoryTables::initTestCase()
{
    registerMetaTypes();
}

void TestHistoryTables::init()
{
    session = std::make_unique<TerminalSession>();
}

void TestHistoryTables::cleanup()
{
    session.reset();
}

bool TestHistoryTables::start(const QJsonObject& loginExtra)
{
    // After login, a symbol list with EURUSD at 5 digits and USDJPY at 3 is pushed. Rows for these
    // symbols then use these digits over a record's own.
    if (!session->start(loginExtra))
        return false;
    session->peer.push(TradeReplies::symbolList({{"EURUSD", 5}, {"USDJPY", 3}}));
    // The symbol store knows the digits once the market watch lists the symbols.
    return waitUntil([&] { return TerminalSession::rowOf(session->view("symbolTableWidget"), "USDJPY") >= 0; });
}

// Pushes a reply; the window's slot, connected first, has run once the
// client's signal reaches the spy.
bool TestHistoryTables::load(const QJsonObject& arrays)
{
    // The spy exists before the push, so the signal cannot be missed.
    QSignalSpy received(session->client.get(), &TradeClient::tradeHistoryReceived);
    session->peer.push(historyReply(arrays));
    return TestHelpers::waitForSignals(received, 1, 5000);
}

void TestHistoryTables::runMenu(MenuRun& run, const char* table)
{
    // The Answerer lives only for this call. Any menu or dialog that the window's handler opens
    // during the emit below is answered while that handler runs.
    Answerer answerer(run);
    QTableView* clicked = session->view(table);
    // The signal is emitted directly at (5, 5), without any mouse event.
    emit clicked->customContextMenuRequested(QPoint(5, 5));
}

// Each row gives one closed position, the thirteen texts of its table row and its icon. Volume is
// shown divided by 10000 with two decimals, so 15000 gives "1.50" and 2500 gives "0.25". A zero
// s/l or t/p and a missing close time show as empty.
void TestHistoryTables::closedPositionRows_data()
{
    QTest::addColumn<QJsonObject>("position");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("icon");

    QTest::newRow("buy, no s/l, no close time") << QJsonObject{
        {"ticket", 11},      {"symbol", "EURUSD"}, {"type", "buy"},  {"time", 1700000000},
        {"digits", 5},       {"volume", 15000},    {"price_o", 1.1}, {"price_c", 1.10234},
        {"sl", 0},           {"tp", 1.2},          {"profit", 23.4}, {"swap", -1.5},
        {"commission", -0.7}} << QStringList{"EURUSD",  "11",      "2023-11-15 01:13:20",
                                             "buy",     "1.50",    "",
                                             "1.20000", "1.10000", "1.10234",
                                             "-1.50",   "-0.70",   "23.40",
                                             ""} << ":/icon/buy.png";
    // Only the type "buy" gets the buy icon; "Buy" is shown as sent but gets the sell icon.
    QTest::newRow("capital Buy gets the sell icon, close time shown")
        << QJsonObject{{"ticket", 12},         {"symbol", "USDJPY"}, {"type", "Buy"},  {"time", 1700000000},
                       {"time_c", 1700003600}, {"digits", 3},        {"volume", 2500}, {"price_o", 150},
                       {"price_c", 150.5},     {"sl", 149.25},       {"profit", 1}}
        << QStringList{"USDJPY",
                       "12",
                       "2023-11-15 01:13:20",
                       "Buy",
                       "0.25",
                       "149.250",
                       "",
                       "150.000",
                       "150.500",
                       "0.00",
                       "0.00",
                       "1.00",
                       "2023-11-15 02:13:20"}
        << ":/icon/sell.png";
    // Digits of 400 show as ten decimals, and a negative close time shows nothing.
    QTest::newRow("absurd digits are clamped, negative close time is none")
        << QJsonObject{{"ticket", 13},   {"symbol", "X"}, {"type", "sell"}, {"digits", 400},
                       {"price_o", 1.5}, {"time_c", -5},  {"volume", 10000}}
        << QStringList{"X", "13",           "1970-01-01 03:00:00", "sell", "1.00", "",
                       "",  "1.5000000000", "0.0000000000",        "0.00", "0.00", "0.00",
                       ""}
        << ":/icon/sell.png";
    QTest::newRow("a ticket beyond 32 bits is shown whole")
        << QJsonObject{{"ticket", 3000000000.0}, {"symbol", "EURUSD"}, {"type", "buy"}, {"digits", 5}}
        << QStringList{"EURUSD", "3000000000", "1970-01-01 03:00:00",
                       "buy",    "0.00",       "",
                       "",       "0.00000",    "0.00000",
                       "0.00",   "0.00",       "0.00",
                       ""}
        << ":/icon/buy.png";
    // A value of the wrong JSON type reads as that key's default: a string ticket gives 0, a
    // numeric symbol gives "", and a fractional time gives 0. With neither a known symbol nor
    // usable digits, prices show with no decimals.
    QTest::newRow("keys of the wrong kind read as defaults")
        << QJsonObject{{"ticket", "14"},   {"symbol", 5},    {"type", QJsonValue()},
                       {"time", 1.5},      {"digits", "5"},  {"volume", "15000"},
                       {"price_o", "1.1"}, {"profit", true}, {"time_c", 4294967296.0}}
        << QStringList{"", "0", "1970-01-01 03:00:00", "", "0.00", "", "", "0", "0", "0.00", "0.00", "0.00", ""}
        << ":/icon/sell.png";
}

void TestHistoryTables::closedPositionRows()
{
    QFETCH(QJsonObject, position);
    QFETCH(QStringList, expected);
    QFETCH(QString, icon);
    QVERIFY(start());
    QVERIFY(load(QJsonObject{{"positions", QJsonArray{position}}}));

    // One record plus the totals row.
    QCOMPARE(rows(positions()), 2);
    QCOMPARE(rowTexts(positions(), 0), expected);
    QCOMPARE(iconImage(cellIcon(positions(), 0, 0)), resourceIcon(icon.toLatin1()));
    for (int column = 0; column < positions()->model()->columnCount(); ++column) {
        // Every cell has its text, is read-only and is no totals cell.
        QVERIFY(cell(positions(), 0, column).isValid());
        QVERIFY(!cell(positions(), 0, column, HistoryTableModel::TotalsRole).isValid());
        // Cells are selectable and enabled but not editable.
        QCOMPARE(cellFlags(positions(), 0, column), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
}

// Type codes map as 0 "buy", 1 "sell", 2 "buy limit" and 7 "sell limit stop". State 4 is "filled"
// and 2 is "canceled", and a fractional state is cut, so 4.7 gives 4. For a symbol the store
// knows, its digits win over the record's: EURUSD shows 1.04 as "1.04000" despite digits 2.
void TestHistoryTables::orderRows_data()
{
    QTest::addColumn<QJsonObject>("order");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("pendingIcon");
    QTest::addColumn<QString>("totals");

    QTest::newRow("buy limit, filled, store digits win")
        << QJsonObject{{"ticket", 21},   {"symbol", "EURUSD"}, {"type", 2},    {"time", 1700000000},
                       {"volume", 5000}, {"price", 1.05},      {"s_price", 0}, {"sl", 1.04},
                       {"tp", 0},        {"state", 4},         {"digits", 2}}
        << QStringList{"EURUSD", "21",    "2023-11-15 01:13:20", "buy limit", "0.50", "1.04000", "", "1.05000",
                       "",       "filled"}
        << true << "Filled: 1, Canceled: 0, Total: 1";
    QTest::newRow("sell limit stop, fractional state cut, record digits for an unknown symbol")
        << QJsonObject{{"ticket", 22},    {"symbol", "XAUUSD"}, {"type", 7},    {"volume", 100},
                       {"price", 1900.5}, {"s_price", 1901.25}, {"state", 4.7}, {"digits", 2}}
        << QStringList{"XAUUSD",  "22",    "1970-01-01 03:00:00", "sell limit stop", "0.01", "", "", "1900.50",
                       "1901.25", "filled"}
        << true << "Filled: 1, Canceled: 0, Total: 1";
    QTest::newRow("canceled")
        << QJsonObject{{"ticket", 23}, {"symbol", "USDJPY"}, {"type", 0}, {"state", 2.0}, {"price", 150}}
        << QStringList{"USDJPY", "23", "1970-01-01 03:00:00", "buy", "0.00", "", "", "150.000", "", "canceled"} << true
        << "Filled: 0, Canceled: 1, Total: 1";
    QTest::newRow("unknown type and state leave their cells out")
        << QJsonObject{{"ticket", 24}, {"symbol", "EURUSD"}, {"type", 9}, {"state", 7}, {"price", 1.1}}
        << QStringList{"EURUSD", "24", "1970-01-01 03:00:00", "<none>", "0.00", "", "", "1.10000", "", "<none>"}
        << false << "Filled: 0, Canceled: 0, Total: 1";
    // 1e300 is beyond any state and gives none.
    QTest::newRow("huge state is no state")
        << QJsonObject{{"ticket", 25}, {"symbol", "EURUSD"}, {"type", 1}, {"state", 1e300}}
        << QStringList{"EURUSD", "25", "1970-01-01 03:00:00", "sell", "0.00", "", "", "0.00000", "", "<none>"} << true
        << "Filled: 0, Canceled: 0, Total: 1";
}

void TestHistoryTables::orderRows()
{
    QFETCH(QJsonObject, order);
    QFETCH(QStringList, expected);
    QFETCH(bool, pendingIcon);
    QFETCH(QString, totals);
    QVERIFY(start());
    QVERIFY(load(QJsonObject{{"orders", QJsonArray{order}}}));

    QCOMPARE(rows(orders()), 2);
    QCOMPARE(rowTexts(orders(), 0), expected);
    QCOMPARE(iconImage(cellIcon(orders(), 0, 0)), pendingIcon ? resourceIcon(":/icon/pending_order.png") : QImage());
    // The totals text sits in row 1, column 0.
    QCOMPARE(TerminalSession::text(orders(), 1, 0), totals);
}

// Eight deals give eight rows plus totals. Volume uses the same 10000 divisor, so 1000 gives
// "0.10". USDJPY's store digits of 3 show 150.1 as "150.100" despite the record's 1.
void TestHistoryTables::dealRowsAndTotals()
{
    QVERIFY(start());
    const QJsonArray positionArray{
        QJsonObject{{"ticket", 1},
                    {"symbol", "EURUSD"},
                    {"type", "buy"},
                    {"profit", 40.25},
                    {"swap", -1.5},
                    {"commission", -2}},
        QJsonObject{{"ticket", 2}, {"symbol", "EURUSD"}, {"type", "sell"}, {"profit", -10}, {"commission", -1}},
    };
    const QJsonArray dealArray{
        QJsonObject{{"ticket", 31},
                    {"order", 21},
                    {"symbol", "EURUSD"},
                    {"type", 0},
                    {"time", 1700000000},
                    {"volume", 1000},
                    {"price", 1.1},
                    {"swap", -1.5},
                    {"commission", -2},
                    {"profit", 40.25},
                    {"comment", "first"},
                    {"fee", -0.25}},
        QJsonObject{{"ticket", 32},
                    {"order", 22},
                    {"symbol", "USDJPY"},
                    {"type", 1},
                    {"volume", 20000},
                    {"price", 150.1},
                    {"digits", 1}},
        QJsonObject{{"ticket", 33}, {"order", 99}, {"type", 2}, {"profit", 500}, {"comment", "deposit"}},
        QJsonObject{{"ticket", 34}, {"type", 2}, {"profit", -200}},
        QJsonObject{{"ticket", 35}, {"type", 2}, {"profit", 0}},
        QJsonObject{{"ticket", 36}, {"type", 3}, {"profit", 100}},
        QJsonObject{{"ticket", 37}, {"type", 4}, {"profit", -5}, {"fee", -1}},
        QJsonObject{{"ticket", 38},
                    {"order", 5},
                    {"symbol", "EURUSD"},
                    {"type", 7},
                    {"volume", 1000},
                    {"price", 1.2},
                    {"profit", 3}},
    };
    QVERIFY(load(QJsonObject{{"positions", positionArray}, {"deals", dealArray}}));

    // 8 deals plus the totals row.
    QCOMPARE(rows(deals()), 9);
    QCOMPARE(rowTexts(deals(), 0), (QStringList{"EURUSD", "31", "21", "2023-11-15 01:13:20", "buy", "0.10", "1.10000",
                                                "-1.50", "-2.00", "40.25", "first"}));
    QCOMPARE(rowTexts(deals(), 1), (QStringList{"USDJPY", "32", "22", "1970-01-01 03:00:00", "sell", "2.00", "150.100",
                                                "0.00", "0.00", "0.00", ""}));
    QCOMPARE(rowTexts(deals(), 2), (QStringList{"", "33", "", "1970-01-01 03:00:00", "balance", "", "", "0.00", "0.00",
                                                "500.00", "deposit"}));
    // Type 3 shows as "credit" and type 4 as "charge".
    QCOMPARE(TerminalSession::text(deals(), 5, 4), QString("credit"));
    QCOMPARE(TerminalSession::text(deals(), 6, 4), QString("charge"));
    // Type 7 maps to nothing, so the order, type, volume and price cells hold no data, while the
    // money cells still show.
    QCOMPARE(rowTexts(deals(), 7), (QStringList{"EURUSD", "38", "<none>", "1970-01-01 03:00:00", "<none>", "<none>",
                                                "<none>", "0.00", "0.00", "3.00", ""}));
    QCOMPARE(iconImage(cellIcon(deals(), 0, 0)), resourceIcon(":/icon/buy.png"));
    QCOMPARE(iconImage(cellIcon(deals(), 1, 0)), resourceIcon(":/icon/sell.png"));
    QCOMPARE(iconImage(cellIcon(deals(), 2, 0)), QImage());
    QCOMPARE(iconImage(cellIcon(deals(), 7, 0)), QImage());

    // profit 30.25, commission -3, swap -1.5 (the position's, booked once
    // with its closing deal), fee -1.25, deposit 500, withdraw -200 (a
    // balance of 0 is a withdrawal), credit 100.
    QCOMPARE(TerminalSession::text(positions(), 2, 0),
             QString("Proft: 30.25, Credit: 100.00, Deposit: 500.00, Withdraw: -200.00, Commission: -3.00"));
    // Profit and commission are the closed positions' sums, 40.25 - 10 and -2 - 1. Balance is
    // 30.25 + 100 + 500 - 200 - 1.50 - 3.00 - 1.25 in fees = 424.50; the charge's -5 is not in it.
    QCOMPARE(TerminalSession::text(deals(), 8, 0),
             QString("Proft: 30.25, Credit: 100.00, Deposit: 500.00, Withdraw: -200.00, Swap: -1.50, "
                     "Commission: -3.00, Balance: 424.50"));
}

// An empty reply still leaves each table its totals row.
void TestHistoryTables::emptyReplyLeavesTotalsOnly()
{
    QVERIFY(start());
    session->peer.push(historyReply({}));
    QVERIFY(waitUntil([&] { return rows(deals()) == 1; }));

    // For each table, the span of its totals cell and its text with every figure at zero.
    const struct
    {
        QTableView* table;
        int span;
        QString text;
    } expected[] = {
        {positions(), 11, "Proft: 0.00, Credit: 0.00, Deposit: 0.00, Withdraw: 0.00, Commission: 0.00"},
        {orders(), 10, "Filled: 0, Canceled: 0, Total: 0"},
        {deals(), 8,
         "Proft: 0.00, Credit: 0.00, Deposit: 0.00, Withdraw: 0.00, Swap: 0.00, Commission: 0.00, Balance: 0.00"},
    };
    // Each table holds only its totals row, which is bold, marked with TotalsRole and not
    // editable.
    for (const auto& table : expected) {
        QCOMPARE(rows(table.table), 1);
        QVERIFY(cell(table.table, 0, 0).isValid());
        QCOMPARE(cell(table.table, 0, 0).toString(), table.text);
        // The totals cell spans 11, 10 and 8 columns in the three tables.
        QCOMPARE(table.table->columnSpan(0, 0), table.span);
        QVERIFY(qvariant_cast<QFont>(cell(table.table, 0, 0, Qt::FontRole)).bold());
        QVERIFY(cell(table.table, 0, 0, HistoryTableModel::TotalsRole).toBool());
        QCOMPARE(cellFlags(table.table, 0, 0), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Sorting stays off, so the totals row keeps its place at the end.
        QVERIFY(!table.table->isSortingEnabled());
    }
}

// A closed position's swap comes twice, with the position and with the
// deal that closed it; the account was charged once.
void TestHistoryTables::swapIsCountedOnce()
{
    QVERIFY(start());
    // Sets the account balance of 9983.55, that is 10000 - 16.10 - 0.35, which the totals and the
    // statement both show.
    session->peer.push(TradeReplies::openPositions(QJsonArray{}, 9983.55, 0, 0));
    QVERIFY(load(QJsonObject{
        {"positions", QJsonArray{QJsonObject{
                          {"ticket", 7}, {"symbol", "EURUSD"}, {"type", "buy"}, {"profit", -16.1}, {"swap", -0.35}}}},
        {"deals", QJsonArray{QJsonObject{{"ticket", 1}, {"type", 2}, {"profit", 10000}},
                             QJsonObject{{"ticket", 2}, {"order", 7}, {"symbol", "EURUSD"}, {"type", 0}},
                             QJsonObject{{"ticket", 3},
                                         {"order", 8},
                                         {"symbol", "EURUSD"},
                                         {"type", 1},
                                         {"profit", -16.1},
                                         {"swap", -0.35}}}}}));
    // The swap counts once as -0.35, not twice as -0.70.
    QCOMPARE(TerminalSession::text(deals(), 3, 0),
             QString("Proft: -16.10, Credit: 0.00, Deposit: 10000.00, Withdraw: 0.00, Swap: -0.35, "
                     "Commission: 0.00, Balance: 9983.55"));

    // The statement shows that swap and the account's balance.
    QList<QUrl> opened;
    // The opener is replaced so no browser starts; it records the URL and reports success.
    session->window->historyPanel()->setStatementOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    MenuRun run;
    run.path = QStringList{"Report", "HTML (Web Browser)"};
    // An absolute path, typed into the dialog's file name field.
    run.saveAs = QDir::current().absoluteFilePath("swap.html");
    runMenu(run);
    QCOMPARE(opened.size(), 1);
    const QString html = TestHelpers::readTextFile(run.saveAs);
    QCOMPARE(figureValue(html, "Swap"), QString("-0.35"));
    QCOMPARE(figureValue(html, "Balance"), QString("9983.55"));
}

// At the window's default size every time, price and money of the three
// tables and their totals read whole.
void TestHistoryTables::columnsShowWholeTexts()
{
    QVERIFY(start());
    // The window must be shown and exposed before column widths are laid out for real.
    session->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session->window.get()));
    const qint64 late = 1797292739; // 2026-12-14 23:58:59 UTC
    QVERIFY(load(
        QJsonObject{{"positions", QJsonArray{QJsonObject{{"ticket", 4000000},
                                                         {"symbol", "BTCUSD"},
                                                         {"type", "sell"},
                                                         {"time", late},
                                                         {"time_c", late},
                                                         {"digits", 2},
                                                         {"volume", 1234560000},
                                                         {"price_o", 98765.43},
                                                         {"price_c", 98777.77},
                                                         {"sl", 99999.99},
                                                         {"tp", 88888.88},
                                                         {"profit", -123456.78},
                                                         {"swap", -1234.56},
                                                         {"commission", -987.65}}}},
                    {"orders", QJsonArray{QJsonObject{{"ticket", 5000000},
                                                      {"symbol", "BTCUSD"},
                                                      {"type", 6},
                                                      {"time", late},
                                                      {"volume", 1234560000},
                                                      {"price", 98765.43},
                                                      {"s_price", 98700.01},
                                                      {"sl", 90000.5},
                                                      {"tp", 99999.99},
                                                      {"state", 4},
                                                      {"digits", 2}}}},
                    {"deals", QJsonArray{QJsonObject{{"ticket", 6000000},
                                                     {"order", 5000000},
                                                     {"symbol", "BTCUSD"},
                                                     {"type", 1},
                                                     {"time", late},
                                                     {"volume", 1234560000},
                                                     {"price", 98765.43},
                                                     {"profit", -123456.78},
                                                     {"swap", -1234.56},
                                                     {"commission", -987.65},
                                                     {"digits", 2}},
                                         QJsonObject{{"ticket", 6000001}, {"type", 2}, {"profit", 1234567.89}}}}}));
    // The +03:00 offset moves this late moment past midnight into the next day.
    QCOMPARE(TerminalSession::text(positions(), 0, 2), QString("2026-12-15 02:58:59"));
    // Column 0 of each table is not checked, nor column 3 of positions or column 10 of deals.
    QCOMPARE(cutCells(positions(), {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}), QStringList());
    QCOMPARE(cutCells(orders(), {1, 2, 3, 4, 5, 6, 7, 8, 9}), QStringList());
    QCOMPARE(cutCells(deals(), {1, 2, 3, 4, 5, 6, 7, 8, 9}), QStringList());
    for (const QTableView* table : {positions(), orders(), deals()})
        QVERIFY2(totalsFit(table), qPrintable(table->objectName()));

    // The next reply sizes the columns to its own rows.
    QVERIFY(load(QJsonObject{{"positions", QJsonArray{QJsonObject{{"ticket", 1}, {"time", late}}}}}));
    // The second load resized the columns to its own single row.
    QCOMPARE(cutCells(positions(), {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}), QStringList());
    QVERIFY(totalsFit(deals()));
}

// Columns are sized without measuring every row: the one cell that needs
// the most room, wherever it is among hundreds of rows, still reads whole.
void TestHistoryTables::widestCellDeepInTheRowsReadsWhole_data()
{
    // The columns tried are profit 11, price 7, ticket 1 and type 3 of positions, comment 10 of
    // deals, and volume 4 of orders.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("usual");
    QTest::addColumn<QJsonValue>("widest");
    QTest::addColumn<int>("column");

    QTest::newRow("a loss among small profits") << "positions"
                                                << "profit" << QJsonValue(1.5) << QJsonValue(-123456.78) << 11;
    // With five digits, 99999999.999999 rounds to "100000000.00000", which has one more integer
    // digit than the raw value.
    QTest::newRow("a price rounding up to a longer text")
        << "positions"
        << "price_o" << QJsonValue(1.1) << QJsonValue(99999999.999999) << 7;
    QTest::newRow("a big ticket") << "positions"
                                  << "ticket" << QJsonValue(7) << QJsonValue(2147483647) << 1;
    // Fourteen narrow letters are more characters than ten wide ones but need less room.
    QTest::newRow("wide letters after a longer narrow text")
        << "deals"
        << "comment" << QJsonValue("iiiiiiiiiiiiii") << QJsonValue("WWWWWWWWWW") << 10;
    QTest::newRow("a type text of another script")
        << "positions"
        << "type" << QJsonValue("sell") << QJsonValue(QString::fromUtf8("\u5356\u51fa\u5356\u51fa")) << 3;
    // 9876543210 divided by 10000 shows as "987654.32", beside "0.10" in every other row.
    QTest::newRow("a lot size far above the rest") << "orders"
                                                   << "volume" << QJsonValue(1000) << QJsonValue(9876543210.0) << 4;
}

void TestHistoryTables::widestCellDeepInTheRowsReadsWhole()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QJsonValue, usual);
    QFETCH(QJsonValue, widest);
    QFETCH(int, column);
    QVERIFY(start());
    session->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session->window.get()));
    QJsonArray records;
    // 400 records, where only record 277 carries the widest value.
    for (int i = 0; i < 400; ++i) {
        QJsonObject record{{"ticket", 10 + i}, {"symbol", "EURUSD"}, {"type", 1}, {"digits", 5}};
        record.insert(key, i == 277 ? widest : usual);
        records.append(record);
    }
    QVERIFY(load(QJsonObject{{table, records}}));
    QTableView* view = table == "positions" ? positions() : table == "orders" ? orders() : deals();
    // 400 records plus the totals row.
    QCOMPARE(rows(view), 401);
    // Makes sure row 277 really shows a different text from its neighbour, so the check below is
    // not empty.
    QVERIFY(cell(view, 277, column).toString() != cell(view, 276, column).toString());
    QCOMPARE(cutCells(view, {column}), QStringList());
}

// A megabyte of text in a field shows as its first characters and an
// ellipsis; the rest of the row is as usual.
void TestHistoryTables::longTextsAreCut()
{
    QVERIFY(start());
    // 1 << 20 characters, a megabyte of 'W'.
    const QString huge(1 << 20, QLatin1Char('W'));
    QVERIFY(load(QJsonObject{
        {"positions", QJsonArray{QJsonObject{{"ticket", 1}, {"symbol", huge}, {"type", huge}, {"profit", 2.5}}}},
        {"deals", QJsonArray{QJsonObject{{"ticket", 2}, {"symbol", "EURUSD"}, {"comment", huge}}}}}));
    // MaxCellTextLength - 1 characters plus U+2026, so the shown text is exactly MaxCellTextLength
    // long.
    const QString shown = huge.left(MaxCellTextLength - 1) + QChar(0x2026);
    QCOMPARE(TerminalSession::text(positions(), 0, 0), shown);
    QCOMPARE(TerminalSession::text(positions(), 0, 3), shown);
    QCOMPARE(TerminalSession::text(positions(), 0, 11), QString("2.50"));
    QCOMPARE(TerminalSession::text(deals(), 0, 10), shown);
    QCOMPARE(TerminalSession::text(deals(), 0, 0), QString("EURUSD"));
    // A text of the full length is shown as it is.
    QCOMPARE(cellText(huge.left(MaxCellTextLength)), huge.left(MaxCellTextLength));
}

// A text far longer than any a column needs (a symbol of a thousand
// characters) is cut at its column's edge: the column grows no wider than
// some sixty characters, its header still reads whole, and the row's other
// cells read whole beside it instead of a screen away.
void TestHistoryTables::longTextKeepsTheOtherColumnsInView_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("column");
    QTest::newRow("closed position's symbol") << "positions"
                                              << "symbol" << 0;
    QTest::newRow("deal's symbol") << "deals"
                                   << "symbol" << 0;
    QTest::newRow("deal's comment") << "deals"
                                    << "comment" << 10;
}

void TestHistoryTables::longTextKeepsTheOtherColumnsInView()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(int, column);
    QVERIFY(start());
    session->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session->window.get()));
    QJsonArray records;
    for (int i = 0; i < 3; ++i) {
        QJsonObject record{{"ticket", 10 + i}, {"symbol", "EURUSD"}, {"type", 1}, {"digits", 5}, {"profit", 2.5}};
        if (i == 1)
            record.insert(key, QString(1000, QLatin1Char('W')));
        records.append(record);
    }
    QVERIFY(load(QJsonObject{{table, records}}));
    QTableView* view = table == "positions" ? positions() : deals();
    // The width must be at most 60 average characters of the view's font and at least the header's
    // own size hint.
    const int width = view->columnWidth(column);
    const int sixty = QFontMetrics(view->font()).averageCharWidth() * 60;
    QVERIFY2(width <= sixty, qPrintable(QStringLiteral("%1 px, more than %2").arg(width).arg(sixty)));
    QVERIFY(width >= view->horizontalHeader()->sectionSizeHint(column));
    QList<int> others;
    // Every other visible column must read whole in every row; spanned cells are skipped by
    // cutCells.
    for (int other = 0; other < view->model()->columnCount(); ++other) {
        if (other != column && !view->isColumnHidden(other))
            others << other;
    }
    QCOMPARE(cutCells(view, others), QStringList());
}

// The tables' fast time texts read as the general server-time format.
void TestHistoryTables::timeTextsMatchTheServerClock_data()
{
    // Five offsets times ten moments give fifty rows. The moments include negatives and reach far
    // before and after the usual range.
    QTest::addColumn<QString>("offset");
    QTest::addColumn<qint64>("seconds");
    const qint64 moments[] = {0,
                              -1,
                              1797292739,
                              951782400 /* 2000-02-29 */,
                              4102444799,
                              -62135596800,
                              253402300799,
                              253402300800,
                              qint64(1) << 41,
                              -(qint64(1) << 41)};
    for (const char* offset : {"+00:00", "+03:00", "-00:30", "+14:00", "-12:00"}) {
        for (qint64 moment : moments)
            QTest::addRow("%s %lld", offset, moment) << QString(offset) << moment;
    }
}

void TestHistoryTables::timeTextsMatchTheServerClock()
{
    QFETCH(QString, offset);
    QFETCH(qint64, seconds);
    const QTimeZone zone = timeZoneFromOffset(offset);
    // Compared both for the offset's zone and for a default QTimeZone().
    QCOMPARE(ServerTimeText(zone).dateTime(seconds), formatServerDateTime(seconds, zone));
    QCOMPARE(ServerTimeText(QTimeZone()).dateTime(seconds), formatServerDateTime(seconds, QTimeZone()));
}

void TestHistoryTables::commissionFormats_data()
{
    QTest::addColumn<double>("commission");
    QTest::addColumn<QString>("positionsField");
    QTest::addColumn<QString>("dealsField");
    // Money with two decimals in both rows, whatever its size.
    QTest::newRow("-12.5") << -12.5 << "Commission: -12.50"
                           << "Commission: -12.50";
    QTest::newRow("-1234567") << -1234567.0 << "Commission: -1234567.00"
                              << "Commission: -1234567.00";
    QTest::newRow("-16777217.01 (beyond single precision)") << -16777217.01 << "Commission: -16777217.01"
                                                            << "Commission: -16777217.01";
}

void TestHistoryTables::commissionFormats()
{
    QFETCH(double, commission);
    QFETCH(QString, positionsField);
    QFETCH(QString, dealsField);
    QVERIFY(start());
    // Only positions are sent, yet the deals totals still show the commission, right before their
    // balance.
    QVERIFY(load(QJsonObject{{"positions", QJsonArray{QJsonObject{{"commission", commission}}}}}));
    QVERIFY(TerminalSession::text(positions(), 1, 0).endsWith(positionsField));
    QVERIFY(TerminalSession::text(deals(), 0, 0).contains(dealsField + ", Balance: "));
}

void TestHistoryTables::malformedReplyStillFillsRows()
{
    QVERIFY(start());
    // positions is not an array, deals holds three non-objects, and orders holds one array.
    session->peer.push(QJsonObject{{"res_code", 5},
                                   {"positions", "not an array"},
                                   {"deals", QJsonArray{1, QJsonValue(), "x"}},
                                   {"orders", QJsonArray{QJsonArray{}}}});
    // Each non-object deal still gives a row, so there are three rows plus totals.
    QVERIFY(waitUntil([&] { return rows(deals()) == 4; }));
    // A positions value that is not an array gives only the totals row.
    QCOMPARE(rows(positions()), 1);
    // A deal without keys is a buy (type 0) with default values.
    QCOMPARE(rowTexts(deals(), 0),
             (QStringList{"", "0", "0", "1970-01-01 03:00:00", "buy", "0.00", "0", "0.00", "0.00", "0.00", ""}));
    // An order without keys reads as type 0, "buy", with the state "started".
    QCOMPARE(rowTexts(orders(), 0),
             (QStringList{"", "0", "1970-01-01 03:00:00", "buy", "0.00", "", "", "0", "", "started"}));
    // That order counts in Total but neither as filled nor as canceled.
    QCOMPARE(TerminalSession::text(orders(), 1, 0), QString("Filled: 0, Canceled: 0, Total: 1"));
}

// Comments are trimmed and then compared with "TP", "SL" and "SO" exactly and case-sensitively, as
// " TP ", "tp" and "TP hit" show.
void TestHistoryTables::dealTints_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QColor>("tint");
    QTest::newRow("TP with blanks") << " TP " << blueTint;
    QTest::newRow("SL") << "SL" << pinkTint;
    QTest::newRow("SO") << "SO" << pinkTint;
    QTest::newRow("tp in lower case") << "tp" << QColor();
    QTest::newRow("other") << "TP hit" << QColor();
}

void TestHistoryTables::dealTints()
{
    QFETCH(QString, comment);
    QFETCH(QColor, tint);
    QVERIFY(start());
    QVERIFY(load(QJsonObject{{"deals", QJsonArray{QJsonObject{{"type", 1}, {"comment", comment}},
                                                  QJsonObject{{"type", 0}, {"comment", "none"}}}}}));
    // The tint covers every column of the first row, while the second deal's row stays untinted.
    for (int column = 0; column < deals()->model()->columnCount(); ++column) {
        const QBrush background = cellBackground(deals(), 0, column);
        if (tint.isValid()) {
            QCOMPARE(background.style(), Qt::SolidPattern);
            QCOMPARE(background.color(), tint);
        } else {
            QCOMPARE(background.style(), Qt::NoBrush);
        }
        QCOMPARE(cellBackground(deals(), 1, column).style(), Qt::NoBrush);
    }
    // The totals row is never tinted.
    QVERIFY(cell(deals(), 2, 0).isValid());
    // The totals row is row 2 here.
    QCOMPARE(cellBackground(deals(), 2, 0).style(), Qt::NoBrush);
}

void TestHistoryTables::nextReplyReplacesAllTables()
{
    QVERIFY(start());
    // Two positions and two deals, so each of those tables has three rows with its totals.
    const QJsonObject first{{"positions", QJsonArray{QJsonObject{{"ticket", 1}}, QJsonObject{{"ticket", 2}}}},
                            {"deals", QJsonArray{QJsonObject{{"ticket", 3}}, QJsonObject{{"ticket", 4}}}}};
    QVERIFY(load(first));
    QCOMPARE(rows(positions()), 3);
    QVERIFY(load(QJsonObject{{"positions", QJsonArray{QJsonObject{{"ticket", 7}}}}}));
    // The new reply's single position, then the totals row, whose column 1 has no data.
    QCOMPARE(TerminalSession::column(positions(), 1), (QStringList{"7", "<none>"}));
    // A reply without deals empties that table down to its totals row.
    QCOMPARE(rows(deals()), 1);
    // The span moves to the new totals row, and row 0 holds a plain cell.
    QCOMPARE(positions()->columnSpan(1, 0), 11);
    QCOMPARE(positions()->columnSpan(0, 0), 1);
}

void TestHistoryTables::menuSwitchesTables()
{
    QVERIFY(start());
    // Positions show first, and the other tables start hidden.
    QVERIFY(!positions()->isHidden());
    QVERIFY(orders()->isHidden());
    QVERIFY(deals()->isHidden());

    // Each step gives the entry chosen and the table then shown: 0 for positions, 1 for orders and
    // 2 for deals.
    const struct
    {
        const char* entry;
        int shown;
    } steps[] = {{"Orders", 1}, {"Deals", 2}, {"Positions", 0}, {"Deals", 2}};
    const char* clickedTable = "positionTableWidget";
    for (const auto& step : steps) {
        MenuRun run;
        run.path = QStringList{step.entry};
        runMenu(run, clickedTable);
        QTableView* tables[] = {positions(), orders(), deals()};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tables[i]->isHidden(), i != step.shown);
        // The next menu is asked for on the table now shown.
        clickedTable = step.shown == 0   ? "positionTableWidget"
                       : step.shown == 1 ? "orderTableWidget"
                                         : "dealTableWidget";
    }
    // The choice survives a load.
    QVERIFY(load(QJsonObject{}));
    QVERIFY(!deals()->isHidden());
    QVERIFY(positions()->isHidden());
    // No history was asked for by switching.
    QCOMPARE(historyRequests(session->peer).size(), 1); // the login's own request
}

void TestHistoryTables::periodRequests_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    // Today asks from the start of yesterday to the start of tomorrow. The week and month periods
    // go 7 and 30 days back, and All sends from 0 to -1.
    QTest::newRow("Today") << "Today" << startOfDay(-1) << startOfDay(1);
    QTest::newRow("This week") << "This week" << startOfDay(-7) << startOfDay(1);
    QTest::newRow("This month") << "This month" << startOfDay(-30) << startOfDay(1);
    QTest::newRow("All") << "All" << qint64(0) << qint64(-1);
}

void TestHistoryTables::periodRequests()
{
    QFETCH(QString, entry);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QVERIFY(start());
    QVERIFY(waitUntil([&] { return historyRequests(session->peer).size() == 1; }));
    // Drops the login's request, so the next history frame is the menu's.
    session->peer.clearFrames();

    MenuRun run;
    run.path = QStringList{"Period", entry};
    runMenu(run, "orderTableWidget");
    QVERIFY(waitUntil([&] { return !historyRequests(session->peer).isEmpty(); }));
    const QJsonObject request = session->peer.requests().constLast();
    // QJsonObject::keys() is sorted, so this checks that the request carries exactly these four
    // keys.
    QCOMPARE(request.keys(), (QStringList{"from", "login", "req_code", "to"}));
    QCOMPARE(request.value("login").toInt(), int(TerminalSession::Login));
    QCOMPARE(historyRequests(session->peer), (QList<QPair<qint64, qint64>>{{from, to}}));

    // The check icon follows the choice, and only the period entries carry one.
    MenuRun again;
    // A run with no path is used here only for what it records, namely the entries carrying a
    // check icon.
    runMenu(again);
    // Only the chosen period carries the check icon.
    QCOMPARE(again.checkedEntries, QStringList{entry});
}

void TestHistoryTables::customDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QString>("warning");
    // Local midnights. A range ends at the start of the day after its end date, so the end date is
    // included.
    const qint64 jan5 = QDate(2024, 1, 5).startOfDay().toSecsSinceEpoch();
    const qint64 jan6 = QDate(2024, 1, 6).startOfDay().toSecsSinceEpoch();
    const qint64 feb1 = QDate(2024, 2, 1).startOfDay().toSecsSinceEpoch();
    // The same start and end date gives one whole day.
    QTest::newRow("one day") << "2024-01-05 to 2024-01-05" << jan5 << jan6 << "";
    QTest::newRow("a month") << "2024-01-05 to 2024-01-31" << jan5 << feb1 << "";
    // The text must split on " to " into exactly two parts.
    QTest::newRow("no separator") << "2024-01-05to2024-01-06" << qint64(0) << qint64(0)
                                  << "Input Error|Please use the format: YYYY-MM-DD to YYYY-MM-DD.";
    QTest::newRow("three parts") << "2024-01-05 to 2024-01-06 to 2024-01-07" << qint64(0) << qint64(0)
                                 << "Input Error|Please use the format: YYYY-MM-DD to YYYY-MM-DD.";
    QTest::newRow("month 13") << "2024-13-01 to 2024-12-31" << qint64(0) << qint64(0)
                              << "Invalid Date Format|Please enter valid dates in the format YYYY-MM-DD.";
    // A leading blank makes the date unreadable, which is a different warning from the format one.
    QTest::newRow("blank before a date") << " 2024-01-05 to 2024-01-06" << qint64(0) << qint64(0)
                                         << "Invalid Date Format|Please enter valid dates in the format YYYY-MM-DD.";
    QTest::newRow("reversed") << "2024-02-01 to 2024-01-01" << qint64(0) << qint64(0)
                              << "Invalid Dates|The start date must be before or equal to the end date.";
    // An empty text gives neither a warning nor a request.
    QTest::newRow("empty") << "" << qint64(0) << qint64(0) << "";
}

void TestHistoryTables::customDates()
{
    QFETCH(QString, text);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(QString, warning);
    QVERIFY(start());
    QVERIFY(waitUntil([&] { return historyRequests(session->peer).size() == 1; }));

    // First "This week", so a refused custom period visibly keeps it.
    MenuRun week;
    week.path = QStringList{"Period", "This week"};
    runMenu(week);
    QVERIFY(waitUntil([&] { return historyRequests(session->peer).size() == 2; }));
    session->peer.clearFrames();

    MenuRun run;
    run.path = QStringList{"Period", "Custom date"};
    run.inputText = text;
    // The custom dialog is opened from the deal table's menu.
    runMenu(run, "dealTableWidget");
    QCOMPARE(run.warnings, warning.isEmpty() ? QStringList() : QStringList{warning});

    MenuRun check;
    runMenu(check);
    // from and to both 0 mark a refused text: after 200 ms nothing was sent, and "This week" keeps
    // its check icon. An accepted range is sent and leaves no period entry checked.
    if (from == 0 && to == 0) {
        QTest::qWait(200);
        QCOMPARE(historyRequests(session->peer).size(), 0);
        QCOMPARE(check.checkedEntries, QStringList{"This week"});
    } else {
        QVERIFY(waitUntil([&] { return historyRequests(session->peer).size() == 1; }));
        QCOMPARE(historyRequests(session->peer).constFirst(), qMakePair(from, to));
        QCOMPARE(check.checkedEntries, QStringList());
    }
}

void TestHistoryTables::customDateDialogLooksAsMeant()
{
    QVERIFY(start());
    QVERIFY(waitUntil([&] { return historyRequests(session->peer).size() == 1; }));
    session->peer.clearFrames();
    MenuRun run;
    run.path = QStringList{"Period", "Custom date"};
    run.cancelInput = true;
    runMenu(run);
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    QCOMPARE(run.inputTitle, QString("Select Custom Date Range"));
    QCOMPARE(run.inputLabel, QString("Enter the start and the end date:"));
    // The initial text proposes today as both dates.
    QCOMPARE(run.inputInitial, today + " to " + today);
    QCOMPARE(run.inputSize, QSize(400, 150));
    QTest::qWait(200);
    // Cancelling sends nothing and warns nothing.
    QVERIFY(historyRequests(session->peer).isEmpty());
    QVERIFY(run.warnings.isEmpty());
}

void TestHistoryTables::statementOfTheAccount()
{
    // The name and group carry HTML characters, and +00:00 leaves the shown times unshifted.
    QVERIFY(start(QJsonObject{{"timezone", "+00:00"}, {"name", "Ann <b>&</b> Co"}, {"group", "demo\"<grp>"}}));
    // The account balance is 12345.67, with one open position whose open profit is 12.34 and swap
    // -1.50.
    session->peer.push(TradeReplies::openPositions(
        QJsonArray{TradeReplies::position({101, "EURUSD", "buy", 0.1, 1.1, 5, 12.34, -1.5, 0, 0})}, 12345.67, 0, 0));
    session->peer.push(TradeReplies::pendingOrders(QJsonArray{TradeReplies::pendingOrder({202, "GBP<i>", 2})}));
    QTableView* trades = session->view("tradeTableWidget");
    // One position and one pending order in the trade table.
    QVERIFY(waitUntil([&] { return TerminalSession::rowCount(trades) == 2; }));
    QVERIFY(load(QJsonObject{
        {"positions", QJsonArray{QJsonObject{{"ticket", 1},
                                             {"symbol", "<script>x</script>"},
                                             {"type", "buy"},
                                             {"profit", -25.5},
                                             {"digits", 2},
                                             {"price_o", 3}}}},
        {"deals", QJsonArray{QJsonObject{{"type", 2}, {"profit", 1000}}, QJsonObject{{"type", 2}, {"profit", -200}},
                             QJsonObject{{"type", 1}, {"swap", -2.25}, {"comment", "a&b"}}}}}));

    const QString target = QDir::current().absoluteFilePath("chosen.html");
    QList<QUrl> opened;
    session->window->historyPanel()->setStatementOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    MenuRun run;
    run.path = QStringList{"Report", "HTML (Web Browser)"};
    run.saveAs = target;
    runMenu(run);

    // The proposed name is "ReportHistory-" plus the login, in the current folder.
    QCOMPARE(run.proposedFile, QDir::current().absoluteFilePath("ReportHistory-5001.html"));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(target)});
    const QString html = TestHelpers::readTextFile(target);
    QVERIFY(html.startsWith("<!DOCTYPE html><html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" "
                            "xml:lang=\"en\"><head>"));
    QVERIFY2(html.endsWith("</table></div></body></html>"), qPrintable(html.right(80)));
    // The document is written as a single line.
    QVERIFY(!html.contains('\n'));
    // Quotes, angle brackets and ampersands in account texts come out as entities.
    QVERIFY(html.contains("<b>Client Name: Ann &lt;b&gt;&amp;&lt;/b&gt; Co</b>"));
    QVERIFY(html.contains("<b>Account Number: 5001, demo&quot;&lt;grp&gt;</b>"));
    QVERIFY(html.contains("<b>Broker Name: Test-Server</b>"));
    QVERIFY(html.contains("<td>&lt;script&gt;x&lt;/script&gt;</td>"));
    QVERIFY(html.contains("<td>GBP&lt;i&gt;</td>"));
    QVERIFY(!html.contains("<script>"));
    QVERIFY(!html.contains("<i>"));
    // The date is printed day first.
    QVERIFY(html.contains(QString("Dated: %1").arg(QDate::currentDate().toString("dd-MM-yyyy"))));

    // The closed section ends with the totals text and twelve empty cells.
    QString totalsRow =
        "<tr align=\"right\" bgcolor=\"#FFFFFF\"><td>" + TerminalSession::text(positions(), 1, 0) + "</td>";
    // The closed section's totals row holds the positions totals text, then twelve empty cells,
    // then a spacer row spanning 15 columns.
    for (int i = 0; i < 12; ++i)
        totalsRow += "<td></td>";
    totalsRow += "</tr><tr><td colspan=\"15\" style=\"height: 10px;\"></td></tr>";
    QVERIFY2(html.contains(totalsRow), qPrintable(html));

    // Both trade-table rows, twelve cells each, the order row included.
    const QRegularExpression openRow("<tr align=\"right\" bgcolor=\"#FFFFFF\">((<td>[^<]*</td>)*)</tr>");
    // Only rows made entirely of plain cells match, and the search starts at "Open Positions".
    QStringList openRows;
    const int openStart = html.indexOf("Open Positions");
    for (auto it = openRow.globalMatch(html, openStart); it.hasNext();)
        openRows << it.next().captured(1);
    QCOMPARE(openRows.size(), 2);
    for (const QString& row : openRows)
        QCOMPARE(row.count("<td>"), 12);
    QVERIFY(openRows[0].startsWith("<td>EURUSD</td><td>101</td>"));

    // Balance is the account's 12345.67, not a sum worked out from the deals.
    QCOMPARE(figureValue(html, "Balance"), QString("12345.67"));
    QCOMPARE(figureValue(html, "Deposit"), QString("1000.00"));
    QCOMPARE(figureValue(html, "Withdraw"), QString("-200.00"));
    // The closed position's -25.5 is a loss, so Profit shows 0.00 and Loss shows -25.50.
    QCOMPARE(figureValue(html, "Profit"), QString("0.00"));
    QCOMPARE(figureValue(html, "Loss"), QString("-25.50"));
    // Swap is the deal's -2.25.
    QCOMPARE(figureValue(html, "Swap"), QString("-2.25"));
    // Equity as the summary line shows it: balance + open profit + swap.
    auto* summary =
        qobject_cast<QLabel*>(session->window->findChild<QDockWidget*>("toolboxDockWidget")->titleBarWidget());
    // 12345.67 + 12.34 - 1.50 = 12356.51.
    QVERIFY(summary->text().contains("Equity: 12356.51"));
    QCOMPARE(figureValue(html, "Equity"), QString("12356.51"));
    // The loss is printed in a red div.
    QVERIFY(html.contains("<div style=\"color: #EE4343;\">-25.50</div>"));
}

void TestHistoryTables::statementCancelledWritesNothing()
{
    QVERIFY(start());
    QList<QUrl> opened;
    session->window->historyPanel()->setStatementOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    MenuRun run;
    run.path = QStringList{"Report", "HTML (Web Browser)"};
    runMenu(run, "dealTableWidget");
    // With saveAs left empty the dialog is cancelled, but the name it proposed is still recorded.
    QCOMPARE(run.proposedFile, QDir::current().absoluteFilePath("ReportHistory-5001.html"));
    QVERIFY(opened.isEmpty());
    QVERIFY(!QFile::exists("ReportHistory-5001.html"));
}

// A statement that cannot be written is reported, and nothing is opened.
void TestHistoryTables::statementThatCannotBeWrittenIsReported()
{
    QVERIFY(start());
    QVERIFY(load(QJsonObject{{"positions", QJsonArray{QJsonObject{{"ticket", 1}}}}}));
    QList<QUrl> opened;
    session->window->historyPanel()->setStatementOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // The folder does not exist, so the write fails.
    const QString target = QDir::current().absoluteFilePath("no-such-folder/report.html");
    MenuRun run;
    run.path = QStringList{"Report", "HTML (Web Browser)"};
    run.saveAs = target;
    runMenu(run);
    QVERIFY(opened.isEmpty());
    QCOMPARE(run.warnings.size(), 1);
    // The warning's title, and the start of its text, name the target path.
    QVERIFY2(run.warnings.first().startsWith("Account Statement|The statement could not be saved as " + target),
             qPrintable(run.warnings.first()));
    QVERIFY(!QFile::exists(target));
}

// A positive profit shows under Profit with Loss 0.00, and a negative one under Loss with Profit
// 0.00. Equity below zero prints with its sign.
void TestHistoryTables::statementFigures_data()
{
    QTest::addColumn<QList<double>>("figures"); // profit, deposit, withdraw, swap, equity
    QTest::addColumn<QStringList>("expected");  // Profit, Loss, Deposit, Withdraw, Swap, Equity
    QTest::newRow("loss") << QList<double>{-25.5, 1000.0, -200.0, -3.0, 1050.25}
                          << QStringList{"0.00", "-25.50", "1000.00", "-200.00", "-3.00", "1050.25"};
    QTest::newRow("profit, equity below zero") << QList<double>{1234567.89, 0.0, 0.0, 0.0, -10.0}
                                               << QStringList{"1234567.89", "0.00", "0.00", "0.00", "0.00", "-10.00"};
    QTest::newRow("no figures at all") << QList<double>{0.0, 0.0, 0.0, 0.0, 0.0}
                                       << QStringList{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};
    // Single precision would print 16777217.01 as 16777216.
    QTest::newRow("beyond single precision")
        << QList<double>{16777217.01, 123456789.12, -0.01, -0.35, 98765432.19}
        << QStringList{"16777217.01", "0.00", "123456789.12", "-0.01", "-0.35", "98765432.19"};
}

// The statement prints the figures it is handed, nothing read back from a text.
void TestHistoryTables::statementFigures()
{
    QFETCH(QList<double>, figures);
    QFETCH(QStringList, expected);
    // The input is built directly, with every other field at its default and no window involved.
    StatementReport::Input input;
    input.figures.profit = figures[0];
    input.figures.deposit = figures[1];
    input.figures.withdraw = figures[2];
    input.figures.swap = figures[3];
    input.figures.equity = figures[4];
    const QString html = QString::fromUtf8(StatementReport(input).html());
    QStringList shown;
    for (const char* label : {"Profit", "Loss", "Deposit", "Withdraw", "Swap", "Equity"})
        shown << figureValue(html, QLatin1String(label));
    QCOMPARE(shown, expected);
}

// Every text of the statement is escaped: a double quote becomes &quot; while a single quote is
// left as is, and an already escaped "&amp;" is escaped again.
void TestHistoryTables::statementEscapesEveryText()
{
    StatementReport::Input input;
    input.login = 7;
    input.clientName = "a\"'<&>";
    input.serverName = "srv</td></tr><script>";
    input.accountGroup = "g&";
    input.closedRows = {{"<img src=x onerror=alert(1)>", "1"}};
    input.openRows = {{"&amp;"}};
    input.date = QDate(2024, 3, 9);
    const QString html = QString::fromUtf8(StatementReport(input).html());
    QVERIFY(!html.contains("<script>"));
    QVERIFY(!html.contains("<img src=x"));
    QVERIFY(html.contains("<td>&lt;img src=x onerror=alert(1)&gt;</td><td>1</td></tr>"));
    QVERIFY(html.contains("<td>&amp;amp;</td>"));
    QVERIFY(html.contains("Client Name: a&quot;'&lt;&amp;&gt;"));
    QVERIFY(html.contains("Broker Name: srv&lt;/td&gt;&lt;/tr&gt;&lt;script&gt;"));
    QVERIFY(html.contains("Account Number: 7, g&amp;"));
    // The header's date is printed day, month, year.
    QVERIFY(html.contains("<img src=\"Quillon.png\"/><b>Account Statement<br/>Dated: 09-03-2024</b>"));
    // fileName gives "ReportHistory-" plus the login and ".html".
    QCOMPARE(StatementReport::fileName(12345), QString("ReportHistory-12345.html"));
}

QTEST_MAIN(TestHistoryTables)
#include "tst_historytables.moc"
