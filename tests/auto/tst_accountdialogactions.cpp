/*
 * Checks that the main window builds each account dialog once, as its own child, and that
 * triggering the dialog's action shows it non-modal and reset for new input. Each test first
 * dirties the dialog: it types into line edits or hides a button. It then triggers the action and
 * checks the reset. Finally it destroys the window, and a QPointer shows that the dialog was
 * deleted with it.
 */
#include "ChangePasswordDlg.h"
#include "TestWindow.h"
#include "MetaTypes.h"
#include "OpenDemoDlg.h"
#include "TradeClient.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <memory>

// The main window opens its account dialogs reset for new input.
class TestAccountDialogActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMetaTypes(); }
    void opensEmptiedDialog();
    void opensPreparedDemoDialog();
};

void TestAccountDialogActions::opensEmptiedDialog()
{
    TradeClient client;
    auto window = std::make_unique<TestWindow>(&client);
    // Exactly one dialog must exist, because the window builds it ahead of time and reuses it on
    // every trigger.
    const QList<ChangePasswordDlg*> dialogs = window->findChildren<ChangePasswordDlg*>();
    QCOMPARE(dialogs.size(), 1);
    QPointer<ChangePasswordDlg> dialog = dialogs.first();
    QVERIFY(!dialog->isVisible());

    dialog->findChild<QComboBox*>("cmbPasswordType")->setCurrentIndex(1);
    for (const char* name : {"txtMain", "txtNew1", "txtNew2"})
        dialog->findChild<QLineEdit*>(name)->setText("left over");
    auto* action = window->findChild<QAction*>("actionChangePassword");
    QVERIFY(action);
    // The action is enabled by hand, since the test has no session that would enable it.
    action->setEnabled(true); // as while logged in with the main password
    action->trigger();

    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    for (const char* name : {"txtMain", "txtNew1", "txtNew2"})
        QCOMPARE(dialog->findChild<QLineEdit*>(name)->text(), QString());
    // Only the line edits are emptied; the chosen password type stays as the user left it.
    QCOMPARE(dialog->findChild<QComboBox*>("cmbPasswordType")->currentIndex(), 1);

    window.reset();
    // The QPointer turns null only if the dialog was deleted, which proves the window owned it.
    QVERIFY(dialog.isNull());
}

void TestAccountDialogActions::opensPreparedDemoDialog()
{
    TradeClient client;
    auto window = std::make_unique<TestWindow>(&client);
    const QList<OpenDemoDlg*> dialogs = window->findChildren<OpenDemoDlg*>();
    QCOMPARE(dialogs.size(), 1);
    QPointer<OpenDemoDlg> dialog = dialogs.first();
    QVERIFY(!dialog->isVisible());
    dialog->findChild<QLineEdit*>("txtFirstName")->setText("left over");
    // A hidden register button must be shown again when the dialog opens.
    dialog->findChild<QPushButton*>("btnRegister")->hide();

    auto* action = window->findChild<QAction*>("actionOpenDemo");
    QVERIFY(action);
    action->setEnabled(true);
    action->trigger();

    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->findChild<QLineEdit*>("txtFirstName")->text(), QString());
    QVERIFY(dialog->findChild<QPushButton*>("btnRegister")->isVisible());
    // The server box must list one entry for each server the window knows.
    QCOMPARE(dialog->findChild<QComboBox*>("cbServer")->count(), window->servers().size());

    window.reset();
    QVERIFY(dialog.isNull());
}

QTEST_MAIN(TestAccountDialogActions)
#include "tst_accountdialogactions.moc"
