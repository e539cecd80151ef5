#include "LoginDialog.h"

#include "AccountAddress.h"
#include "AccountList.h"
#include "AccountPasswords.h"
#include "AccountPaths.h"
#include "AppConstants.h"
#include "PasswordVault.h"
#include "WorkspaceFiles.h"
#include "ui_LoginDialog.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>

namespace {

bool sameText(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

qint64 numberOrZero(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

LoginDialog::LoginDialog(QWidget* parent, AccountPasswords* passwords)
    : QDialog(parent)
    , ui(new Ui_LoginDialog)
    , m_passwords(passwords)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &LoginDialog::onOk);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &LoginDialog::reject);
    connect(ui->serverBox, QOverload<int>::of(&QComboBox::currentIndexChanged),
            this, &LoginDialog::rememberSelectedServer);
    // A password the user types is theirs to send anywhere.
    connect(ui->passwordLineEdit, &QLineEdit::textEdited, this, [this] { m_savedPasswordServer.clear(); });

    if (!m_passwords) {
        m_ownVault = std::make_unique<PasswordVault>(PasswordVault::Backend::SecretStore);
        m_ownPasswords = std::make_unique<AccountPasswords>(m_ownVault.get());
        m_passwords = m_ownPasswords.get();
    }
    m_passwords->migrateClearTextPasswords();

    loadSavedAccounts();
    fillLoginsFromAccountList();
    setWindowTitle(productDisplayName + QLatin1Char(' ') + tr("Trade Account Login"));
    applyScreenSize();
}

LoginDialog::~LoginDialog()
{
    delete ui;
}

QSize LoginDialog::fixedSizeForScreenWidth(int width)
{
    return width <= 1920 ? QSize(500, 300) : QSize(600, 500);
}

void LoginDialog::applyScreenSize()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setFixedSize(fixedSizeForScreenWidth(screen->geometry().width()));
}

qint64 LoginDialog::login() const
{
    return numberOrZero(ui->loginBox->currentText());
}

void LoginDialog::setLogin(qint64 login)
{
    ui->loginBox->setEditText(QString::number(login));
}

QString LoginDialog::password() const
{
    return ui->passwordLineEdit->text();
}

void LoginDialog::setPassword(const QString& password)
{
    m_savedPasswordServer.clear();
    ui->passwordLineEdit->setText(password);
}

bool LoginDialog::isSavePasswordChecked() const
{
    return ui->saveCheckBox->isChecked();
}

void LoginDialog::onOk()
{
    if (ui->loginBox->currentText().isEmpty() || password().isEmpty() || ui->serverBox->currentText().isEmpty())
        return;
    if (!m_savedPasswordServer.isEmpty() && !isCurrentServer(m_savedPasswordServer)) {
        // A saved password never goes to another server.
        ui->passwordLineEdit->clear();
        m_savedPasswordServer.clear();
        return;
    }
    accept();
}

void LoginDialog::on_loginBox_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    const qint64 number = numberOrZero(ui->loginBox->currentText());
    if (number == 0)
        return;
    for (const SavedAccount& account : qAsConst(m_savedAccounts)) {
        if (account.login != number)
            continue;
        bool ownServer = false;
        QString server = account.serverAddress;
        if (!account.serverAddress.isEmpty()) {
            setServerAddress(account.serverAddress);
            ownServer = isCurrentServer(account.serverAddress);
        } else if (!account.serverName.isEmpty()) {
            setServerName(account.serverName);
            ownServer = sameText(serverName(), account.serverName);
            server = itemAddress(ui->serverBox->currentIndex());
        }
        fillSavedPassword(ownServer ? account.password : QString(), server);
        return;
    }
}

void LoginDialog::fillSavedPassword(const QString& password, const QString& serverAddress)
{
    ui->passwordLineEdit->setText(password);
    m_savedPasswordServer = password.isEmpty() ? QString() : serverAddress;
}

QString LoginDialog::serverName() const
{
    return ui->serverBox->currentText();
}

QString LoginDialog::itemAddress(int index) const
{
    if (index < 0)
        return {};
    return ui->serverBox->itemData(index, Qt::UserRole).toString();
}

QString LoginDialog::serverAddress() const
{
    const QString address = itemAddress(ui->serverBox->currentIndex());
    return address.isEmpty() ? m_rememberedServerAddress : address;
}

bool LoginDialog::isCurrentServer(const QString& address) const
{
    return AccountAddress::sameServer(itemAddress(ui->serverBox->currentIndex()), address);
}

void LoginDialog::clearServers()
{
    ui->serverBox->clear();
}

void LoginDialog::addServer(const QString& name, const QString& address)
{
    const int existing = findServer([&](int i) {
        return sameText(ui->serverBox->itemText(i), name) && sameText(itemAddress(i), address);
    });
    if (existing < 0)
        ui->serverBox->addItem(name, address);
}

int LoginDialog::findServer(const std::function<bool(int)>& matches) const
{
    for (int i = 0; i < ui->serverBox->count(); ++i) {
        if (matches(i))
            return i;
    }
    return -1;
}

void LoginDialog::rememberSelectedServer(int index)
{
    if (index >= 0)
        m_rememberedServerAddress = itemAddress(index);
}

void LoginDialog::setServerName(const QString& name)
{
    const int index = findServer([&](int i) { return sameText(ui->serverBox->itemText(i), name); });
    if (index >= 0)
        ui->serverBox->setCurrentIndex(index);
}

void LoginDialog::setServerAddress(const QString& address)
{
    const QString wanted = address.trimmed();
    int index = findServer([&](int i) { return AccountAddress::sameServer(itemAddress(i), wanted); });
    if (index < 0 && !wanted.isEmpty()) {
        int containing = 0;
        for (int i = 0; i < ui->serverBox->count(); ++i) {
            if (itemAddress(i).trimmed().contains(wanted, Qt::CaseInsensitive)) {
                ++containing;
                index = i;
            }
        }
        if (containing != 1)
            index = -1;
    }
    if (index >= 0)
        ui->serverBox->setCurrentIndex(index);
    m_rememberedServerAddress = address;
}

bool LoginDialog::selectServer(const QString& name, const QString& address)
{
    const QString n = name.trimmed();
    const QString a = address.trimmed();
    int index = -1;
    if (!n.isEmpty() && !a.isEmpty()) {
        index = findServer([&](int i) {
            return sameText(ui->serverBox->itemText(i), n) && AccountAddress::sameServer(itemAddress(i), a);
        });
    }
    if (index < 0 && !a.isEmpty())
        index = findServer([&](int i) { return AccountAddress::sameServer(itemAddress(i), a); });
    if (index < 0 && !n.isEmpty())
        index = findServer([&](int i) { return ui->serverBox->itemText(i) == n; });
    if (index >= 0) {
        ui->serverBox->setCurrentIndex(index);
        return true;
    }
    if (!a.isEmpty())
        m_rememberedServerAddress = a;
    return false;
}

void LoginDialog::loadSavedAccounts()
{
    QVector<SavedAccount> accounts;
    for (const AccountPaths::AccountFolder& folder : AccountPaths::accountFolders()) {
        const WorkspaceFiles::LoginFile loginFile = WorkspaceFiles(folder.path).readLogin();
        if (!loginFile.opened)
            continue;
        SavedAccount account;
        account.login = folder.login;
        account.serverName = folder.serverName;
        account.serverAddress = loginFile.serverAddress;
        account.password = m_passwords->password(folder.login, folder.serverName);
        accounts.append(account);
    }
    m_savedAccounts = accounts;
}

void LoginDialog::fillLoginsFromAccountList()
{
    const QJsonArray entries = AccountList().entries();
    for (const QJsonValue& value : entries)
        ui->loginBox->addItem(value.toObject().value(QStringLiteral("account")).toString());
    if (entries.isEmpty())
        return;
    const QJsonObject last = entries.last().toObject();
    const QString account = last.value(QStringLiteral("account")).toString();
    const QString server = last.value(QStringLiteral("server")).toString();
    const qint64 number = numberOrZero(account);
    const QString serverName = last.value(QStringLiteral("server_name")).toString();
    const QString password = number > 0 && !serverName.isEmpty() ? m_passwords->password(number, serverName) : QString();
    if (account.isEmpty() || password.isEmpty())
        return;
    ui->loginBox->setEditText(account);
    fillSavedPassword(password, server);
    m_rememberedServerAddress = server;
}

bool LoginDialog::removeAccount(const QString& serverName, qint64 login)
{
    const int before = m_savedAccounts.size();
    m_savedAccounts.erase(std::remove_if(m_savedAccounts.begin(), m_savedAccounts.end(),
                                         [&](const SavedAccount& account) {
                                             return account.login == login && account.serverName == serverName;
                                         }),
                          m_savedAccounts.end());
    if (m_savedAccounts.size() == before)
        return false;

    const QString folder = AccountPaths::accountFolder(serverName, login);
    const QFileInfo info(folder);
    if (info.isSymLink())
        QFile::remove(folder); // the link only, never what it points at
    else if (!folder.isEmpty() && info.isDir() && AccountPaths::isInsideConfigDir(folder))
        QDir(folder).removeRecursively();

    AccountList().removeEntries(login, serverName);
    m_passwords->forget(login, serverName);

    const QString text = QString::number(login);
    for (int i = ui->loginBox->count() - 1; i >= 0; --i) {
        if (ui->loginBox->itemText(i) == text) {
            ui->loginBox->removeItem(i);
            break;
        }
    }
    loadSavedAccounts();
    return true;
}

QString LoginDialog::accountConfigDir() const
{
    const QString server = serverName();
    if (server.isEmpty())
        return {};
    return AccountPaths::accountFolder(server, login());
}

QStringList LoginDialog::loadShownSymbols() const
{
    const QString folder = accountConfigDir();
    if (folder.isEmpty())
        return {};
    return WorkspaceFiles(folder).readShownSymbols();
}

void LoginDialog::saveShownSymbols(const QStringList& symbols)
{
    const QString folder = accountConfigDir();
    if (!folder.isEmpty())
        WorkspaceFiles(folder).writeShownSymbols(symbols);
}
