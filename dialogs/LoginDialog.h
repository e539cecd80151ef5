#pragma once

#include "LoginConfirmation.h"
#include "SavedAccount.h"

#include <QDialog>
#include <QList>
#include <QPair>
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
// dialog built without one makes its own on the platform's store. The
// store answers later, so the saved password of the account shown (the
// login list's choice, or the account list's last entry) is offered once
// both its password and its own server (from the directory) are there,
// unless the user or the main window has set login or password meanwhile.
// A saved password is offered only together with its own server, and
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
    // A password of the account was changed: a dialog showing that account
    // with the old password offers the new one from now on.
    void takeChangedPassword(qint64 login, const QString& serverName, const QString& oldPassword,
                             const QString& newPassword);
    // The latest confirmation by the user (OK), handed over once: invalid
    // when the dialog was not confirmed since the last call.
    LoginConfirmation takeConfirmation();

    QString serverName() const;
    QString serverAddress() const;
    void clearServers();
    void addServer(const QString& name, const QString& address);
    // The directory's servers (name, address) in its order, keeping the
    // server shown, or the one the dialog waits for while none is shown.
    void setServers(const QList<QPair<QString, QString>>& servers);
    bool selectServer(const QString& name, const QString& address);
    // Selects the server a saved account belongs to: the one of its name at
    // its address (several servers may share one address); by address
    // alone only when its name is not listed at all (a renamed server).
    // Until the directory lists it, it is remembered for the next reply;
    // false then.
    bool selectAccountServer(const QString& name, const QString& address);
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

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString refusalReason() const;
    QString noServerReason() const;
    // `missingEntry`: the reason names a field left empty (refusalReason).
    void showReason(const QString& reason, bool missingEntry = false);
    void dropSettledReason();
    class QLabel* m_reason = nullptr; // why the last OK did not log in
    bool m_reasonIsMissingEntry = false;
    // The server a saved account belongs to, as selectAccountServer() reads
    // it; -1 when none is listed.
    int accountServerIndex(const QString& name, const QString& address) const;
    bool isAccountServerSelected(const QString& name, const QString& address) const;
    // A saved password waiting for its store read and its server.
    struct SavedPasswordOffer
    {
        bool active = false;
        qint64 login = 0;
        QString serverName;
        QString serverAddress;
    };

    void rememberSelectedServer(int index);
    void requestSavedPasswords();
    void onPasswordKnown(qint64 login, const QString& serverName);
    void offerSavedPassword();
    void takeLastEntryOffer();
    bool isOwnServerSelected(const SavedPasswordOffer& offer) const;
    void cancelOffers();
    void fillLoginsFromAccountList();
    void fillSavedPassword(const QString& password, const QString& serverName, const QString& serverAddress);
    // Shows a password of the login shown; a saved one is bound to its
    // server (`savedServerName` at `savedServer`).
    void showPassword(const QString& password, const QString& savedServerName, const QString& savedServer);
    void onLoginShown(bool chosen);
    int findServer(const std::function<bool(int)>& matches) const;
    QString itemAddress(int index) const;
    void applyScreenSize();

    Ui_LoginDialog* ui;
    QVector<SavedAccount> m_savedAccounts;
    // The server wanted while the list shows none (before the directory's
    // first reply), or the one shown last.
    QString m_rememberedServerName;
    QString m_rememberedServerAddress;
    // The server a password filled in from the saved accounts belongs to;
    // empty once the user or the main window set the password.
    QString m_savedPasswordServerName;
    QString m_savedPasswordServer;
    SavedPasswordOffer m_offer;
    // The login the password field belongs to.
    qint64 m_passwordLogin = 0;
    // The account list's last entry, shown in place of the login list's
    // choice once its saved password turns out to exist.
    SavedPasswordOffer m_lastEntryOffer;
    bool m_offering = false;
    bool m_fillingLogins = false;
    LoginConfirmation m_confirmation;
    std::unique_ptr<PasswordVault> m_ownVault;
    std::unique_ptr<AccountPasswords> m_ownPasswords;
    AccountPasswords* m_passwords = nullptr;
};
