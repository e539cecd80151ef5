#pragma once

#include "BrokerServer.h"

#include <QDialog>
#include <QList>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;
class Ui_OpenDemoDlg;

// The values of one demo-account request.
struct DemoAccountRequest
{
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    QString masterPassword;
    QString investorPassword;
    QString serverName;
    QString serverAddress;
    QString leverage;
    int amount = 0;
};

// Opens a demo account through the account service on the chosen trade
// server's host. The two passwords are made up here; what the service
// answers is what the dialog shows, copies and logs in with.
class OpenDemoDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr quint16 DefaultServicePort = 9004;

    explicit OpenDemoDlg(QWidget* parent = nullptr);
    ~OpenDemoDlg() override;

    // Takes a snapshot of the trade servers and resets the form for a new
    // registration; called before each showing.
    void prepareForm(const QList<BrokerServer>& servers);

    // The account service's port; only tests move it off the default.
    void setServicePort(quint16 port);

    // The create URL on the host of a server address ("host" or "host:port").
    static QUrl serviceUrl(const QString& serverAddress, quint16 port);
    // `length` characters of letters and digits from the system's secure source.
    static QString randomPassword(int length);

signals:
    // The new account on the server it was made on; the address tells two
    // servers of the same name apart.
    void relogin(int login, QString password, QString serverName, QString serverAddress);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void on_Register();
    void on_Copy();
    void on_Logout();

private:
    void setOwnTitle();
    void retranslate();
    void showWaitText(const char* text);
    bool validateInput();
    QByteArray requestBody() const;
    void handleRegisterReply(QNetworkReply* reply, QNetworkAccessManager* manager);
    void showResult(const QByteArray& body);

    Ui_OpenDemoDlg* ui;
    QString m_clipboardText;
    DemoAccountRequest m_request;
    QString m_masterPassword;
    QString m_investorPassword;
    int m_login = 0;
    // Untranslated source of the wait line's text, so that a language
    // change can show it again in the new language.
    const char* m_waitText = nullptr;
    quint16 m_servicePort = DefaultServicePort;
};
