/*
 * Runs ChangePasswordDlg against a local HttpPeer that records every connection and request it
 * receives. One TradeClient is connected once for the whole run. Before each case, init puts the
 * client's password back and builds a fresh dialog aimed at a new peer. It also installs an
 * Answerer that records each QMessageBox into m_boxes and then dismisses it. A case fills the
 * three fields, presses OK and waits for a box. It then checks the box, the HTTP request (or its
 * absence), the fields left behind and the client's session password. Other cases cover the static
 * URL mapping, the form's fixed layout and live retranslation.
 */
#include "ChangePasswordDlg.h"
#include "ClientLanguage.h"
#include "HttpPeer.h"
#include "InstalledCatalogue.h"
#include "PopupAnswerer.h"
#include "TestHelpers.h"
#include "TradeClient.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QUrl>
#include <memory>

using TestHelpers::waitUntil;

namespace {

// This is both the login the client connects with and the value every request body must carry
// under "dealer".
const qint64 Login = 5001;
// The session starts with this password, and init restores it before each case because
// main-password changes alter it.
const QString Password = QStringLiteral("Secret1");

// A message box that was shown, as the user saw it.
struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int width = 0;      // the box as shown
    int titleWidth = 0; // what its title needs in the box's font, bold
};

// Listens on an ephemeral localhost port and returns its number. The server is destroyed on
// return, so nothing listens there any more and connections to that port fail.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

class tst_ChangePasswordDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void badInputSendsNothing_data();
    void badInputSendsNothing();
    void postsNewPassword_data();
    void postsNewPassword();
    void failureKeepsFields_data();
    void failureKeepsFields();
    void laterChangeNeedsTheNewPassword();
    void readOnlyChangeKeepsTheSessionPassword();
    void boxShowsItsWholeTitle_data();
    void boxShowsItsWholeTitle();
    void cancelHides();
    void serviceUrl_data();
    void serviceUrl();
    void formHidesPasswords();
    void formFollowsTheLanguage_data();
    void formFollowsTheLanguage();
    void translatedChoiceSendsItsKey_data();
    void translatedChoiceSendsItsKey();

private:
    // Finds a line edit of the current dialog by object name, and returns null if there is none.
    QLineEdit* edit(const char* name) { return m_dialog->findChild<QLineEdit*>(name); }
    void fill(const QString& current, const QString& new1, const QString& new2);
    void pressOk();
    // Passes once the Answerer has recorded at least one box, with 10000 given to waitUntil as its
    // limit. Both the validation boxes and the result boxes after a request are awaited this way.
    bool waitForBox()
    {
        return waitUntil([this] { return !m_boxes.isEmpty(); }, 10000);
    }

    // This client is shared by every case, so any password change it makes must be undone in init.
    TradeClient m_client;
    // A new peer is made for each case, so its request and connection counts start at zero.
    std::unique_ptr<HttpPeer> m_peer;
    std::unique_ptr<ChangePasswordDlg> m_dialog;
    std::unique_ptr<Answerer> m_answerer;
    // The Answerer callback fills this list, and init empties it.
    QList<SeenBox> m_boxes;
};

void tst_ChangePasswordDlg::initTestCase()
{
    // Nothing listens there: only the connection settings matter here.
    m_client.connectToServer(QStringLiteral("ws://127.0.0.1:%1").arg(closedPort()), Login, Password,
                             QStringLiteral("Velmarix-Demo"));
    // Blocks until the client reports the starting password, so no case runs before the session
    // settings are in place.
    QVERIFY(waitUntil([this] { return m_client.password() == Password; }));
}

void tst_ChangePasswordDlg::init()
{
    // A main-password change of an earlier case moved the session on.
    m_client.replacePassword(Login, QStringLiteral("Velmarix-Demo"), m_client.password(), Password);
    m_boxes.clear();
    // A fresh peer for each case keeps requests from earlier cases out of the counts.
    m_peer = std::make_unique<HttpPeer>();
    QVERIFY(m_peer->listen());
    // A new dialog for each case means no typed text or password-type index carries over from the
    // previous case.
    m_dialog = std::make_unique<ChangePasswordDlg>(&m_client);
    // Points the dialog's requests at the local peer rather than at a port taken from the server
    // address.
    m_dialog->setServicePort(m_peer->port());
    m_dialog->clearFields();
    m_dialog->show();
    // Popups that are not message boxes are simply closed. Message boxes are recorded as shown,
    // with the title measured in the box's font made bold, and then their Ok button is clicked so
    // the dialog's flow can go on.
    m_answerer = std::make_unique<Answerer>([this](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box) {
            widget->close();
            return;
        }
        QFont bold = box->font();
        bold.setBold(true);
        m_boxes.append({box->windowTitle(), box->text(), box->icon(), box->width(),
                        QFontMetrics(bold).horizontalAdvance(box->windowTitle())});
        box->button(QMessageBox::Ok)->click();
    });
}

// The answerer goes first and the peer last, so the dialog never outlives the peer it posts to.
void tst_ChangePasswordDlg::cleanup()
{
    m_answerer.reset();
    m_dialog.reset();
    m_peer.reset();
}

void tst_ChangePasswordDlg::fill(const QString& current, const QString& new1, const QString& new2)
{
    edit("txtMain")->setText(current);
    edit("txtNew1")->setText(new1);
    edit("txtNew2")->setText(new2);
}

void tst_ChangePasswordDlg::pressOk()
{
    // A real mouse click on btnOK, so the check runs through the button's normal click handling.
    QTest::mouseClick(m_dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
}

// The rows fix the order of checks. The current password must match exactly, with case and
// trailing blanks counting. "wrong current first" fails both the current-password check and the
// match check, yet expects only the current-password message, so that check comes first. Empty new
// passwords are rejected only after the two new entries match.
void tst_ChangePasswordDlg::badInputSendsNothing_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("new1");
    QTest::addColumn<QString>("new2");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong current") << "Secret2"
                                   << "abc"
                                   << "abc"
                                   << "Main password is not correct!";
    QTest::newRow("current case") << "secret1"
                                  << "abc"
                                  << "abc"
                                  << "Main password is not correct!";
    QTest::newRow("current with blank") << "Secret1 "
                                        << "abc"
                                        << "abc"
                                        << "Main password is not correct!";
    QTest::newRow("wrong current first") << "x"
                                         << "abc"
                                         << "abd"
                                         << "Main password is not correct!";
    QTest::newRow("mismatch") << "Secret1"
                              << "abc"
                              << "abd"
                              << "New password does not match!";
    QTest::newRow("mismatch case") << "Secret1"
                                   << "abc"
                                   << "ABC"
                                   << "New password does not match!";
    QTest::newRow("both empty") << "Secret1"
                                << ""
                                << ""
                                << "New password can not be empty!";
}

void tst_ChangePasswordDlg::badInputSendsNothing()
{
    QFETCH(QString, current);
    QFETCH(QString, new1);
    QFETCH(QString, new2);
    QFETCH(QString, message);
    fill(current, new1, new2);
    pressOk();
    QVERIFY(waitForBox());
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Change Password"));
    QCOMPARE(m_boxes[0].text, message);
    QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
    // Gives any connection the dialog might have started time to reach the peer before asserting
    // that none arrived.
    QTest::qWait(300);
    QCOMPARE(m_peer->connectionCount(), 0);
    // A rejected entry leaves all three fields as typed.
    QCOMPARE(edit("txtMain")->text(), current);
    QCOMPARE(edit("txtNew1")->text(), new1);
    QCOMPARE(edit("txtNew2")->text(), new2);
}

void tst_ChangePasswordDlg::postsNewPassword_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("absentKey");
    // Index 0 must send master_password and index 1 investor_password, and the other key must be
    // absent. "blanks as typed" shows that three spaces are sent unchanged, neither trimmed nor
    // treated as empty.
    QTest::newRow("main") << 0 << "N3w-pass"
                          << "master_password"
                          << "investor_password";
    QTest::newRow("read-only") << 1 << "Reader9"
                               << "investor_password"
                               << "master_password";
    QTest::newRow("blanks as typed") << 0 << "   "
                                     << "master_password"
                                     << "investor_password";
}

void tst_ChangePasswordDlg::postsNewPassword()
{
    QFETCH(int, type);
    QFETCH(QString, newPassword);
    QFETCH(QString, key);
    QFETCH(QString, absentKey);
    m_dialog->findChild<QComboBox*>("cmbPasswordType")->setCurrentIndex(type);
    fill(Password, newPassword, newPassword);
    pressOk();
    QVERIFY(waitForBox());
    QCOMPARE(m_peer->requestCount(), 1);
    const SeenRequest request = m_peer->requests()[0];
    QCOMPARE(request.requestLine, QByteArray("POST /account/update HTTP/1.1"));
    // Lower-casing the head makes the header-name match ignore case. The leading CRLF anchors the
    // match to the start of a header line.
    QVERIFY(request.head.toLower().contains("\r\ncontent-type: application/json"));
    QVERIFY(request.head.contains("\r\nHost: 127.0.0.1:" + QByteArray::number(m_peer->port())));
    QJsonParseError error;
    const QJsonObject body = QJsonDocument::fromJson(request.body, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The body must hold exactly these three keys, so nothing beyond the new password, the dealer
    // and the manager_login value is sent.
    QCOMPARE(body, (QJsonObject{{key, newPassword}, {"dealer", Login}, {"manager_login", 1000}}));
    QVERIFY(!body.contains(absentKey));
    QVERIFY(!request.body.contains(Password.toUtf8()));          // the current password never travels
    QVERIFY(request.body.contains("\n    \"dealer\": 5001,\n")); // the indented form

    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Change Password"));
    QCOMPARE(m_boxes[0].text, QStringLiteral("Password changed successfully!"));
    QCOMPARE(m_boxes[0].icon, QMessageBox::Information);
    // After success only the current-password field is emptied. The new entries, the chosen type
    // and the dialog's visibility stay as they were.
    QCOMPARE(edit("txtMain")->text(), QString());
    QCOMPARE(edit("txtNew1")->text(), newPassword);
    QCOMPARE(edit("txtNew2")->text(), newPassword);
    QCOMPARE(m_dialog->findChild<QComboBox*>("cmbPasswordType")->currentIndex(), type);
    QVERIFY(m_dialog->isVisible());
}

void tst_ChangePasswordDlg::failureKeepsFields_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("status");
    // HTTP 500, HTTP 403 and an unreachable port must all end in the same error box. The status in
    // the last row is never served, because nothing connects.
    QTest::newRow("http 500") << true << 500;
    QTest::newRow("http 403") << true << 403;
    QTest::newRow("nothing listens") << false << 200;
}

void tst_ChangePasswordDlg::failureKeepsFields()
{
    QFETCH(bool, reachable);
    QFETCH(int, status);
    m_peer->setStatus(status);
    if (!reachable)
        m_dialog->setServicePort(closedPort());
    fill(Password, "abc", "abc");
    pressOk();
    QVERIFY(waitForBox());
    QCOMPARE(m_boxes[0].title, QStringLiteral("Change Password"));
    QCOMPARE(m_boxes[0].text, QStringLiteral("Error occured!"));
    QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
    // A request is counted only when the peer was reachable, and in every row the typed fields
    // survive the failure.
    QCOMPARE(m_peer->requestCount(), reachable ? 1 : 0);
    QCOMPARE(edit("txtMain")->text(), Password);
    QCOMPARE(edit("txtNew1")->text(), QStringLiteral("abc"));
}

// After a main-password change the running session holds the new password
// (its reconnects send it), so a second change is confirmed with that one.
void tst_ChangePasswordDlg::laterChangeNeedsTheNewPassword()
{
    fill(Password, "Changed1", "Changed1");
    pressOk();
    QVERIFY(waitForBox());
    QCOMPARE(m_boxes[0].text, QStringLiteral("Password changed successfully!"));
    // A successful main change updates the password the session holds.
    QCOMPARE(m_client.password(), QStringLiteral("Changed1"));

    m_boxes.clear();
    // The old password is now rejected as the current one, without any request.
    fill(Password, "Again2", "Again2");
    pressOk();
    QVERIFY(waitForBox());
    QCOMPARE(m_boxes[0].text, QStringLiteral("Main password is not correct!"));

    m_boxes.clear();
    // Confirming with the new password and changing back to Password leaves the session where init
    // expects it. The count is 2 because the rejected attempt sent nothing.
    fill("Changed1", Password, Password);
    pressOk();
    QVERIFY(waitForBox());
    QCOMPARE(m_boxes[0].text, QStringLiteral("Password changed successfully!"));
    QCOMPARE(m_peer->requestCount(), 2);
    QCOMPARE(m_client.password(), Password);
}

// The read-only password is not what the session logged in with.
void tst_ChangePasswordDlg::readOnlyChangeKeepsTheSessionPassword()
{
    m_dialog->findChild<QComboBox*>("cmbPasswordType")->setCurrentIndex(1);
    fill(Password, "Reader9", "Reader9");
    pressOk();
    QVERIFY(waitForBox());
    QCOMPARE(m_boxes[0].text, QStringLiteral("Password changed successfully!"));
    // After a read-only change the session still holds the password it logged in with.
    QCOMPARE(m_client.password(), Password);
}

// A short message must not cut the box's title off.
void tst_ChangePasswordDlg::boxShowsItsWholeTitle_data()
{
    QTest::addColumn<QString>("current");
    // One row ends in a Critical box and the other in an Information box, so both kinds of box are
    // measured.
    QTest::newRow("error box") << "wrong";
    QTest::newRow("information box") << Password;
}

void tst_ChangePasswordDlg::boxShowsItsWholeTitle()
{
    QFETCH(QString, current);
    fill(current, "abc", "abc");
    pressOk();
    QVERIFY(waitForBox());
    QCOMPARE(m_boxes[0].title, QStringLiteral("Change Password"));
    // Room for the title in a bold title-bar font, the icon and three buttons.
    QVERIFY2(m_boxes[0].width >= m_boxes[0].titleWidth + 180,
             qPrintable(QStringLiteral("box %1 px, title %2 px").arg(m_boxes[0].width).arg(m_boxes[0].titleWidth)));
}

// Cancel must hide the dialog and send nothing. clearFields then empties the three edits but keeps
// the chosen type at index 1.
void tst_ChangePasswordDlg::cancelHides()
{
    m_dialog->findChild<QComboBox*>("cmbPasswordType")->setCurrentIndex(1);
    fill(Password, "abc", "abc");
    QTest::mouseClick(m_dialog->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    m_dialog->clearFields();
    QCOMPARE(edit("txtMain")->text(), QString());
    QCOMPARE(edit("txtNew1")->text(), QString());
    QCOMPARE(edit("txtNew2")->text(), QString());
    QCOMPARE(m_dialog->findChild<QComboBox*>("cmbPasswordType")->currentIndex(), 1);
    // Waits for any stray connection before asserting that the peer saw none.
    QTest::qWait(200);
    QCOMPARE(m_peer->connectionCount(), 0);
}

// Only the server URL's host is kept. The scheme becomes http, the port becomes the one given
// (9004 here) and the path is /account/update. An empty server URL, and URLs whose host cannot be
// read cleanly, must yield an invalid URL.
void tst_ChangePasswordDlg::serviceUrl_data()
{
    QTest::addColumn<QString>("serverUrl");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ws url") << "ws://10.0.0.5:9001"
                            << "http://10.0.0.5:9004/account/update";
    QTest::newRow("no scheme") << "10.0.0.5:9001"
                               << "http://10.0.0.5:9004/account/update";
    QTest::newRow("no port") << "ws://trade.example"
                             << "http://trade.example:9004/account/update";
    QTest::newRow("empty") << ""
                           << "";
    // Only the host counts: a path or user info cannot redirect the request.
    QTest::newRow("path") << "ws://10.0.0.5/x@other:9001"
                          << "";
    QTest::newRow("user info") << "ws://me@other.example:9001"
                               << "";
}

void tst_ChangePasswordDlg::serviceUrl()
{
    QFETCH(QString, serverUrl);
    QFETCH(QString, expected);
    const QUrl url = ChangePasswordDlg::serviceUrl(serverUrl, 9004);
    // An invalid URL is compared as an empty string, which is why those rows expect "".
    QCOMPARE(url.isValid() ? url.toString() : QString(), expected);
}

void tst_ChangePasswordDlg::formHidesPasswords()
{
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Change Password"));
    // Equal minimum and maximum sizes mean the dialog is fixed at 356 by 200.
    QCOMPARE(m_dialog->minimumSize(), QSize(356, 200));
    QCOMPARE(m_dialog->maximumSize(), QSize(356, 200));
    auto* type = m_dialog->findChild<QComboBox*>("cmbPasswordType");
    QCOMPARE(type->count(), 2);
    QCOMPARE(type->itemText(0), QStringLiteral("Main Password"));
    QCOMPARE(type->itemText(1), QStringLiteral("Read-Only Password"));
    // All three entries must hide what is typed.
    for (const char* name : {"txtMain", "txtNew1", "txtNew2"})
        QCOMPARE(edit(name)->echoMode(), QLineEdit::Password);
}

void tst_ChangePasswordDlg::formFollowsTheLanguage_data()
{
    QTest::addColumn<QString>("file");
    // The five texts are the translated title, the two choices, the OK caption and the
    // wrong-current-password message.
    QTest::addColumn<QStringList>("texts"); // title, the two choices, OK, the check's message
    QTest::newRow("Turkish") << ClientLanguage::turkishFile()
                             << QStringList{"Şifre Değiştir", "Ana Şifre", "Salt Okunur Şifre", "Tamam",
                                            "Ana şifre doğru değil!"};
    QTest::newRow("Arabic") << ClientLanguage::arabicFile()
                            << QStringList{"تغيير كلمة المرور", "كلمة المرور الرئيسية", "كلمة مرور القراءة فقط",
                                           "موافق", "كلمة المرور الرئيسية غير صحيحة!"};
}

// The dialog lives as long as the main window, so it must follow a switch;
// what the user typed and chose stays.
void tst_ChangePasswordDlg::formFollowsTheLanguage()
{
    QFETCH(QString, file);
    QFETCH(QStringList, texts);
    auto* type = m_dialog->findChild<QComboBox*>("cmbPasswordType");
    type->setCurrentIndex(1);
    fill("wrong", "abc", "abc");
    {
        // The catalogue stays installed only within this scope. The checks inside it show that the
        // open dialog retranslated itself while keeping the chosen type and the typed text, and
        // that its message boxes use the translated title and text.
        InstalledCatalogue catalogue(file);
        QVERIFY(catalogue.isInstalled());
        QCOMPARE(m_dialog->windowTitle(), texts[0]);
        QCOMPARE(type->itemText(0), texts[1]);
        QCOMPARE(type->itemText(1), texts[2]);
        QCOMPARE(m_dialog->findChild<QPushButton*>("btnOK")->text(), texts[3]);
        QCOMPARE(type->currentIndex(), 1);
        QCOMPARE(edit("txtMain")->text(), QStringLiteral("wrong"));
        pressOk();
        QVERIFY(waitForBox());
        QCOMPARE(m_boxes[0].title, texts[0]);
        QCOMPARE(m_boxes[0].text, texts[4]);
    }
    // Once the catalogue is gone, the dialog has switched back to the untranslated texts.
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Change Password"));
    QCOMPARE(type->itemText(0), QStringLiteral("Main Password"));
    QCOMPARE(type->currentIndex(), 1);
}

void tst_ChangePasswordDlg::translatedChoiceSendsItsKey_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    // Each language is paired with both choices, so the key sent is checked against every
    // translated item text.
    QTest::newRow("Turkish, main") << ClientLanguage::turkishFile() << 0 << "master_password";
    QTest::newRow("Turkish, read-only") << ClientLanguage::turkishFile() << 1 << "investor_password";
    QTest::newRow("Arabic, main") << ClientLanguage::arabicFile() << 0 << "master_password";
    QTest::newRow("Arabic, read-only") << ClientLanguage::arabicFile() << 1 << "investor_password";
}

// The chosen password type must not be read from its shown, translated text.
void tst_ChangePasswordDlg::translatedChoiceSendsItsKey()
{
    QFETCH(QString, file);
    QFETCH(int, type);
    QFETCH(QString, key);
    InstalledCatalogue catalogue(file);
    QVERIFY(catalogue.isInstalled());
    auto* choice = m_dialog->findChild<QComboBox*>("cmbPasswordType");
    // Confirms that the catalogue really changed the shown text, so any key lookup by the English
    // label would fail here.
    QVERIFY(choice->itemText(0) != QStringLiteral("Main Password"));
    choice->setCurrentIndex(type);
    fill(Password, "N3w-pass", "N3w-pass");
    pressOk();
    QVERIFY(waitForBox());
    QCOMPARE(m_peer->requestCount(), 1);
    const QJsonObject body = QJsonDocument::fromJson(m_peer->requests()[0].body).object();
    QCOMPARE(body, (QJsonObject{{key, "N3w-pass"}, {"dealer", Login}, {"manager_login", 1000}}));
    // The translated choice led to a successful change, not to an error box.
    QCOMPARE(m_boxes[0].icon, QMessageBox::Information);
}

// Creates the application and runs every private slot, calling each slot once per row of its
// matching _data function.
QTEST_MAIN(tst_ChangePasswordDlg)
#include "tst_changepassworddlg.moc"
