#include "ChangePasswordDlg.h"

#include "SessionState.h"
#include "ui_ChangePasswordDlg.h"

#include "AccountPasswords.h"
#include "AppConstants.h"
#include "TradeClient.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

constexpr int ManagerLogin = 1000;
const QLatin1String UpdatePath("/account/update");
// What the request carries along to its reply: the account and the new
// password, as they were when it was sent.
const char* const LoginProperty = "velmarixLogin";
const char* const ServerProperty = "velmarixServer";
const char* const KeyProperty = "velmarixPasswordKey";
const char* const PasswordProperty = "velmarixNewPassword";
const char* const OldPasswordProperty = "velmarixOldPassword";
const QLatin1String MasterPasswordKey("master_password");
const QLatin1String InvestorPasswordKey("investor_password");
const QLatin1String DealerKey("dealer");
const QLatin1String ManagerLoginKey("manager_login");

// Room the title bar takes besides the title: the icon, three window
// buttons and the margins.
constexpr int TitleBarExtra = 180;

// A box sizes itself by its text alone, so a short text ("Error occured!")
// cut the title off: a spacer in its grid keeps it as wide as the title
// needs. QMessageBox fixes its own size when shown, so setMinimumWidth
// would not hold.
void keepTitleWhole(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font(); // title bars commonly draw in bold
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + TitleBarExtra;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

ChangePasswordDlg::ChangePasswordDlg(TradeClient* client, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_ChangePasswordDlg)
    , m_client(client)
{
    ui->setupUi(this);
    // The entry, not its (translatable) text, says which password changes.
    ui->cmbPasswordType->setItemData(0, QString(MasterPasswordKey));
    ui->cmbPasswordType->setItemData(1, QString(InvestorPasswordKey));
    connect(ui->btnOK, &QPushButton::clicked, this, &ChangePasswordDlg::onOK);
    connect(ui->btnCancel, &QPushButton::clicked, this, &ChangePasswordDlg::onCancel);
}

ChangePasswordDlg::~ChangePasswordDlg()
{
    delete ui;
}

void ChangePasswordDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}

void ChangePasswordDlg::clearFields()
{
    ui->txtMain->clear();
    ui->txtNew1->clear();
    ui->txtNew2->clear();
}

void ChangePasswordDlg::setPasswords(AccountPasswords* passwords)
{
    m_passwords = passwords;
}

void ChangePasswordDlg::setServicePort(quint16 port)
{
    m_servicePort = port;
}

// Only the connection's host is taken; anything else in the text (a path,
// user info) would otherwise let the request go somewhere else.
QUrl ChangePasswordDlg::serviceUrl(const QString& serverUrl, quint16 port)
{
    QString rest = serverUrl;
    rest.remove(QLatin1String("ws://"));
    const QString host = rest.split(QLatin1Char(':')).constFirst();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    url.setPath(UpdatePath);
    if (host.isEmpty() || url.host().isEmpty() || !url.isValid())
        return QUrl();
    return url;
}

QString ChangePasswordDlg::inputProblem() const
{
    const QString current = ui->txtMain->text();
    const QString new1 = ui->txtNew1->text();
    const QString new2 = ui->txtNew2->text();
    if (!m_client || current != m_client->password())
        return tr("Main password is not correct!");
    if (new1 != new2)
        return tr("New password does not match!");
    if (new1.isEmpty())
        return tr("New password can not be empty!");
    return QString();
}

QByteArray ChangePasswordDlg::requestBody() const
{
    const QString key =
        ui->cmbPasswordType->currentData().toString() == MasterPasswordKey ? MasterPasswordKey : InvestorPasswordKey;
    const QJsonObject body{{key, ui->txtNew2->text()}, {DealerKey, m_client->login()}, {ManagerLoginKey, ManagerLogin}};
    return QJsonDocument(body).toJson(QJsonDocument::Indented);
}

void ChangePasswordDlg::onOK()
{
    const QString problem = inputProblem();
    if (!problem.isEmpty()) {
        showMessage(true, problem);
        return;
    }
    const QUrl url = serviceUrl(m_client->serverUrl(), m_servicePort);
    if (!url.isValid()) { // not connected anywhere: nothing to send to
        showMessage(true, tr("Error occured!"));
        return;
    }
    auto* manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &ChangePasswordDlg::onfinish);
    connect(manager, &QNetworkAccessManager::finished, manager, &QObject::deleteLater);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = manager->post(request, requestBody());
    reply->setProperty(LoginProperty, m_client->login());
    reply->setProperty(ServerProperty, m_client->brokerName());
    reply->setProperty(KeyProperty, ui->cmbPasswordType->currentData());
    reply->setProperty(PasswordProperty, ui->txtNew2->text());
    reply->setProperty(OldPasswordProperty, m_client->password());
}

void ChangePasswordDlg::onCancel()
{
    hide();
}

void ChangePasswordDlg::onfinish(QNetworkReply* rep)
{
    if (rep->error() != QNetworkReply::NoError) {
        showMessage(true, tr("Error occured!"));
        return;
    }
    updateSavedPassword(rep);
    updateSessionPassword(rep);
    // The old password is the session's: known only for the kind it logged in with.
    if ((rep->property(KeyProperty).toString() == MasterPasswordKey) != isReadOnlyLogin())
        emit passwordChanged(rep->property(LoginProperty).toLongLong(), rep->property(ServerProperty).toString(),
                             rep->property(OldPasswordProperty).toString(), rep->property(PasswordProperty).toString());
    showMessage(false, tr("Password changed successfully!"));
    ui->txtMain->clear();
}

bool ChangePasswordDlg::isReadOnlyLogin() const
{
    return m_session && m_session->isReadOnly();
}

void ChangePasswordDlg::updateSavedPassword(const QNetworkReply* reply)
{
    const qint64 login = reply->property(LoginProperty).toLongLong();
    const QString server = reply->property(ServerProperty).toString();
    if (!m_passwords || login <= 0 || server.isEmpty())
        return;
    const AccountPasswords::Kind kind = reply->property(KeyProperty).toString() == MasterPasswordKey
                                            ? AccountPasswords::Kind::Main
                                            : AccountPasswords::Kind::ReadOnly;
    m_passwords->replaceSaved(login, server, kind, reply->property(PasswordProperty).toString());
}

// The running session logged in with the old main password; its reconnects
// must not go on sending it. A read-only change leaves the session alone.
void ChangePasswordDlg::updateSessionPassword(const QNetworkReply* reply)
{
    if (!m_client || isReadOnlyLogin() || reply->property(KeyProperty).toString() != MasterPasswordKey)
        return;
    m_client->replacePassword(reply->property(LoginProperty).toLongLong(), reply->property(ServerProperty).toString(),
                              reply->property(OldPasswordProperty).toString(),
                              reply->property(PasswordProperty).toString());
}

void ChangePasswordDlg::showMessage(bool error, const QString& text)
{
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, tr("Change Password"), text,
                    QMessageBox::Ok);
    keepTitleWhole(box);
    box.exec();
}
