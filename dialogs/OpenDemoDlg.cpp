/*
 * Runs the demo-account sign-up form. prepareForm fills the server list and resets the fields
 * before each showing. on_Register checks the form, copies its values into m_request along with
 * two freshly made passwords, and posts them as JSON to the account service on the chosen server's
 * host. The reply's finished signal leads to handleRegisterReply, which either shows a failure
 * line or hands the body to showResult. showResult fills the detail labels and the copy text from
 * the reply, and on_Logout sends those details out through relogin. A language change
 * re-translates the form but keeps the shown details and the current wait line.
 */
#include "OpenDemoDlg.h"
#include "ui_OpenDemoDlg.h"

#include "AppConstants.h"
#include "ShownText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QScreen>
#include <QUrl>
#include <cmath>
#include <limits>

namespace {

// Each generated password has this many characters, drawn from PasswordAlphabet.
constexpr int PasswordLength = 5;
constexpr int ManagerLogin = 1000;
const QLatin1String CreatePath("/account/create");
const QLatin1String PreferredServer("Orvanta Demo Server 2");
// There are 62 characters (26 upper-case letters, 26 lower-case letters and 10 digits), so each
// character of a password is one of 62 equally likely choices.
const QLatin1String PasswordAlphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
// These keys are used both in the request body and when reading the service's reply, so the reply
// must name its fields the same way.
const QLatin1String LoginKey("login");
const QLatin1String MasterPasswordKey("master_password");
const QLatin1String InvestorPasswordKey("investor_password");

// The wait line's two texts, kept untranslated until shown.
const char* const WaitingText = QT_TRANSLATE_NOOP("OpenDemoDlg", "Please waitting while processing...");
const char* const FailedText = QT_TRANSLATE_NOOP("OpenDemoDlg", "Can not create demo account!");

// on_Register parses these texts back into numbers. A deposit must stay in the form "number USD",
// and a leverage in the form "1:number"; for example "25000 USD" gives 25000 and "1:200" gives
// "200".
const QStringList DepositItems{"5000 USD", "10000 USD", "25000 USD", "50000 USD", "100000 USD"};
const QStringList LeverageItems{"1:100", "1:200", "1:300", "1:400", "1:500"};

// The message box has no parent, so it is centred on its own rather than over the dialog, and it
// blocks until it is closed.
void showProblem(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("OpenDemoDlg", "Demo Account"), text,
                    QMessageBox::Ok);
    box.exec();
}

// Text made only of spaces, tabs or line breaks counts as blank, for example "   ".
bool isBlank(const QString& text)
{
    return text.simplified().isEmpty();
}

} // namespace

OpenDemoDlg::OpenDemoDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_OpenDemoDlg)
{
    ui->setupUi(this);
    ui->txtFirstName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui->btnRegister->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->cbDeposit->addItems(DepositItems);
    ui->cbLeverage->addItems(LeverageItems);
    // The created account's details are the account service's texts.
    for (QLabel* detail : {ui->lblLogin, ui->lblPassword, ui->lblPassword1, ui->lblServerName})
        detail->setTextFormat(Qt::PlainText);
    connect(ui->btnRegister, &QPushButton::clicked, this, &OpenDemoDlg::on_Register);
    connect(ui->btnCopy, &QPushButton::clicked, this, &OpenDemoDlg::on_Copy);
    connect(ui->btnLogout, &QPushButton::clicked, this, &OpenDemoDlg::on_Logout);
    setOwnTitle();
    // On a screen 1920 pixels wide or narrower the dialog gets a height of 700, and on a wider
    // screen 650. With no primary screen the size is not fixed.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setFixedSize(500, screen->size().width() <= 1920 ? 700 : 650);
}

OpenDemoDlg::~OpenDemoDlg()
{
    delete ui;
}

void OpenDemoDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
}

void OpenDemoDlg::changeEvent(QEvent* event)
{
    // The dialog retranslates before the base class sees the event, so the new texts are already
    // in place when the base class handles it.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void OpenDemoDlg::setOwnTitle()
{
    // The product name is not passed through tr, so only the second part of the title changes with
    // the language.
    setWindowTitle(productDisplayName + QLatin1Char(' ') + tr("Open Demo Account"));
}

// The form's texts follow the new language; the created account's details
// are data and stay, and the title and wait line are this dialog's own.
void OpenDemoDlg::retranslate()
{
    QLabel* const details[] = {ui->lblLogin, ui->lblPassword, ui->lblPassword1, ui->lblServerName};
    QStringList shown;
    for (const QLabel* label : details)
        shown << label->text();
    // retranslateUi resets every label to the form's own text, which is why the four detail texts
    // are saved above and put back below.
    ui->retranslateUi(this);
    for (int i = 0; i < shown.size(); ++i)
        details[i]->setText(shown[i]);
    setOwnTitle();
    // This stays null until the first wait text is shown. After that, the same source string is
    // translated again.
    if (m_waitText)
        ui->txtWait->setText(tr(m_waitText));
}

void OpenDemoDlg::showWaitText(const char* text)
{
    // The untranslated pointer is stored so that retranslate can show the same line in a new
    // language.
    m_waitText = text;
    ui->txtWait->setText(tr(text));
}

void OpenDemoDlg::prepareForm(const QList<BrokerServer>& servers)
{
    ui->cbServer->clear();
    for (const BrokerServer& server : servers)
        ui->cbServer->addItem(server.name, server.address);
    // The server is chosen by its exact, case-sensitive name. If that name is absent the first
    // server is used, and on an empty list the index is -1, which validateInput then refuses.
    const int preferred = ui->cbServer->findText(PreferredServer, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ui->cbServer->setCurrentIndex(preferred >= 0 ? preferred : (ui->cbServer->count() > 0 ? 0 : -1));
    ui->cbDeposit->setCurrentIndex(0);
    ui->cbLeverage->setCurrentIndex(0);
    ui->txtFirstName->clear();
    ui->txtLastName->clear();
    ui->txtEmail->clear();
    ui->txtPhoneNumber->clear();
    ui->chk_Agree->setChecked(false);
    ui->grpDetails->hide();
    ui->txtWait->hide();
    ui->btnCopy->hide();
    ui->btnLogout->hide();
    ui->btnRegister->show();
}

void OpenDemoDlg::setServicePort(quint16 port)
{
    m_servicePort = port;
}

// Only the address's host is taken, so the request cannot be sent anywhere
// but to the chosen server's machine.
QUrl OpenDemoDlg::serviceUrl(const QString& serverAddress, quint16 port)
{
    const QString host = serverAddress.section(QLatin1Char(':'), 0, 0);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    url.setPath(CreatePath);
    // An empty host, or one that StrictMode rejects, gives an empty URL, which on_Register treats
    // as invalid.
    if (host.isEmpty() || url.host().isEmpty() || !url.isValid())
        return QUrl();
    return url;
}

QString OpenDemoDlg::randomPassword(int length)
{
    QString password;
    for (int i = 0; i < length; ++i)
        password += PasswordAlphabet[int(QRandomGenerator::system()->bounded(quint32(PasswordAlphabet.size())))];
    return password;
}

bool OpenDemoDlg::validateInput()
{
    QString problem;
    // Checks run in this order and only the first problem found is shown, so a user fixes one
    // field at a time.
    if (ui->cbServer->currentIndex() < 0)
        problem = tr("Server is not available");
    else if (ui->cbDeposit->currentIndex() < 0)
        problem = tr("Deposit is not available");
    else if (ui->cbLeverage->currentIndex() < 0)
        problem = tr("Leverage is not available");
    else if (!ui->chk_Agree->isChecked())
        problem = tr("Please check accept button");
    else if (isBlank(ui->txtFirstName->text()))
        problem = tr("Please input first name correctly");
    else if (isBlank(ui->txtLastName->text()))
        problem = tr("Please input last name correctly");
    else if (isBlank(ui->txtEmail->text()))
        problem = tr("Please input email correctly");
    else if (isBlank(ui->txtPhoneNumber->text()))
        problem = tr("Please input phone number correctly");
    if (problem.isEmpty())
        return true;
    showProblem(problem);
    return false;
}

QByteArray OpenDemoDlg::requestBody() const
{
    // First and last name are sent as one field joined by a single space. Leverage is sent as an
    // integer; a non-numeric text would become 0.
    const QJsonObject body{{"name", m_request.firstName + QLatin1Char(' ') + m_request.lastName},
                           {"email", m_request.email},
                           {"phone", m_request.phone},
                           {"leverage", m_request.leverage.toInt()},
                           {MasterPasswordKey, m_request.masterPassword},
                           {InvestorPasswordKey, m_request.investorPassword},
                           {"amount", m_request.amount},
                           {"group", "demo"},
                           {"manager_login", ManagerLogin}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void OpenDemoDlg::on_Register()
{
    if (!validateInput())
        return;
    // The request is reset first so that no value from an earlier registration carries over.
    m_request = DemoAccountRequest();
    m_request.firstName = ui->txtFirstName->text();
    m_request.lastName = ui->txtLastName->text();
    m_request.email = ui->txtEmail->text();
    m_request.phone = ui->txtPhoneNumber->text();
    m_request.leverage = ui->cbLeverage->currentText().split(QLatin1Char(':')).value(1);
    // For example "25000 USD" loses "USD", is trimmed to "25000" and becomes 25000.
    m_request.amount = ui->cbDeposit->currentText().remove(QLatin1String("USD")).simplified().toInt();
    m_request.serverName = ui->cbServer->currentText();
    m_request.serverAddress = ui->cbServer->currentData().toString();
    m_request.masterPassword = randomPassword(PasswordLength);
    m_request.investorPassword = randomPassword(PasswordLength);

    showWaitText(WaitingText);
    ui->txtWait->show();
    // The register button is hidden until prepareForm runs again, so a second post cannot start
    // while this one is pending.
    ui->btnRegister->hide();

    // Each registration gets its own manager parented to the dialog. handleRegisterReply disposes
    // of it together with the reply.
    auto* manager = new QNetworkAccessManager(this);
    const QUrl url = serviceUrl(m_request.serverAddress, m_servicePort);
    // An invalid service URL is replaced by a URL with no host, so the failure is reported through
    // the same finished handler instead of a separate path.
    QNetworkRequest request(url.isValid() ? url : QUrl(QStringLiteral("http:")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = manager->post(request, requestBody());
    // Because the dialog is the connection's context, the handler does not run once the dialog is
    // destroyed.
    connect(reply, &QNetworkReply::finished, this, [this, reply, manager] { handleRegisterReply(reply, manager); });
}

void OpenDemoDlg::handleRegisterReply(QNetworkReply* reply, QNetworkAccessManager* manager)
{
    const QByteArray body = reply->readAll();
    m_clipboardText = QString::fromUtf8(body);
    if (reply->error() != QNetworkReply::NoError)
        showWaitText(FailedText);
    else
        showResult(body);
    // deleteLater is used because this runs inside the reply's own finished signal, where deleting
    // the reply at once is not allowed.
    reply->deleteLater();
    manager->deleteLater();
}

void OpenDemoDlg::showResult(const QByteArray& body)
{
    ui->txtWait->hide();
    ui->btnCopy->show();
    ui->btnLogout->show();
    ui->grpDetails->show();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A body that parses to an array is left unread. Unparsable text still continues with an empty
    // object, which shows login 0 and empty passwords.
    if (!document.isNull() && !document.isObject())
        return;
    const QJsonObject object = document.object();
    const QJsonValue login = object.value(LoginKey);
    const double number = login.toDouble();
    // Only a whole JSON number within int range is accepted as the login, so 12345 gives 12345,
    // while 1.5 or "12345" as a string give 0.
    const bool integral = login.isDouble() && std::floor(number) == number && number >= std::numeric_limits<int>::min()
                          && number <= std::numeric_limits<int>::max();
    m_login = integral ? int(number) : 0;
    m_masterPassword = object.value(MasterPasswordKey).toString();
    m_investorPassword = object.value(InvestorPasswordKey).toString();
    ui->lblLogin->setText(QString::number(m_login));
    ui->lblPassword->setText(ShownText::capped(m_masterPassword));
    ui->lblPassword1->setText(ShownText::capped(m_investorPassword));
    ui->lblServerName->setText(ShownText::capped(m_request.serverName));
    // After a successful reply this replaces the raw body that handleRegisterReply stored, so the
    // copy button copies the formatted details.
    m_clipboardText = QStringLiteral("{Login: %1, Main Password: %2, Investor Password: %3}")
                          .arg(QString::number(m_login), m_masterPassword, m_investorPassword);
}

void OpenDemoDlg::on_Copy()
{
    QGuiApplication::clipboard()->setText(m_clipboardText, QClipboard::Clipboard);
}

void OpenDemoDlg::on_Logout()
{
    // relogin is emitted only when a server of the requested name is still in the list. It carries
    // the master password and the address saved at registration time.
    if (ui->cbServer->findText(m_request.serverName, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        emit relogin(m_login, m_masterPassword, m_request.serverName, m_request.serverAddress);
}
