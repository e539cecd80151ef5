#pragma once

#include <QObject>
#include <QString>
#include <utility>

class SessionState;
class LoginDialog;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;

// The Accounts tab of the market dock. It owns the saved-accounts tree: one
// item per saved login under its server, the current account marked, and
// the tree's menu that deletes a saved account. A double-clicked account is
// announced for the session to log in with; the saved accounts themselves
// are the login dialog's.
class AccountsPanel : public QObject
{
    Q_OBJECT

public:
    AccountsPanel(QTreeWidget* tree, LoginDialog* loginDialog, SessionState* session, QObject* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }

public slots:
    // Reloads the saved accounts and rebuilds the tree from them.
    void refreshAccountsTree();
    // The tree's header in the language installed now.
    void retranslate();

signals:
    // The user chose a saved account to log in with.
    void accountChosen(const QString& serverName, qint64 login);

private:
    std::pair<qint64, QString> accountInUse() const;
    void onAccountItemDoubleClicked(QTreeWidgetItem* item, int column);
    void showAccountContextMenu(const QPoint& position);
    void deleteSavedAccount(QTreeWidgetItem* item);

    // Each account's identity lives in its item: the server name under
    // Qt::UserRole, login and address under these.
    static constexpr int AccountLoginRole = Qt::UserRole + 1;
    static constexpr int AccountAddressRole = Qt::UserRole + 2;

    QTreeWidget* m_tree;
    LoginDialog* loginDialog;
    SessionState* session;
};
