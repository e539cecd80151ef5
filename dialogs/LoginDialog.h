#pragma once

#include "SavedAccount.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

class AccountPasswords;
class PasswordVault;
class Ui_LoginDialog;

// The login dialog: login (an editable list of saved logins), password,
// "Save Password" and the server list the broker directory fills (item text
// the server name, item data the address). It also reads the saved
// accounts from the account folders and keeps the shown symbols of the
// account it shows.
//
// Saved passwords come from the secret store through AccountPasswords; a
// dialog built without one makes its own on the platform's store. A saved
// password is offered only together with its own server: when the server
// list does not hold that server the password field stays empty, and
// confirming with a saved password while another server is selected
// empties the field instead of accepting.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoginDialog(QWidget* parent = nullptr, AccountPasswords* passwords = nullptr);
    ~LoginDialog() override;

    AccountPasswords* passwords() const { return m_passwords; }

    qint64 login() const;
    void setLogin(qint64 login);
    QString password() const;
    void setPassword(const QString& password);
    bool isSavePasswordChecked() const;

    QString serverName() const;
    QString serverAddress() const;
    void clearServers();
    void addServer(const QString& name, const QString& address);
    bool selectServer(const QString& name, const QString& address);
    void setServerName(const QString& name);
    void setServerAddress(const QString& address);
    // Whether the selected server is the one at `address` (compared
    // normalised: "host", "host:port" and "ws://host:port" agree). The main
    // window checks this before it sends a saved password.
    bool isCurrentServer(const QString& address) const;

    QVector<SavedAccount>& savedAccounts() { return m_savedAccounts; }
    void loadSavedAccounts();
    bool removeAccount(const QString& serverName, qint64 login);
    QString accountConfigDir() const;
    QStringList loadShownSymbols() const;
    void saveShownSymbols(const QStringList& symbols);

    // The fixed size for a primary screen of that width.
    static QSize fixedSizeForScreenWidth(int width);

public slots:
    void onOk();
    void on_loginBox_currentIndexChanged(int index);

private:
    void rememberSelectedServer(int index);
    void fillLoginsFromAccountList();
    void fillSavedPassword(const QString& password, const QString& serverAddress);
    int findServer(const std::function<bool(int)>& matches) const;
    QString itemAddress(int index) const;
    void applyScreenSize();

    Ui_LoginDialog* ui;
    QVector<SavedAccount> m_savedAccounts;
    QString m_rememberedServerAddress;
    // The server a password filled in from the saved accounts belongs to;
    // empty once the user or the main window set the password.
    QString m_savedPasswordServer;
    std::unique_ptr<PasswordVault> m_ownVault;
    std::unique_ptr<AccountPasswords> m_ownPasswords;
    AccountPasswords* m_passwords = nullptr;
};
