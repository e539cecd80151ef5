/*
 * Checks that building the main window around a TradeClient creates exactly one ChangePasswordDlg
 * as its child, and that the dialog starts hidden. Triggering the window's change-password action
 * must show that same dialog non-modal, with its three line edits emptied and the password-type
 * choice left as it was. Destroying the window must also destroy the dialog.
 */
#include "ChangePasswordDlg.h"
#include "Client_Terminal.h"
#include "MetaTypes.h"
#include "TradeClient.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <memory>

// The main window's change-password command opens its one dialog emptied.
class TestChangePasswordAction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMetaTypes(); }
    void opensEmptiedDialog();
};

void TestChangePasswordAction::opensEmptiedDialog()
{
    TradeClient client;
    auto window = std::make_unique<Client_Terminal>(&client);
    const QList<ChangePasswordDlg*> dialogs = window->findChildren<ChangePasswordDlg*>();
    QCOMPARE(dialogs.size(), 1);
    // A QPointer sets itself to null when its object is deleted, which lets the last check see
    // whether the dialog went down with the window.
    QPointer<ChangePasswordDlg> dialog = dialogs.first();
    QVERIFY(!dialog->isVisible());

    // The fields are filled first, so empty fields after the trigger prove that they were cleared
    // and not just never filled.
    dialog->findChild<QComboBox*>("cmbPasswordType")->setCurrentIndex(1);
    for (const char* name : {"txtMain", "txtNew1", "txtNew2"})
        dialog->findChild<QLineEdit*>(name)->setText("left over");
    auto* action = window->findChild<QAction*>("actionChangePassword");
    QVERIFY(action);
    action->setEnabled(true); // as while logged in with the main password
    action->trigger();

    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    for (const char* name : {"txtMain", "txtNew1", "txtNew2"})
        QCOMPARE(dialog->findChild<QLineEdit*>(name)->text(), QString());
    QCOMPARE(dialog->findChild<QComboBox*>("cmbPasswordType")->currentIndex(), 1);

    // Deleting the window must delete the dialog with it, which shows that the window owns the
    // dialog as a child.
    window.reset();
    QVERIFY(dialog.isNull());
}

QTEST_MAIN(TestChangePasswordAction)
#include "tst_changepasswordaction.moc"
