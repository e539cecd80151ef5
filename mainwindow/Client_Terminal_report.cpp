// The history tables' context menu: table switching, history periods and the
// HTML account statement.
#include "MessageBox.h"
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "PositionDataStore.h"
#include "SymbolDataStorage.h"

#include "Logger.h"
#include "ProtocolRequests.h"
#include "StatementReport.h"
#include "TradeClient.h"
#include "TradeHistoryRefresh.h"

#include <QDesktopServices>
#include <QDockWidget>
#include <QFileDialog>
#include <QInputDialog>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>

namespace {

// Values 0 to 3 index the periods array in historyTableContext, so their order must match the
// order of the four period actions; PeriodCustom lies outside that range, so no menu entry gets
// the check mark after a custom request.
enum HistoryPeriod { PeriodToday, PeriodWeek, PeriodMonth, PeriodAll, PeriodCustom };

// Seconds since the epoch of the local midnight that begins the date; every history range here
// runs from one such midnight to another.
qint64 startOfDay(const QDate& date)
{
    return date.startOfDay().toSecsSinceEpoch();
}

// The displayed texts of a table's rows, one text per column, empty where
// a row has no cell.
QList<QStringList> tableTexts(const QTableWidget* table, int columns)
{
    QList<QStringList> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < columns; ++column) {
            // A row with no item in a column gets an empty text, so every inner list has exactly
            // `columns` entries, whatever cells are unset.
            const QTableWidgetItem* item = table->item(row, column);
            texts << (item ? item->text() : QString());
        }
        rows << texts;
    }
    return rows;
}

} // namespace

// When an opener is set, writeStatement hands it the saved file's URL instead of
// QDesktopServices::openUrl; the opener's bool result is not read.
void Client_Terminal::setStatementOpener(std::function<bool(const QUrl&)> opener)
{
    statementOpener = std::move(opener);
}

// The menu is built anew on each call, and the action that exec returns is compared by pointer
// with the actions just made.
void Client_Terminal::historyTableContext(QPoint pos)
{
    QMenu menu;
    QAction* positions = menu.addAction(tr("Positions"));
    QAction* orders = menu.addAction(tr("Orders"));
    QAction* deals = menu.addAction(tr("Deals"));
    QMenu* period = menu.addMenu(tr("Period"));
    QAction* periods[] = {
        period->addAction(tr("Today")),
        period->addAction(tr("This week")),
        period->addAction(tr("This month")),
        period->addAction(tr("All")),
    };
    QAction* custom = period->addAction(tr("Custom date"));
    QMenu* report = menu.addMenu(tr("Report"));
    QAction* statement = report->addAction(tr("HTML (Web Browser)"));
    // Only Today, This week, This month and All can carry the check mark; after a custom range
    // none of them does.
    if (historyPeriod >= PeriodToday && historyPeriod <= PeriodAll)
        periods[historyPeriod]->setIcon(QIcon(QStringLiteral(":/icon/check.png")));

    // The three tables share one place, so any of them maps the point.
    QAction* chosen = menu.exec(ui->positionTableWidget->mapToGlobal(pos));
    if (!chosen)
        return;

    const QDate today = QDate::currentDate();
    // The end bound is the next midnight, so records from anywhere in today fall inside every
    // range below.
    const qint64 tomorrow = startOfDay(today.addDays(1));
    if (chosen == positions) {
        historySwitch(0);
    } else if (chosen == orders) {
        historySwitch(1);
    } else if (chosen == deals) {
        historySwitch(2);
    } else if (chosen == periods[PeriodToday]) {
        // Today reaches back to yesterday's midnight: on the 10th the range is the 9th 00:00 to
        // the 11th 00:00, two days in all.
        historyRefresh->request(startOfDay(today.addDays(-1)), tomorrow);
        historyPeriod = PeriodToday;
    } else if (chosen == periods[PeriodWeek]) {
        // On the 10th this asks for the 3rd 00:00 to the 11th 00:00: seven past days plus today.
        historyRefresh->request(startOfDay(today.addDays(-7)), tomorrow);
        historyPeriod = PeriodWeek;
    } else if (chosen == periods[PeriodMonth]) {
        historyRefresh->request(startOfDay(today.addDays(-30)), tomorrow);
        historyPeriod = PeriodMonth;
    } else if (chosen == periods[PeriodAll]) {
        // historyPeriod changes once the request has been made, whatever the refresh later does
        // with it.
        historyRefresh->request(0, -1);
        historyPeriod = PeriodAll;
    } else if (chosen == custom) {
        // The custom branch sets historyPeriod itself, and only when the entered range is
        // accepted.
        requestCustomHistory();
    } else if (chosen == statement) {
        writeStatement();
    }
}

// Asks for a range typed as "yyyy-MM-dd to yyyy-MM-dd", checks it in three steps (shape, dates,
// order) with a warning for each, and only then requests history.
void Client_Terminal::requestCustomHistory()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QInputDialog dialog(this);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(tr("Select Custom Date Range"));
    dialog.setLabelText(tr("Enter the start and the end date:"));
    dialog.setTextValue(QStringLiteral("%1 to %2").arg(today, today));
    // The dialog lays itself out when first shown and would then size itself
    // to its contents; the fixed size comes after that.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    if (QLayout* layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    dialog.setFixedSize(400, 150);
    // Cancelling leaves both the history and historyPeriod as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString text = dialog.textValue();
    if (text.isEmpty())
        return;

    // The split is on the exact " to " with its spaces: "to" without spaces gives one part, and a
    // second " to " gives three; both are refused.
    const QStringList parts = text.split(QStringLiteral(" to "));
    if (parts.size() != 2) {
        MessageBox::warning(this, tr("Input Error"),
                             tr("Please use the format: YYYY-MM-DD to YYYY-MM-DD."));
        return;
    }
    // fromString with a format gives an invalid QDate for text that does not match, or for a day
    // that does not exist such as month 13.
    const QDate from = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    const QDate to = QDate::fromString(parts[1], QStringLiteral("yyyy-MM-dd"));
    if (!from.isValid() || !to.isValid()) {
        MessageBox::warning(this, tr("Invalid Date Format"),
                             tr("Please enter valid dates in the format YYYY-MM-DD."));
        return;
    }
    // Equal dates pass and ask for that single day.
    if (from > to) {
        MessageBox::warning(this, tr("Invalid Dates"),
                             tr("The start date must be before or equal to the end date."));
        return;
    }
    // The end bound is the midnight after `to`, so the end date's whole day is included; from
    // equal to `to` spans one day.
    historyRefresh->request(startOfDay(from), startOfDay(to.addDays(1)));
    historyPeriod = PeriodCustom;
    Logger::instance()->log(QStringLiteral("History Request"),
                            QStringLiteral("Requested period: Custom date from %1 to %2")
                                .arg(from.toString(Qt::TextDate), to.toString(Qt::TextDate)));
}

// Saves the statement built by statementHtml to a path the user chooses, logs the result and opens
// the saved file.
void Client_Terminal::writeStatement()
{
    // The proposed name holds only the login; the user picks the folder.
    const QString path = QFileDialog::getSaveFileName(this, tr("Save File"), StatementReport::fileName(currentLogin()),
                                                      tr("HTML Files(*.html)"));
    // An empty path means the dialog was cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    // Written aside and swapped in whole: a failed write leaves an earlier
    // statement of that name as it was, and nothing half-written is opened.
    const QByteArray html = statementHtml();
    QSaveFile file(path);
    // The checks short-circuit: a failed open skips the write and the commit, and a short write
    // skips the commit, so the reason shown comes from the step that failed.
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        Logger::instance()->log(QStringLiteral("Report Request"),
                                QStringLiteral("HTML report not saved as %1: %2").arg(path, reason));
        MessageBox::warning(this, QStringLiteral("Account Statement"),
                             QStringLiteral("The statement could not be saved as %1:\n%2").arg(path, reason));
        return;
    }
    Logger::instance()->log(QStringLiteral("Report Request"),
                            QStringLiteral("Requested HTML report saved as: %1").arg(path));
    // The file is opened only after a successful commit.
    const QUrl url = QUrl::fromLocalFile(path);
    if (statementOpener)
        statementOpener(url);
    else
        QDesktopServices::openUrl(url);
}

// Gathers the statement's input from the session, the account fields and the three history tables
// as they are displayed: the positions table gives the closed rows and the trade table the open
// rows.
QByteArray Client_Terminal::statementHtml() const
{
    StatementReport::Input input;
    input.login = currentLogin();
    input.clientName = accountName();
    input.accountGroup = accountGroup;
    input.serverName = serverName();
    input.closedRows = tableTexts(ui->positionTableWidget, ui->positionTableWidget->columnCount());
    input.openRows = tableTexts(ui->tradeTableWidget, ui->tradeTableWidget->columnCount());
    input.balance = accountBalance;
    const QTableWidget* deals = ui->dealTableWidget;
    // The last row of the deals table is taken as its totals; an empty table asks for row -1,
    // item() gives null and dealsTotals keeps its default.
    if (const QTableWidgetItem* totals = deals->item(deals->rowCount() - 1, 0))
        input.dealsTotals = totals->text();
    // The summary is read only when the dock's title bar widget is a QLabel; otherwise
    // accountSummary keeps its default.
    if (const auto* summary = qobject_cast<const QLabel*>(ui->toolboxDockWidget->titleBarWidget()))
        input.accountSummary = summary->text();
    input.date = QDate::currentDate();
    return StatementReport(input).html();
}
