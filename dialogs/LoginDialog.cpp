/*
 * Builds the login dialog and keeps its login, password and server fields consistent with one
 * another. Saved accounts are read from the account folders and logins from the account list.
 * Their passwords are asked of AccountPasswords, which answers later through passwordKnown or
 * fetch callbacks. Two pending offers (the chosen login's own account and the account list's last
 * entry) wait in m_offer and m_lastEntryOffer until offerSavedPassword finds both the password and
 * its own server, and then fill the field. A saved password stays bound to its server name and
 * address, and onOk refuses it when another server is selected.
 */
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
#include <utility>

#include <QDir>
#include <QEvent>
#include <QShowEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// Trims both sides and ignores case, so " Live " and "live" agree.
bool sameText(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Any text that is not a base-10 number, and the empty text, gives 0: "10045" gives 10045, "abc"
// gives 0. Callers treat 0 as "no login".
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
    // The red reason line is built here rather than in the form and is placed just before the
    // layout's last item.
    m_reason = new QLabel(this);
    m_reason->setObjectName(QStringLiteral("reasonLabel"));
    m_reason->setWordWrap(true);
    m_reason->setStyleSheet(QStringLiteral("QLabel { color: #D32F2F; }"));
    m_reason->hide();
    ui->verticalLayout->insertWidget(ui->verticalLayout->count() - 1, m_reason);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &LoginDialog::onOk);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &LoginDialog::reject);
    connect(ui->serverBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LoginDialog::rememberSelectedServer);
    // A password the user types is theirs to send anywhere.
    connect(ui->passwordLineEdit, &QLineEdit::textEdited, this, [this] {
        m_savedPasswordServerName.clear();
        m_savedPasswordServer.clear();
        m_passwordLogin = login();
        cancelOffers();
    });
    connect(ui->loginBox->lineEdit(), &QLineEdit::textEdited, this, &LoginDialog::cancelOffers);
    connect(ui->passwordLineEdit, &QLineEdit::textChanged, this, &LoginDialog::dropSettledReason);
    connect(ui->loginBox->lineEdit(), &QLineEdit::textChanged, this, &LoginDialog::dropSettledReason);
    // However the login shown changes (chosen, typed or set), its password
    // and server follow it.
    connect(ui->loginBox->lineEdit(), &QLineEdit::textChanged, this, [this] { onLoginShown(false); });
    // Choosing the item already current changes no index.
    connect(ui->loginBox, QOverload<int>::of(&QComboBox::activated), this, [this] { onLoginShown(true); });

    // Without a store from the caller the dialog owns one. m_ownPasswords is declared after
    // m_ownVault, so it is destroyed first, while the vault it was given still exists.
    if (!m_passwords) {
        m_ownVault = std::make_unique<PasswordVault>(PasswordVault::Backend::SecretStore);
        m_ownPasswords = std::make_unique<AccountPasswords>(m_ownVault.get());
        m_passwords = m_ownPasswords.get();
    }
    connect(m_passwords, &AccountPasswords::passwordKnown, this, &LoginDialog::onPasswordKnown);
    m_passwords->migrateClearTextPasswords();

    // The saved accounts must be loaded before the logins are added. Adding the first item makes
    // it current, and onLoginShown then looks that login up in m_savedAccounts.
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
    // Widths up to and including 1920 get the small size: 1920 gives 500x300 and 2560 gives
    // 600x500.
    return width <= 1920 ? QSize(500, 300) : QSize(600, 500);
}

void LoginDialog::applyScreenSize()
{
    // With no primary screen the size is left as the form sets it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setFixedSize(fixedSizeForScreenWidth(screen->geometry().width()));
}

qint64 LoginDialog::login() const
{
    return numberOrZero(ui->loginBox->currentText());
}

void LoginDialog::setLogin(qint64 login)
{
    // Pending offers are cancelled first so a late store answer cannot replace the login set here.
    // The edit text change still runs onLoginShown, which may offer this login's own saved
    // password.
    cancelOffers();
    ui->loginBox->setEditText(QString::number(login));
}

QString LoginDialog::password() const
{
    return ui->passwordLineEdit->text();
}

void LoginDialog::setPassword(const QString& password)
{
    // The password is shown without a server binding, so onOk does not check it against the
    // selected server.
    cancelOffers();
    showPassword(password, QString(), QString());
}

void LoginDialog::showPassword(const QString& password, const QString& savedServerName, const QString& savedServer)
{
    ui->passwordLineEdit->setText(password);
    // An empty password carries no binding. m_passwordLogin records the login the field belongs
    // to, for onLoginShown.
    m_savedPasswordServerName = password.isEmpty() ? QString() : savedServerName;
    m_savedPasswordServer = password.isEmpty() ? QString() : savedServer;
    m_passwordLogin = login();
}

void LoginDialog::takeChangedPassword(qint64 changedLogin, const QString& changedServer, const QString& oldPassword,
                                      const QString& newPassword)
{
    // Only a dialog still showing the old password of the same login on the same server (compared
    // trimmed, ignoring case) takes the new one. For example, login 5001 showing "old1", changed
    // from old1 to new2, shows new2. A password the user has since typed stays as it is.
    if (changedLogin <= 0 || changedLogin != login() || !sameText(serverName(), changedServer) || password().isEmpty()
        || password() != oldPassword)
        return;
    cancelOffers();
    // The saved-server binding is kept, so the new password stays tied to the same server.
    showPassword(newPassword, m_savedPasswordServerName, m_savedPasswordServer);
}

bool LoginDialog::isSavePasswordChecked() const
{
    return ui->saveCheckBox->isChecked();
}

// OK never does nothing in silence: a login that cannot go says why.
// The dialog lives as long as the main window: it follows a language switch.
void LoginDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // The title is composed again in the new language, the same way the constructor composes
        // it.
        setWindowTitle(productDisplayName + QLatin1Char(' ') + tr("Trade Account Login"));
    }
    QDialog::changeEvent(event);
}

QString LoginDialog::noServerReason() const
{
    return tr("No trade server is listed: the broker directory could not be read. "
              "It is asked again every few seconds; F5 asks at once.");
}

QString LoginDialog::refusalReason() const
{
    // Checked in this order: server, then login text, then password. An empty result means OK may
    // proceed. Only emptiness of the login text is checked here.
    if (ui->serverBox->currentText().isEmpty())
        return noServerReason();
    if (ui->loginBox->currentText().isEmpty())
        return tr("Enter the account number.");
    if (password().isEmpty())
        return tr("Enter the password.");
    return QString();
}

void LoginDialog::showReason(const QString& reason, bool missingEntry)
{
    // Only a non-empty reason can count as a missing entry, so hiding the line also clears the
    // flag.
    m_reasonIsMissingEntry = missingEntry && !reason.isEmpty();
    m_reason->setText(reason);
    m_reason->setVisible(!reason.isEmpty());
}

// A field filled since OK said it was missing (a saved password filled in
// with its login, a typed one): the red line no longer holds and goes.
void LoginDialog::dropSettledReason()
{
    // Only a missing-entry reason is dropped. For example, after OK with an empty password shows
    // "Enter the password.", typing one makes refusalReason() empty, which differs from the text,
    // so the line goes. The saved-password refusal set in onOk is not a missing entry and stays.
    if (m_reasonIsMissingEntry && !m_reason->isHidden() && refusalReason() != m_reason->text())
        showReason(QString());
}

void LoginDialog::onOk()
{
    const QString reason = refusalReason();
    // An empty reason hides any earlier red line.
    showReason(reason, true);
    if (!reason.isEmpty())
        return;
    if (!m_savedPasswordServer.isEmpty()
        && !isAccountServerSelected(m_savedPasswordServerName, m_savedPasswordServer)) {
        // A saved password never goes to another server, nor is it given
        // to another server's name at the same address: the account would
        // be saved twice, once under each name.
        ui->passwordLineEdit->clear();
        m_savedPasswordServerName.clear();
        m_savedPasswordServer.clear();
        showReason(tr("The saved password is for another server: enter the password for this one."));
        return;
    }
    // The confirmation is stored before accept() so a caller reacting to the accepted dialog can
    // already take it.
    m_confirmation = {login(), serverName(), password(), isSavePasswordChecked()};
    accept();
}

LoginConfirmation LoginDialog::takeConfirmation()
{
    // Hands the confirmation over once and leaves an invalid one (login 0) behind, so a second
    // call without a new OK returns invalid.
    return std::exchange(m_confirmation, LoginConfirmation());
}

void LoginDialog::on_loginBox_currentIndexChanged(int index)
{
    // The index becomes -1 when the list is emptied; there is no login to follow then.
    if (index < 0)
        return;
    // Items added by fillLoginsFromAccountList also change the index, but they are not a choice by
    // the user.
    if (!m_fillingLogins)
        m_lastEntryOffer.active = false; // the user chose a login
    onLoginShown(true);
}

// A password shown belongs to one login: another login shown drops it, and
// a login shown anew or chosen from the list takes its own saved account's
// server and password, if it has one.
void LoginDialog::onLoginShown(bool chosen)
{
    const qint64 number = login();
    // The same login shown again by a text change keeps its password, while one chosen from the
    // list is refilled. With login 0 nothing happens either way.
    if (number == m_passwordLogin && (!chosen || number == 0))
        return;
    // Inside an offer, takeLastEntryOffer sets the login text itself, and that must not cancel the
    // last-entry offer.
    if (!m_fillingLogins && !m_offering)
        m_lastEntryOffer.active = false;
    m_offer.active = false;
    showPassword(QString(), QString(), QString());
    if (number == 0)
        return;
    // The first saved account with this login wins if several servers hold the same login.
    for (const SavedAccount& account : qAsConst(m_savedAccounts)) {
        if (account.login != number)
            continue;
        selectAccountServer(account.serverName, account.serverAddress);
        // Empty until the password is read and its own server is selected.
        m_offer = {true, account.login, account.serverName, account.serverAddress};
        offerSavedPassword();
        return;
    }
}

void LoginDialog::cancelOffers()
{
    // Does nothing while offerSavedPassword runs, so only changes made outside an offer cancel
    // offers.
    if (m_offering)
        return;
    m_offer.active = false;
    m_lastEntryOffer.active = false;
}

bool LoginDialog::isOwnServerSelected(const SavedPasswordOffer& offer) const
{
    return isAccountServerSelected(offer.serverName, offer.serverAddress);
}

void LoginDialog::onPasswordKnown(qint64 login, const QString& serverName)
{
    for (SavedAccount& account : m_savedAccounts) {
        // Matches the server name exactly. The cached password may still be empty if the store has
        // none.
        if (account.login == login && account.serverName == serverName)
            account.password = m_passwords->cachedPreferred(login, serverName);
    }
    offerSavedPassword();
}

void LoginDialog::takeLastEntryOffer()
{
    const SavedPasswordOffer& last = m_lastEntryOffer;
    using Kind = AccountPasswords::Kind;
    // Decides only once the answer is complete: a main password already cached settles it,
    // otherwise the read-only answer must also be known. Until then the offer stays active for the
    // next call.
    const bool mainKnown = m_passwords->isKnown(last.login, last.serverName, Kind::Main);
    const bool known = mainKnown
                       && (!m_passwords->cachedPassword(last.login, last.serverName, Kind::Main).isEmpty()
                           || m_passwords->isKnown(last.login, last.serverName, Kind::ReadOnly));
    if (!known)
        return;
    m_lastEntryOffer.active = false;
    // `last` refers to m_lastEntryOffer, whose fields stay readable after it is deactivated.
    if (m_passwords->cachedPreferred(last.login, last.serverName).isEmpty())
        return; // the last entry has no saved password: it changes nothing
    // Setting the login text runs onLoginShown, which may start m_offer for this login. It is
    // cancelled on the next line so only the last entry's password is filled.
    ui->loginBox->setEditText(QString::number(last.login));
    m_offer.active = false;
    // Selects the server when listed, else the directory's reply will; the
    // password stays bound to that server (onOk).
    selectAccountServer(last.serverName, last.serverAddress);
    fillSavedPassword(m_passwords->cachedPreferred(last.login, last.serverName), last.serverName, last.serverAddress);
}

void LoginDialog::offerSavedPassword()
{
    // Reentry guard: filling a password changes the login and password fields, and their handlers
    // must not start another offer.
    if (m_offering)
        return;
    m_offering = true;
    if (m_lastEntryOffer.active)
        takeLastEntryOffer();
    // Without its own server selected, or without a password yet, m_offer stays active for the
    // next passwordKnown or selectServer.
    if (m_offer.active && isOwnServerSelected(m_offer)) {
        const QString password = m_passwords->cachedPreferred(m_offer.login, m_offer.serverName);
        if (!password.isEmpty()) {
            const QString server =
                m_offer.serverAddress.isEmpty() ? itemAddress(ui->serverBox->currentIndex()) : m_offer.serverAddress;
            fillSavedPassword(password, m_offer.serverName, server);
            m_offer.active = false;
        }
    }
    m_offering = false;
}

void LoginDialog::fillSavedPassword(const QString& password, const QString& serverName, const QString& serverAddress)
{
    showPassword(password, serverName, serverAddress);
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
    // Falls back to the remembered address when no item is current or the current item has none,
    // as before the directory's first reply.
    return address.isEmpty() ? m_rememberedServerAddress : address;
}

bool LoginDialog::isCurrentServer(const QString& address) const
{
    // Compares only the current item's address, never the remembered one, so with nothing listed
    // this is false.
    return AccountAddress::sameServer(itemAddress(ui->serverBox->currentIndex()), address);
}

void LoginDialog::clearServers()
{
    ui->serverBox->clear();
}

void LoginDialog::addServer(const QString& name, const QString& address)
{
    // An item with the same name and address (trimmed, ignoring case) is not added twice.
    const int existing = findServer(
        [&](int i) { return sameText(ui->serverBox->itemText(i), name) && sameText(itemAddress(i), address); });
    // Adding to an empty list makes the new item current, which runs rememberSelectedServer.
    if (existing < 0)
        ui->serverBox->addItem(name, address);
    // Once the list holds a server, saying it holds none would be stale.
    if (!m_reason->isHidden() && m_reason->text() == noServerReason() && !serverName().isEmpty())
        showReason(QString());
}

int LoginDialog::findServer(const std::function<bool(int)>& matches) const
{
    for (int i = 0; i < ui->serverBox->count(); ++i) {
        if (matches(i))
            return i;
    }
    // The first match wins; -1 when nothing matches.
    return -1;
}

void LoginDialog::rememberSelectedServer(int index)
{
    // Clearing the list reports index -1, which keeps the remembered server for setServers to
    // restore.
    if (index < 0)
        return;
    m_rememberedServerName = ui->serverBox->itemText(index);
    m_rememberedServerAddress = itemAddress(index);
}

void LoginDialog::setServers(const QList<QPair<QString, QString>>& servers)
{
    // Name and address are taken before clearing, because adding the first item makes it current
    // and overwrites the remembered server.
    const bool shown = ui->serverBox->currentIndex() >= 0;
    const QString name = shown ? serverName() : m_rememberedServerName;
    const QString address = serverAddress();
    clearServers();
    for (const auto& [serverName, serverAddress] : servers)
        addServer(serverName, serverAddress);
    selectServer(name, address);
}

void LoginDialog::setServerName(const QString& name)
{
    // An unknown name leaves the selection unchanged.
    const int index = findServer([&](int i) { return sameText(ui->serverBox->itemText(i), name); });
    if (index >= 0)
        ui->serverBox->setCurrentIndex(index);
}

void LoginDialog::setServerAddress(const QString& address)
{
    const QString wanted = address.trimmed();
    int index = findServer([&](int i) { return AccountAddress::sameServer(itemAddress(i), wanted); });
    // Without an exact server match, a single item whose address contains the text is taken. For
    // example, "alpha" against addresses holding "alpha" and "alpha2" matches two, so nothing is
    // selected.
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
    else
        m_rememberedServerName.clear(); // wanted by its address alone
    // Stored as given, untrimmed, and even when an item was selected.
    m_rememberedServerAddress = address;
}

int LoginDialog::accountServerIndex(const QString& name, const QString& address) const
{
    const QString n = name.trimmed();
    const QString a = address.trimmed();
    const auto named = [&](int i) { return !n.isEmpty() && sameText(ui->serverBox->itemText(i), n); };
    const auto atAddress = [&](int i) { return AccountAddress::sameServer(itemAddress(i), a); };
    // With no saved address the name alone decides, so an account saved without an address still
    // finds its server.
    if (a.isEmpty())
        return findServer(named);
    const int own = findServer([&](int i) { return named(i) && atAddress(i); });
    if (own >= 0)
        return own;
    // Its name listed at another address: the server moved, and whatever is
    // now at its old address is another server.
    if (findServer(named) >= 0)
        return -1;
    // An empty saved name never matches by name, so such an account is found by address alone.
    return findServer(atAddress); // renamed, or saved with no name
}

bool LoginDialog::isAccountServerSelected(const QString& name, const QString& address) const
{
    const int current = ui->serverBox->currentIndex();
    // With no current item this is false, even when no server matches either.
    return current >= 0 && current == accountServerIndex(name, address);
}

bool LoginDialog::selectAccountServer(const QString& name, const QString& address)
{
    const int index = accountServerIndex(name, address);
    if (index >= 0) {
        ui->serverBox->setCurrentIndex(index);
        return true;
    }
    // Not listed (yet): the directory's next reply selects it.
    m_rememberedServerName = name.trimmed();
    m_rememberedServerAddress = address.trimmed();
    return false;
}

bool LoginDialog::selectServer(const QString& name, const QString& address)
{
    const QString n = name.trimmed();
    const QString a = address.trimmed();
    int index = -1;
    // Unlike accountServerIndex, this falls back to the address before the name, and that name
    // match is exact and case-sensitive.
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
    } else if (!a.isEmpty()) {
        m_rememberedServerName = n;
        m_rememberedServerAddress = a;
    }
    // A directory reply may bring the server a saved password waits for.
    offerSavedPassword();
    return index >= 0;
}

void LoginDialog::loadSavedAccounts()
{
    QVector<SavedAccount> accounts;
    for (const AccountPaths::AccountFolder& folder : AccountPaths::accountFolders()) {
        const WorkspaceFiles::LoginFile loginFile = WorkspaceFiles(folder.path).readLogin();
        // A folder whose login file cannot be opened is no saved account.
        if (!loginFile.opened)
            continue;
        SavedAccount account;
        account.login = folder.login;
        account.serverName = folder.serverName;
        account.serverAddress = loginFile.serverAddress;
        // Often empty here: the store's answer arrives later through onPasswordKnown.
        account.password = m_passwords->cachedPreferred(folder.login, folder.serverName);
        accounts.append(account);
    }
    m_savedAccounts = accounts;
    // The list is replaced as a whole, so accounts removed from disk disappear from it.
    requestSavedPasswords();
}

void LoginDialog::requestSavedPasswords()
{
    // Answers arrive through passwordKnown; the cache makes repeats free.
    const auto ignore = [](const QString&) {};
    for (const SavedAccount& account : qAsConst(m_savedAccounts)) {
        for (const auto kind : {AccountPasswords::Kind::Main, AccountPasswords::Kind::ReadOnly}) {
            // Both kinds are requested, because takeLastEntryOffer may need the read-only answer
            // when no main password exists.
            if (!m_passwords->isKnown(account.login, account.serverName, kind))
                m_passwords->fetch(account.login, account.serverName, kind, this, ignore);
        }
    }
}

void LoginDialog::fillLoginsFromAccountList()
{
    const QJsonArray entries = AccountList().entries();
    // The guard tells on_loginBox_currentIndexChanged that these index changes come from filling.
    m_fillingLogins = true;
    for (const QJsonValue& value : entries)
        ui->loginBox->addItem(value.toObject().value(QStringLiteral("account")).toString());
    m_fillingLogins = false;
    if (entries.isEmpty())
        return;
    const QJsonObject last = entries.last().toObject();
    const qint64 number = AccountList::loginOf(last);
    const QString serverName = last.value(QStringLiteral("server_name")).toString();
    // An entry without a positive login or a server name gets no offer.
    if (number <= 0 || serverName.isEmpty())
        return;
    // Shown once the store says whether it has a password for it.
    m_lastEntryOffer = {true, number, serverName, last.value(QStringLiteral("server")).toString()};
    using Kind = AccountPasswords::Kind;
    // Each answer retries the offer, because takeLastEntryOffer waits until enough is known.
    const auto check = [this](const QString&) { offerSavedPassword(); };
    m_passwords->fetch(number, serverName, Kind::Main, this, check);
    m_passwords->fetch(number, serverName, Kind::ReadOnly, this, check);
}

bool LoginDialog::removeAccount(const QString& serverName, qint64 login)
{
    const int before = m_savedAccounts.size();
    m_savedAccounts.erase(std::remove_if(m_savedAccounts.begin(), m_savedAccounts.end(),
                                         [&](const SavedAccount& account) {
                                             return account.login == login && account.serverName == serverName;
                                         }),
                          m_savedAccounts.end());
    // No matching saved account: nothing on disk, in the list or in the store is touched.
    if (m_savedAccounts.size() == before)
        return false;

    const QString folder = AccountPaths::accountFolder(serverName, login);
    const QFileInfo info(folder);
    // A link is removed without following it. A directory is removed only when it lies inside the
    // config dir.
    if (info.isSymLink())
        QFile::remove(folder); // the link only, never what it points at
    else if (!folder.isEmpty() && info.isDir() && AccountPaths::isInsideConfigDir(folder))
        QDir(folder).removeRecursively();

    AccountList().removeEntries(login, serverName);
    m_passwords->forget(login, serverName);
    if (m_offer.login == login && m_offer.serverName == serverName)
        m_offer.active = false;

    const QString text = QString::number(login);
    // Searches from the end and removes only the last item with that login text.
    for (int i = ui->loginBox->count() - 1; i >= 0; --i) {
        if (ui->loginBox->itemText(i) == text) {
            ui->loginBox->removeItem(i);
            break;
        }
    }
    // Rereads the folders, so the list matches what is left on disk.
    loadSavedAccounts();
    return true;
}

QString LoginDialog::accountConfigDir() const
{
    const QString server = serverName();
    if (server.isEmpty())
        return {};
    // login() gives 0 when the login text is not a number, and the folder is asked for with 0
    // then.
    return AccountPaths::accountFolder(server, login());
}

QStringList LoginDialog::loadShownSymbols() const
{
    const QString folder = accountConfigDir();
    if (folder.isEmpty())
        return {};
    // Without a server there is no folder, and the list is empty.
    return WorkspaceFiles(folder).readShownSymbols();
}

void LoginDialog::saveShownSymbols(const QStringList& symbols)
{
    const QString folder = accountConfigDir();
    if (!folder.isEmpty())
        WorkspaceFiles(folder).writeShownSymbols(symbols);
}

// An account already filled in needs only its password: the cursor waits there.
void LoginDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (login() > 0 && password().isEmpty())
        ui->passwordLineEdit->setFocus();
}
