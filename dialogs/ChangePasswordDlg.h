#pragma once

#include <QDialog>

class SessionState;
class AccountPasswords;
class QNetworkReply;
class QUrl;
class TradeClient;
class Ui_ChangePasswordDlg;

// Replaces the main or the read-only password of the logged-in account
// through the broker's account service, which listens on the host of the
// current trade connection. Passwords are neither logged nor echoed. After a
// successful change a saved password of the changed kind is replaced by
// the new one, so the next start does not log in with the old one.
class ChangePasswordDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr quint16 DefaultServicePort = 9004;

    ChangePasswordDlg(TradeClient* client, QWidget* parent = nullptr);
    ~ChangePasswordDlg() override;

    // Empties the three password fields; the password type stays.
    void clearFields();

    // Where saved passwords are kept; none: nothing saved is touched.
    void setPasswords(AccountPasswords* passwords);
    // The session whose login kind (main or read-only) the change follows.
    void setSession(const SessionState* session) { m_session = session; }

    // The account service's port; only tests move it off the default.
    void setServicePort(quint16 port);

    // The service URL on the host of `serverUrl` (a trade connection's
    // WebSocket URL); invalid when that yields no usable host.
    static QUrl serviceUrl(const QString& serverUrl, quint16 port);

signals:
    // The account service took the new password (main or read-only).
    void passwordChanged(qint64 login, const QString& serverName, const QString& oldPassword,
                         const QString& newPassword);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void onOK();
    void onCancel();
    void onfinish(QNetworkReply* rep);

private:
    QString inputProblem() const;
    QByteArray requestBody() const;
    static void showMessage(bool error, const QString& text);

    bool isReadOnlyLogin() const;
    void updateSavedPassword(const QNetworkReply* reply);
    void updateSessionPassword(const QNetworkReply* reply);

    Ui_ChangePasswordDlg* ui;
    AccountPasswords* m_passwords = nullptr;
    TradeClient* m_client;
    const SessionState* m_session = nullptr;
    quint16 m_servicePort = DefaultServicePort;
};
