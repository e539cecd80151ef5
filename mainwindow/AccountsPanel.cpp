// Texts keep the main window's translation context: their catalogue entries
// were made there.
#include "AccountsPanel.h"

#include "AccountList.h"
#include "SessionState.h"
#include "LoginDialog.h"
#include "MessageBox.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTreeWidget>

namespace {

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

AccountsPanel::AccountsPanel(QTreeWidget* tree, LoginDialog* loginDialog, SessionState* session, QObject* parent)
    : QObject(parent)
    , m_tree(tree)
    , loginDialog(loginDialog)
    , session(session)
{
    retranslate();
}

// One column, whatever the form's header says: the form's retranslation
// puts its two columns back, and the accounts' texts were cut in the first.
void AccountsPanel::retranslate()
{
    m_tree->setColumnCount(1);
    m_tree->setHeaderLabels({QCoreApplication::translate("Client_Terminal", "Logins")});
}

void AccountsPanel::refreshAccountsTree()
{
    loginDialog->loadSavedAccounts();
    QTreeWidget* tree = m_tree;
    tree->clear();
    retranslate();
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &AccountsPanel::onAccountItemDoubleClicked,
            Qt::UniqueConnection);
    connect(tree, &QTreeWidget::customContextMenuRequested, this, &AccountsPanel::showAccountContextMenu,
            Qt::UniqueConnection);

    QHash<QString, QString> names;
    for (const QJsonValue& value : AccountList().entries()) {
        const QJsonObject entry = value.toObject();
        names.insert(AccountList::entryKey(entry), entry.value(QLatin1String("name")).toString());
    }

    const auto [currentLogin, currentServer] = accountInUse();
    for (const SavedAccount& account : loginDialog->savedAccounts()) {
        QTreeWidgetItem* serverItem = nullptr;
        for (int i = 0; i < tree->topLevelItemCount() && !serverItem; ++i) {
            if (tree->topLevelItem(i)->text(0) == account.serverName)
                serverItem = tree->topLevelItem(i);
        }
        if (!serverItem)
            serverItem = new QTreeWidgetItem(tree, {account.serverName});

        const bool current = account.login == currentLogin && account.serverName == currentServer;
        QString name = names.value(AccountList::entryKey(account.login, account.serverName));
        if (name.isEmpty() && current)
            name = session->accountName();
        auto* item = new QTreeWidgetItem(serverItem, {QStringLiteral("%1 - %2").arg(account.login).arg(name)});
        item->setData(0, Qt::UserRole, account.serverName);
        item->setData(0, AccountLoginRole, account.login);
        item->setData(0, AccountAddressRole, account.serverAddress);
        if (current) {
            item->setIcon(0, currentAccountIcon());
        } else {
            QFont normal = item->font(0);
            normal.setWeight(QFont::Normal);
            item->setFont(0, normal);
            item->setForeground(0, QBrush(Qt::lightGray));
        }
    }
    tree->expandAll();
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
}

// The session's account while it is logged in or being logged in (the
// start-up login names its account before it connects, and the login
// dialog may show another); else the one the dialog would log in with.
std::pair<qint64, QString> AccountsPanel::accountInUse() const
{
    if (session->login() > 0 && (session->isLoggedIn() || session->isAttempting()))
        return {session->login(), session->serverName()};
    return {loginDialog->login(), loginDialog->serverName()};
}

void AccountsPanel::onAccountItemDoubleClicked(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column);
    if (!item || !item->parent())
        return;
    // The item's data, not its text: a holder's name may contain " - ".
    const qint64 login = item->data(0, AccountLoginRole).toLongLong();
    const QString name = item->data(0, Qt::UserRole).toString();
    if (login > 0 && !name.isEmpty())
        emit accountChosen(name, login);
}

void AccountsPanel::showAccountContextMenu(const QPoint& position)
{
    QMenu menu(m_tree);
    QAction* remove = menu.addAction(QCoreApplication::translate("Client_Terminal", "Delete"));
    if (menu.exec(m_tree->viewport()->mapToGlobal(position)) == remove) {
        if (QTreeWidgetItem* item = m_tree->itemAt(position))
            deleteSavedAccount(item);
    }
}

void AccountsPanel::deleteSavedAccount(QTreeWidgetItem* item)
{
    if (!item || !item->parent())
        return;
    // The item's data, not its text: a holder's name may contain " - ".
    const QString name = item->data(0, Qt::UserRole).toString();
    const qint64 login = item->data(0, AccountLoginRole).toLongLong();
    if (name.isEmpty() || login <= 0)
        return;
    const auto answer = MessageBox::question(
        m_tree, QCoreApplication::translate("Client_Terminal", "Delete Account"),
        QCoreApplication::translate("Client_Terminal", "Are you sure you want to delete this account?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes && loginDialog->removeAccount(name, login))
        delete item;
}
