// Saved accounts, the accounts tree and each account's workspace files.
#include "MessageBox.h"
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "PositionDataStore.h"
#include "SymbolDataStorage.h"

#include "AccountList.h"
#include "AppConstants.h"
#include "AccountSession.h"
#include "TerminalContext.h"
#include "ChartWindowManager.h"
#include "LoginDialog.h"
#include "Logger.h"
#include "WorkspaceFiles.h"

#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTreeWidget>

namespace {

// Draws a 12x12 transparent pixmap holding a 7x7 green disc, from (3,3) to (9,9), which marks the
// tree item of the account that the login dialog currently holds.
QIcon currentAccountIcon()
{
    QPixmap dot(12, 12);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setBrush(Qt::green);
    painter.drawEllipse(QRect(QPoint(3, 3), QPoint(9, 9)));
    return QIcon(dot);
}

} // namespace

void Client_Terminal::saveAccountEntry(const QJsonObject& entry)
{
    // A fresh AccountList merges the entry into the saved list, and the read-only flag of the
    // current login goes along with it.
    AccountList().mergeEntry(entry, isInvestorLogin);
}

void Client_Terminal::markAccountOnline()
{
    // Marks the session's login on the session's server as online in the saved list.
    AccountList().markOnline(currentLogin(), serverName());
}

void Client_Terminal::saveWorkspace(qint64 login, const QString& name, const QString& serverUrl,
                                    const QStringList& symbols)
{
    // The files are tied to the server name and the login; if no valid set can be formed for them,
    // nothing at all is written.
    const WorkspaceFiles files = WorkspaceFiles::forAccount(name, login);
    if (!files.isValid())
        return;
    // Login and connection URL are written on every call; the symbols and charts below may keep
    // their earlier saved contents.
    files.writeLogin(login, serverUrl);
    // An empty list means the account's symbols are not known yet (a login
    // has just cleared them): the saved list stands.
    if (!symbols.isEmpty())
        files.writeSymbols(symbols);
    // Once the session has ended its windows are closed: the lines saved
    // at the logout stand.
    if (context->session()->isLoggedIn())
        files.writeCharts(chartWindows->workspaceCharts());
    // Geometry and the version-0 dock and toolbar state are written on every call, logged in or
    // not.
    files.writeLayout(saveGeometry());
    files.writeWindowState(saveState(0));
}

void Client_Terminal::restoreWorkspace(qint64 login, const QString& name)
{
    const WorkspaceFiles files = WorkspaceFiles::forAccount(name, login);
    if (!files.isValid() || !files.exists())
        return;
    // Symbols are read first because the chart selection below checks each saved chart against
    // this list; with no saved list, an empty list is passed.
    const std::optional<QStringList> symbols = files.readSymbols();
    if (symbols)
        symbolStore->setMarketWatchSymbols(*symbols, false);
    if (const std::optional<QList<WorkspaceChart>> charts = files.readCharts())
        restoreWorkspaceCharts(login, name, *charts, symbols.value_or(QStringList()));
    // Geometry is restored before the window state, and each part is skipped on its own when its
    // file yields nothing.
    if (const std::optional<QByteArray> layout = files.readLayout())
        restoreGeometry(*layout);
    // Damaged state bytes can crash Qt's restore, at every start: only bytes
    // that match the checksum saved with them are restored.
    QString problem;
    if (const std::optional<QByteArray> state = files.readWindowState(&problem))
        restoreState(*state, 0);
    else if (!problem.isEmpty())
        Logger::instance()->log(QStringLiteral("Terminal"),
                                QStringLiteral("The saved window state of account %1 on %2 was skipped: %3")
                                    .arg(login).arg(name, problem));
}

// A damaged or hostile "charts" file must not open hundreds of windows:
// only symbols of the account's list, each window once, a bounded number.
void Client_Terminal::restoreWorkspaceCharts(qint64 login, const QString& name, const QList<WorkspaceChart>& saved,
                                             const QStringList& symbols)
{
    // The selection holds the charts to reopen, plus counts of those dropped for an unknown symbol
    // and those past WorkspaceChart::MaxRestored.
    const WorkspaceChart::Selection selection = WorkspaceChart::selectForRestore(saved, symbols);
    chartWindows->restoreCharts(selection.charts);
    // Both kinds of dropped charts go into one log line; for example, 3 unknown plus 2 past the
    // limit logs 5.
    const int left = selection.unknownSymbols + selection.beyondLimit;
    if (left > 0)
        Logger::instance()->log(QStringLiteral("Terminal"),
                                QStringLiteral("%1 saved chart windows of account %2 on %3 were not reopened: %4 for "
                                               "symbols not in the symbol list, %5 beyond the limit of %6 windows.")
                                    .arg(left)
                                    .arg(login)
                                    .arg(name)
                                    .arg(selection.unknownSymbols)
                                    .arg(selection.beyondLimit)
                                    .arg(WorkspaceChart::MaxRestored));
}

void Client_Terminal::refreshAccountsTree()
{
    // The dialog's saved accounts are reloaded even when the tree is absent, so the dialog stays
    // current either way.
    loginDialog->loadSavedAccounts();
    auto* tree = findChild<QTreeWidget*>(QStringLiteral("accountTreeWidget"));
    if (!tree)
        return;
    tree->clear();
    tree->setColumnCount(1);
    tree->setHeaderLabels({QStringLiteral("Logins")});
    // UniqueConnection keeps repeated refreshes from adding a second connection, which would make
    // one double-click switch accounts twice.
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &Client_Terminal::onAccountItemDoubleClicked,
            Qt::UniqueConnection);
    connect(tree, &QTreeWidget::customContextMenuRequested, this, &Client_Terminal::showAccountContextMenu,
            Qt::UniqueConnection);

    // Holder names come from the saved list's entries, keyed by AccountList::entryKey, the same
    // key that is looked up for each account below.
    QHash<QString, QString> names;
    for (const QJsonValue& value : AccountList().entries()) {
        const QJsonObject entry = value.toObject();
        names.insert(AccountList::entryKey(entry), entry.value(QLatin1String("name")).toString());
    }

    const qint64 dialogLogin = loginDialog->login();
    const QString dialogServer = loginDialog->serverName();
    for (const SavedAccount& account : loginDialog->savedAccounts()) {
        QTreeWidgetItem* serverItem = nullptr;
        // Top-level items group accounts by server name; a group is found by its text, or created
        // the first time its server appears.
        for (int i = 0; i < tree->topLevelItemCount() && !serverItem; ++i) {
            if (tree->topLevelItem(i)->text(0) == account.serverName)
                serverItem = tree->topLevelItem(i);
        }
        if (!serverItem)
            serverItem = new QTreeWidgetItem(tree, {account.serverName});

        // Only the account that matches both the dialog's login and its server counts as current.
        const bool current = account.login == dialogLogin && account.serverName == dialogServer;
        QString name = names.value(AccountList::entryKey(account.login, account.serverName));
        // The session's holder name fills in only for the current account; other accounts with no
        // saved name show an empty name, as in "12345 - ".
        if (name.isEmpty() && current)
            name = accountName();
        auto* item = new QTreeWidgetItem(serverItem, {QStringLiteral("%1 - %2").arg(account.login).arg(name)});
        // Server name, login and address are stored as item data, so that deletion and
        // double-click never have to parse the text.
        item->setData(0, Qt::UserRole, account.serverName);
        item->setData(0, AccountLoginRole, account.login);
        item->setData(0, AccountAddressRole, account.serverAddress);
        if (current) {
            item->setIcon(0, currentAccountIcon());
        } else {
            // Accounts other than the current one are drawn in normal weight and light grey, and
            // they get no icon.
            QFont normal = item->font(0);
            normal.setWeight(QFont::Normal);
            item->setFont(0, normal);
            item->setForeground(0, QBrush(Qt::lightGray));
        }
    }
    tree->expandAll();
    // The tree emits customContextMenuRequested only under this policy, so the menu connected
    // above depends on this line.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
}

void Client_Terminal::showAccountContextMenu(const QPoint& position)
{
    auto* tree = findChild<QTreeWidget*>(QStringLiteral("accountTreeWidget"));
    QMenu menu(tree);
    QAction* remove = menu.addAction(tr("Delete"));
    // The position comes in viewport coordinates, so it is mapped to global coordinates for the
    // menu and used as-is by itemAt.
    if (menu.exec(tree->viewport()->mapToGlobal(position)) == remove) {
        // The item is looked up only after the menu closes; a click on empty space selects no
        // item, so nothing is deleted.
        if (QTreeWidgetItem* item = tree->itemAt(position))
            deleteSavedAccount(item);
    }
}

void Client_Terminal::deleteSavedAccount(QTreeWidgetItem* item)
{
    // Server groups are top-level items and have no parent, so they can never be deleted here.
    if (!item || !item->parent())
        return;
    // The item's data, not its text: a holder's name may contain " - ".
    const QString name = item->data(0, Qt::UserRole).toString();
    const qint64 login = item->data(0, AccountLoginRole).toLongLong();
    // An item without a server name or a positive login is left alone, and the question is never
    // asked.
    if (name.isEmpty() || login <= 0)
        return;
    const auto answer = MessageBox::question(this, tr("Delete Account"),
                                              tr("Are you sure you want to delete this account?"),
                                              QMessageBox::Yes | QMessageBox::No);
    // The item leaves the tree only if the dialog reports that it removed the account; its server
    // group stays even when it is left empty.
    if (answer == QMessageBox::Yes && loginDialog->removeAccount(name, login))
        delete item;
}
