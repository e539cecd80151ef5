/*
 * Exercises OpenDemoDlg against a local HttpPeer that stands in for the account service. Each test
 * gets a fresh peer listening on its own port and a dialog aimed at that port, prepared with two
 * servers and the second one chosen. An Answerer records every message box as "title|text" in
 * m_boxes and clicks OK. Tests fill the form, press Register, then check the request the peer saw,
 * the labels, the copied text and the relogin signal; others install a translation catalogue for a
 * scope and check that the texts follow it and come back. serviceUrl and randomPassword are static
 * and are called directly.
 */
#include "AppConstants.h"
#include "ClientLanguage.h"
#include "HttpPeer.h"
#include "InstalledCatalogue.h"
#include "OpenDemoDlg.h"
#include "PopupAnswerer.h"
#include "TestHelpers.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrl>
#include <memory>

using TestHelpers::waitUntil;

namespace {

// Name of the server init selects; the created account's server label and the relogin signal must
// carry it unchanged.
const QString ServerName = QStringLiteral("Velmarix-Demo");

// Every entry shares one address and the same other fields, so only the name tells entries apart;
// registersAccount expects that address back as the relogin signal's fourth value.
QList<BrokerServer> serverList(const QStringList& names)
{
    QList<BrokerServer> servers;
    for (const QString& name : names)
        servers.append({name, QStringLiteral("127.0.0.1:9001"), 59, false});
    return servers;
}

} // namespace

class TestOpenDemoDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void prepareSelectsServer_data();
    void prepareSelectsServer();
    void badInputSendsNothing_data();
    void badInputSendsNothing();
    void registersAccount();
    void oddReplies_data();
    void oddReplies();
    void failureShowsText();
    void formFollowsTheLanguage_data();
    void formFollowsTheLanguage();
    void createdAccountSurvivesLanguageChange();
    void failureTextFollowsTheLanguage();
    void problemsShowInTheLanguage();
    void serviceUrl_data();
    void serviceUrl();
    void randomPassword();

private:
    // Looks a widget up by object name; a missing or renamed widget gives null, and the callers
    // dereference it at once, so such a rename crashes the test rather than failing a check.
    template <typename T>
    T* child(const char* name)
    {
        return m_dialog->findChild<T*>(name);
    }
    // Shortcut for a label's text; it carries the same null hazard as child.
    QString text(const char* name) { return child<QLabel>(name)->text(); }
    void fillValid();
    void registerAndWait();

    // Serves the dialog's requests: setBody and setStatus choose the reply, and it counts
    // connections and keeps each request it saw.
    std::unique_ptr<HttpPeer> m_peer;
    std::unique_ptr<OpenDemoDlg> m_dialog;
    // Lives only while a test runs; it answers each popup that opens so a modal box never blocks
    // the event loop.
    std::unique_ptr<Answerer> m_answerer;
    // One "title|text" entry per message box, in the order they opened; tests compare the whole
    // list, so a second box fails them.
    QStringList m_boxes;
};

void TestOpenDemoDlg::init()
{
    // m_boxes outlives each test, so it is emptied before the new answerer starts filling it.
    m_boxes.clear();
    m_peer = std::make_unique<HttpPeer>();
    // The dialog is pointed at port() on the next lines, so a failed listen ends the test here.
    QVERIFY(m_peer->listen());
    m_dialog = std::make_unique<OpenDemoDlg>();
    m_dialog->setServicePort(m_peer->port());
    m_dialog->prepareForm(serverList({"Other", ServerName}));
    // The list is {"Other", ServerName}, so index 1 picks ServerName whatever prepareForm chose.
    child<QComboBox>("cbServer")->setCurrentIndex(1);
    m_dialog->show();
    // Created after show so it sees the dialog's popups; message boxes are recorded and accepted
    // through their OK button, and any other popup is closed.
    m_answerer = std::make_unique<Answerer>([this](QWidget* widget) {
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            m_boxes.append(box->windowTitle() + '|' + box->text());
            box->button(QMessageBox::Ok)->click();
        } else {
            widget->close();
        }
    });
}

void TestOpenDemoDlg::cleanup()
{
    // The reverse of init: the answerer goes before the dialog whose popups it handles, and the
    // dialog before the peer it sends to.
    m_answerer.reset();
    m_dialog.reset();
    m_peer.reset();
}

void TestOpenDemoDlg::fillValid()
{
    // The spaces are kept: registersAccount expects the name " Ann  Lee", the first name as typed
    // joined to the last by one space, so the dialog trims neither part.
    child<QLineEdit>("txtFirstName")->setText(" Ann ");
    child<QLineEdit>("txtLastName")->setText("Lee");
    // All four fields are non-blank and the box is ticked, so Register sends; badInputSendsNothing
    // blanks one field at a time from here.
    child<QLineEdit>("txtEmail")->setText("ann@example.com");
    child<QLineEdit>("txtPhoneNumber")->setText("+1 555");
    child<QCheckBox>("chk_Agree")->setChecked(true);
}

// Register, then wait for the reply to show: the result or the failure text.
void TestOpenDemoDlg::registerAndWait()
{
    // Both outcomes end the wait: on success btnCopy shows, on failure txtWait holds the English
    // failure text, so callers register before installing any catalogue.
    QTest::mouseClick(child<QPushButton>("btnRegister"), Qt::LeftButton);
    // Waits up to 10000 ms; a failed QVERIFY only leaves this helper, and the caller's next checks
    // then report the state seen.
    QVERIFY(waitUntil(
        [this] {
            return child<QPushButton>("btnCopy")->isVisible() || text("txtWait") == "Can not create demo account!";
        },
        10000));
}

void TestOpenDemoDlg::prepareSelectsServer_data()
{
    // Each row: the server names offered and the name the combo must show after prepareForm.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("selected");
    // The preferred name is found wherever it stands in the list.
    QTest::newRow("preferred last") << QStringList{"A", "B", "Orvanta Demo Server 2"} << "Orvanta Demo Server 2";
    QTest::newRow("preferred middle") << QStringList{"A", "Orvanta Demo Server 2", "B"} << "Orvanta Demo Server 2";
    // The match is case-sensitive: a differently cased name is not preferred and the first entry
    // is chosen.
    QTest::newRow("other case") << QStringList{"A", "orvanta demo server 2"} << "A";
    // With no servers the combo is empty and shows an empty text.
    QTest::newRow("empty") << QStringList{} << "";
}

void TestOpenDemoDlg::prepareSelectsServer()
{
    QFETCH(QStringList, names);
    QFETCH(QString, selected);
    fillValid();
    // The form is filled and a non-default deposit chosen first, so the checks below show that
    // prepareForm resets them.
    child<QComboBox>("cbDeposit")->setCurrentIndex(3);
    m_dialog->prepareForm(serverList(names));
    QCOMPARE(child<QComboBox>("cbServer")->currentText(), selected);
    // Every offered server is listed, nothing added or dropped.
    QCOMPARE(child<QComboBox>("cbServer")->count(), names.size());
    QCOMPARE(child<QComboBox>("cbDeposit")->currentIndex(), 0);
    QCOMPARE(child<QLineEdit>("txtFirstName")->text(), QString());
    QVERIFY(!child<QCheckBox>("chk_Agree")->isChecked());
    QVERIFY(child<QPushButton>("btnRegister")->isVisible());
    QVERIFY(!child<QPushButton>("btnCopy")->isVisible());
    // With no server to register on, Register stops at a message box instead of sending.
    if (names.isEmpty()) {
        fillValid();
        QTest::mouseClick(child<QPushButton>("btnRegister"), Qt::LeftButton);
        QVERIFY(waitUntil([this] { return !m_boxes.isEmpty(); }));
        QCOMPARE(m_boxes.first(), QStringLiteral("Demo Account|Server is not available"));
    }
}

void TestOpenDemoDlg::badInputSendsNothing_data()
{
    // Columns: whether the accept box is ticked, which field to blank (empty for none) and the one
    // message box text expected.
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QString>("clearField");
    QTest::addColumn<QString>("message");
    // With every field valid, only the unticked box is at fault.
    QTest::newRow("not accepted") << false << ""
                                  << "Please check accept button";
    QTest::newRow("first name blank") << true << "txtFirstName"
                                      << "Please input first name correctly";
    QTest::newRow("last name blank") << true << "txtLastName"
                                     << "Please input last name correctly";
    QTest::newRow("email blank") << true << "txtEmail"
                                 << "Please input email correctly";
    QTest::newRow("phone blank") << true << "txtPhoneNumber"
                                 << "Please input phone number correctly";
}

void TestOpenDemoDlg::badInputSendsNothing()
{
    QFETCH(bool, agree);
    QFETCH(QString, clearField);
    QFETCH(QString, message);
    fillValid();
    // agree is false only in the first row; the others blank one field with the box ticked.
    child<QCheckBox>("chk_Agree")->setChecked(agree);
    // Whitespace only, tabs included, counts as blank, so the dialog checks the trimmed text.
    if (!clearField.isEmpty())
        child<QLineEdit>(qPrintable(clearField))->setText("  \t ");
    QTest::mouseClick(child<QPushButton>("btnRegister"), Qt::LeftButton);
    QVERIFY(waitUntil([this] { return !m_boxes.isEmpty(); }));
    // Exactly one box, titled "Demo Account": one problem is reported per click.
    QCOMPARE(m_boxes, QStringList{"Demo Account|" + message});
    // Gives a request, had one been sent, time to reach the peer before its connection count is
    // read.
    QTest::qWait(300);
    QCOMPARE(m_peer->connectionCount(), 0);
    QVERIFY(child<QPushButton>("btnRegister")->isVisible());
}

void TestOpenDemoDlg::registersAccount()
{
    // A reply with an extra key "x", which the dialog must ignore.
    m_peer->setBody(R"({"login":500123,"master_password":"Mm1","investor_password":"Ii2","x":1})");
    fillValid();
    // Leverage index 1 and deposit index 2 are sent below as leverage 200 and amount 25000.
    child<QComboBox>("cbLeverage")->setCurrentIndex(1);
    child<QComboBox>("cbDeposit")->setCurrentIndex(2);
    registerAndWait();
    // One click, one request.
    QCOMPARE(m_peer->requestCount(), 1);
    const SeenRequest request = m_peer->requests()[0];
    QCOMPARE(request.requestLine, QByteArray("POST /account/create HTTP/1.1"));
    QVERIFY(request.head.toLower().contains("\r\ncontent-type: application/json"));
    // The body is sent compact, on one line.
    QVERIFY(!request.body.contains('\n'));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // Both passwords are five letters or digits made up by the dialog; they differ each run, so
    // the comparison below takes them from the body itself.
    const QRegularExpression password("^[A-Za-z0-9]{5}$");
    QVERIFY(password.match(body.value("master_password").toString()).hasMatch());
    QVERIFY(password.match(body.value("investor_password").toString()).hasMatch());
    // The whole body is compared, so any added or missing key fails; group and manager_login are
    // fixed values the form does not offer.
    QCOMPARE(body, (QJsonObject{{"name", " Ann  Lee"},
                                {"email", "ann@example.com"},
                                {"phone", "+1 555"},
                                {"leverage", 200},
                                {"amount", 25000},
                                {"group", "demo"},
                                {"manager_login", 1000},
                                {"master_password", body.value("master_password")},
                                {"investor_password", body.value("investor_password")}}));

    // The labels show the reply's login and passwords: lblPassword takes master_password and
    // lblPassword1 investor_password.
    QCOMPARE(text("lblLogin"), QStringLiteral("500123"));
    QCOMPARE(text("lblPassword"), QStringLiteral("Mm1"));
    QCOMPARE(text("lblPassword1"), QStringLiteral("Ii2"));
    QCOMPARE(text("lblServerName"), ServerName);
    QVERIFY(!child<QLabel>("txtWait")->isVisible());
    QVERIFY(child<QWidget>("grpDetails")->isVisible());

    QTest::mouseClick(child<QPushButton>("btnCopy"), Qt::LeftButton);
    // The copied text lists login, main (master) password and investor password in this fixed
    // format.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("{Login: 500123, Main Password: Mm1, Investor Password: Ii2}"));

    // relogin carries the login as a number, the master password, the chosen server's name and its
    // address.
    QSignalSpy relogin(m_dialog.get(), &OpenDemoDlg::relogin);
    QTest::mouseClick(child<QPushButton>("btnLogout"), Qt::LeftButton);
    QCOMPARE(relogin.size(), 1);
    QCOMPARE(relogin[0], (QVariantList{500123, QStringLiteral("Mm1"), ServerName, QStringLiteral("127.0.0.1:9001")}));

    // The server gone from the list: Proceed does nothing.
    m_dialog->prepareForm(serverList({"Other"}));
    // After prepareForm with a list lacking ServerName the account's labels stay, but Proceed
    // finds no server to sign in to, so no second signal.
    QTest::mouseClick(child<QPushButton>("btnLogout"), Qt::LeftButton);
    QCOMPARE(relogin.size(), 1);
    QCOMPARE(text("lblLogin"), QStringLiteral("500123")); // kept until the next success
}

void TestOpenDemoDlg::oddReplies_data()
{
    // Columns: the reply body, the login label expected and the copied text expected.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("clipboard");
    // A login sent as a string is not read as a number and shows as 0, while the passwords still
    // come through.
    QTest::newRow("login as text") << QByteArray(R"({"login":"500123","master_password":"a","investor_password":"b"})")
                                   << "0"
                                   << "{Login: 0, Main Password: a, Investor Password: b}";
    // A body that is not JSON gives login 0 and empty passwords, yet counts as a success.
    QTest::newRow("not json") << QByteArray("created") << "0"
                              << "{Login: 0, Main Password: , Investor Password: }";
    // For a JSON array the labels keep their earlier text (empty here) and the copied text is the
    // reply as received.
    QTest::newRow("array keeps labels") << QByteArray("[1]") << ""
                                        << "[1]";
    // 1e30 does not fit a login and shows as 0.
    QTest::newRow("huge login") << QByteArray(R"({"login":1e30})") << "0"
                                << "{Login: 0, Main Password: , Investor Password: }";
}

void TestOpenDemoDlg::oddReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, login);
    QFETCH(QString, clipboard);
    m_peer->setBody(reply);
    fillValid();
    registerAndWait();
    // Every odd reply is still a success: the copy button shows.
    QVERIFY(child<QPushButton>("btnCopy")->isVisible());
    QCOMPARE(text("lblLogin"), login);
    QTest::mouseClick(child<QPushButton>("btnCopy"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void TestOpenDemoDlg::failureShowsText()
{
    // Any reply with status 500 counts as a failure.
    m_peer->setStatus(500);
    fillValid();
    registerAndWait();
    QCOMPARE(text("txtWait"), QStringLiteral("Can not create demo account!"));
    QVERIFY(child<QLabel>("txtWait")->isVisible());
    // After a failure neither Register nor Copy shows; the text stands in their place, and no
    // message box opens.
    QVERIFY(!child<QPushButton>("btnRegister")->isVisible());
    QVERIFY(!child<QPushButton>("btnCopy")->isVisible());
    QVERIFY(m_boxes.isEmpty());
    // prepareForm brings the form back to its start: Register shows again and the failure text is
    // hidden.
    m_dialog->prepareForm(serverList({ServerName}));
    QVERIFY(child<QPushButton>("btnRegister")->isVisible());
    QVERIFY(!child<QLabel>("txtWait")->isVisible());
}

void TestOpenDemoDlg::formFollowsTheLanguage_data()
{
    // Columns: the catalogue file, and in its language the window title part, the first-name label
    // and the Register caption.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("registerButton");
    QTest::newRow("Turkish") << ClientLanguage::turkishFile() << "Demo Hesap Aç"
                             << "Ad:"
                             << "Kaydol";
    QTest::newRow("Arabic") << ClientLanguage::arabicFile() << "فتح حساب تجريبي"
                            << "الاسم الأول:"
                            << "تسجيل";
}

// The dialog lives as long as the main window, so it must follow a switch.
void TestOpenDemoDlg::formFollowsTheLanguage()
{
    // The catalogue is installed for the braces' scope only; its destructor removes it, and the
    // dialog must go back to English without being rebuilt.
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, firstName);
    QFETCH(QString, registerButton);
    const QString englishTitle = m_dialog->windowTitle();
    // The title is productDisplayName plus a translated part, so only the part after the space
    // changes with the language.
    QCOMPARE(englishTitle, productDisplayName + QStringLiteral(" Open Demo Account"));
    {
        InstalledCatalogue catalogue(file);
        QVERIFY(catalogue.isInstalled());
        QCOMPARE(m_dialog->windowTitle(), productDisplayName + QLatin1Char(' ') + title);
        // commentLabel_2 is the first-name label.
        QCOMPARE(text("commentLabel_2"), firstName);
        QCOMPARE(child<QPushButton>("btnRegister")->text(), registerButton);
        // The deposit and leverage entries are values the request is built from.
        QCOMPARE(child<QComboBox>("cbDeposit")->itemText(0), QStringLiteral("5000 USD"));
        QCOMPARE(child<QComboBox>("cbLeverage")->itemText(0), QStringLiteral("1:100"));
    }
    QCOMPARE(m_dialog->windowTitle(), englishTitle);
    QCOMPARE(text("commentLabel_2"), QStringLiteral("First Name:"));
    QCOMPARE(child<QPushButton>("btnRegister")->text(), QStringLiteral("Register"));
}

void TestOpenDemoDlg::createdAccountSurvivesLanguageChange()
{
    // Same reply as registersAccount without the extra key.
    m_peer->setBody(R"({"login":500123,"master_password":"Mm1","investor_password":"Ii2"})");
    fillValid();
    registerAndWait();
    QCOMPARE(text("lblLogin"), QStringLiteral("500123"));
    {
        InstalledCatalogue catalogue(ClientLanguage::turkishFile());
        QVERIFY(catalogue.isInstalled());
        // Button captions follow the switch while the account's labels, which come from the reply,
        // stay as they are.
        QCOMPARE(child<QPushButton>("btnCopy")->text(), QStringLiteral("Panoya Kopyala"));
        QCOMPARE(text("lblLogin"), QStringLiteral("500123"));
        QCOMPARE(text("lblPassword"), QStringLiteral("Mm1"));
        QCOMPARE(text("lblPassword1"), QStringLiteral("Ii2"));
        QCOMPARE(text("lblServerName"), ServerName);
        QVERIFY(child<QPushButton>("btnCopy")->isVisible());
        QVERIFY(!child<QLabel>("txtWait")->isVisible());
    }
    QCOMPARE(text("lblLogin"), QStringLiteral("500123"));
    QCOMPARE(text("lblServerName"), ServerName);
    // After switching back, Proceed still sends the stored account, server name and address.
    QSignalSpy relogin(m_dialog.get(), &OpenDemoDlg::relogin);
    QTest::mouseClick(child<QPushButton>("btnLogout"), Qt::LeftButton);
    QCOMPARE(relogin.size(), 1);
    QCOMPARE(relogin[0], (QVariantList{500123, QStringLiteral("Mm1"), ServerName, QStringLiteral("127.0.0.1:9001")}));
}

void TestOpenDemoDlg::failureTextFollowsTheLanguage()
{
    // A 500 reply, so registerAndWait ends on the English failure text before the catalogue goes
    // in.
    m_peer->setStatus(500);
    fillValid();
    registerAndWait();
    {
        InstalledCatalogue catalogue(ClientLanguage::arabicFile());
        QVERIFY(catalogue.isInstalled());
        // The failure text is retranslated, not left in English, and stays shown in place of
        // Register.
        QCOMPARE(text("txtWait"), QStringLiteral("تعذّر إنشاء الحساب التجريبي!"));
        QVERIFY(child<QLabel>("txtWait")->isVisible());
        QVERIFY(!child<QPushButton>("btnRegister")->isVisible());
    }
    // Removing the catalogue brings the English text back.
    QCOMPARE(text("txtWait"), QStringLiteral("Can not create demo account!"));
}

void TestOpenDemoDlg::problemsShowInTheLanguage()
{
    // Installed for the whole test, before the click, so the message box is built in Turkish; it
    // is removed when the test returns.
    InstalledCatalogue catalogue(ClientLanguage::turkishFile());
    QVERIFY(catalogue.isInstalled());
    fillValid();
    child<QCheckBox>("chk_Agree")->setChecked(false);
    QTest::mouseClick(child<QPushButton>("btnRegister"), Qt::LeftButton);
    QVERIFY(waitUntil([this] { return !m_boxes.isEmpty(); }));
    // Both the title and the text of the box are translated.
    QCOMPARE(m_boxes, QStringList{"Demo Hesap|Lütfen kabul kutusunu işaretleyin"});
}

void TestOpenDemoDlg::serviceUrl_data()
{
    // Columns: the server address as listed and the service URL expected, empty where serviceUrl
    // gives an invalid URL.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("host:port") << "10.0.0.5:9001"
                               << "http://10.0.0.5:9004/account/create";
    // An address without a port gets the service port added.
    QTest::newRow("host only") << "trade.example"
                               << "http://trade.example:9004/account/create";
    QTest::newRow("empty") << ""
                           << "";
    // An address carrying a path and an '@' gives no valid URL either.
    QTest::newRow("path") << "10.0.0.5/x@other:9001"
                          << "";
}

void TestOpenDemoDlg::serviceUrl()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    const QUrl url = OpenDemoDlg::serviceUrl(address, 9004);
    // Invalid URLs compare as an empty string, so rows need not spell out how an invalid URL
    // prints.
    QCOMPARE(url.isValid() ? url.toString() : QString(), expected);
}

void TestOpenDemoDlg::randomPassword()
{
    // Zero or negative lengths give an empty string.
    QCOMPARE(OpenDemoDlg::randomPassword(0), QString());
    QCOMPARE(OpenDemoDlg::randomPassword(-3), QString());
    QSet<QString> seen;
    QSet<QChar> characters;
    // 200 passwords of 5 characters each; all must be letters or digits.
    for (int i = 0; i < 200; ++i) {
        const QString password = OpenDemoDlg::randomPassword(5);
        QVERIFY(QRegularExpression("^[A-Za-z0-9]{5}$").match(password).hasMatch());
        seen.insert(password);
        for (QChar c : password)
            characters.insert(c);
    }
    // At most 9 repeats are allowed in 200 draws.
    QVERIFY(seen.size() > 190);      // not a fixed or short-cycled sequence
    // Of the 62 letters and digits, the 1000 characters drawn must cover more than 50.
    QVERIFY(characters.size() > 50); // the whole alphabet is drawn from
}

QTEST_MAIN(TestOpenDemoDlg)
#include "tst_opendemodlg.moc"
