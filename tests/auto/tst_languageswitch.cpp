#include "AccountList.h"
#include "AppConstants.h"
#include "TestWindow.h"
#include "MetaTypes.h"
#include "TerminalSession.h"
#include "TestHelpers.h"
#include "TradeClient.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

using TestHelpers::waitUntil;

class TestLanguageSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuStartsInEnglishWithNothingChecked();
    void switchRetranslatesTheForm_data();
    void switchRetranslatesTheForm();
    void englishRestoresTheForm();
    void sameLanguageTwiceGivesTheSameTexts();
    void unloadableCatalogueWarnsAndStaysEnglish();
    void titleAfterLoginIsRebuilt_data();
    void titleAfterLoginIsRebuilt();
    void menuGoesWithTheWindow();

private:
    QMenu* menu(const char* name) const { return window->findChild<QMenu*>(QLatin1String(name)); }
    QMenu* languagesMenu() const;
    void choose(const QString& entry);
    QString tabText(const char* page) const;
    QStringList formTexts() const;

    TradeClient* client = nullptr;
    std::unique_ptr<TerminalSession> session; // owns the window's client after a login
    std::unique_ptr<Client_Terminal> window;
};

QMenu* TestLanguageSwitch::languagesMenu() const
{
    for (QAction* action : menu("menuView")->actions()) {
        if (action->menu())
            return action->menu();
    }
    return nullptr;
}

void TestLanguageSwitch::choose(const QString& entry)
{
    for (QAction* action : languagesMenu()->actions()) {
        if (action->text() == entry) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no language entry ") + entry));
}

QString TestLanguageSwitch::tabText(const char* page) const
{
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabWidget_3"));
    return tabs->tabText(tabs->indexOf(window->findChild<QWidget*>(QLatin1String(page))));
}

// Menu titles and the texts, tooltips and shortcuts of every action.
QStringList TestLanguageSwitch::formTexts() const
{
    QStringList texts;
    for (QMenu* m : window->findChildren<QMenu*>())
        texts << m->title();
    for (QAction* action : window->findChildren<QAction*>())
        texts << action->text() << action->toolTip() << action->shortcut().toString();
    texts << window->windowTitle();
    return texts;
}

void TestLanguageSwitch::initTestCase()
{
    registerMetaTypes();
    client = new TradeClient();
}

void TestLanguageSwitch::init()
{
    window = std::make_unique<TestWindow>(client);
}

void TestLanguageSwitch::cleanup()
{
    if (window && languagesMenu())
        choose(QStringLiteral("English"));
    window.reset();
    session.reset();
    isInvestorLogin = false;
    QFile::remove(AccountList().path());
}

void TestLanguageSwitch::menuStartsInEnglishWithNothingChecked()
{
    QMenu* languages = languagesMenu();
    QVERIFY(languages);
    QCOMPARE(languages->title(), QStringLiteral("Languages"));
    QStringList entries;
    for (QAction* action : languages->actions()) {
        entries << action->text();
        QVERIFY(action->isCheckable());
        QVERIFY(!action->isChecked());
        QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());
    }
    QCOMPARE(entries, (QStringList{"English", "Turkish", "Arabic"}));
    QCOMPARE(menu("menuFile")->title(), QStringLiteral("&File"));
}

void TestLanguageSwitch::switchRetranslatesTheForm_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("file_title");
    QTest::addColumn<QString>("new_order");
    QTest::addColumn<QString>("trade_tab");
    QTest::addColumn<QString>("history_tab");
    QTest::newRow("Turkish") << "Turkish" << "&Dosya" << "Yeni Emir" << "İşlem" << "Geçmiş";
    QTest::newRow("Arabic") << "Arabic" << "&ملف" << "أمر جديد" << "التداول" << "السجل";
}

void TestLanguageSwitch::switchRetranslatesTheForm()
{
    QFETCH(QString, entry);
    QFETCH(QString, file_title);
    QFETCH(QString, new_order);
    QFETCH(QString, trade_tab);
    QFETCH(QString, history_tab);
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabWidget_3"));
    QStringList laterPages;
    for (int i = 3; i < tabs->count(); ++i)
        laterPages << tabs->tabText(i);
    QVERIFY(laterPages.contains(QStringLiteral("Journal")));

    choose(entry);

    QCOMPARE(menu("menuFile")->title(), file_title);
    QCOMPARE(window->findChild<QAction*>(QStringLiteral("actionNew_Order"))->text(), new_order);
    QCOMPARE(tabText("tab_25"), trade_tab);
    QCOMPARE(tabText("tab_26"), history_tab);
    // Pages added in code keep the texts they were built with.
    QStringList laterPagesAfter;
    for (int i = 3; i < tabs->count(); ++i)
        laterPagesAfter << tabs->tabText(i);
    QCOMPARE(laterPagesAfter, laterPages);
    // So do the entries the constructor made, the submenu among them.
    QStringList viewEntries;
    for (QAction* action : menu("menuView")->actions())
        viewEntries << action->text();
    QVERIFY(viewEntries.contains(QStringLiteral("Refresh Broker List")));
    QVERIFY(viewEntries.contains(QStringLiteral("Toggle Suspension Detection")));
    QVERIFY(viewEntries.contains(QStringLiteral("Languages")));
    QStringList toolEntries;
    for (QAction* action : menu("menuTools")->actions())
        toolEntries << action->text();
    QVERIFY(toolEntries.contains(QStringLiteral("Python Script Editor")));
    QCOMPARE(window->findChild<QTreeWidget*>(QStringLiteral("accountTreeWidget"))->columnCount(), 2);
    // Without a login the start-up title stands, translated.
    QCOMPARE(window->windowTitle(),
             productDisplayName + QLatin1Char(' ') + QCoreApplication::translate("Client_Terminal", "Client Terminal"));
    QVERIFY(window->windowTitle() != QStringLiteral("Velmarix Client Terminal"));
    QCOMPARE(window->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    for (QAction* action : languagesMenu()->actions())
        QCOMPARE(action->isChecked(), action->text() == entry);
}

void TestLanguageSwitch::englishRestoresTheForm()
{
    const QStringList english = formTexts();
    choose(QStringLiteral("Turkish"));
    QVERIFY(formTexts() != english);
    choose(QStringLiteral("Arabic"));
    choose(QStringLiteral("English"));
    QCOMPARE(formTexts(), english);
    QCOMPARE(tabText("tab"), QStringLiteral("Net Trade"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Velmarix Client Terminal"));
}

void TestLanguageSwitch::sameLanguageTwiceGivesTheSameTexts()
{
    choose(QStringLiteral("Arabic"));
    const QStringList once = formTexts();
    choose(QStringLiteral("Arabic"));
    QCOMPARE(formTexts(), once);
}

void TestLanguageSwitch::unloadableCatalogueWarnsAndStaysEnglish()
{
    choose(QStringLiteral("Turkish"));
    QString shown;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->windowTitle() + QLatin1Char('|') + box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(20);
    QMetaObject::invokeMethod(window.get(), "switchLanguage", Q_ARG(QString, QStringLiteral(":/translations/none.qm")));
    QCOMPARE(shown, QStringLiteral("Error|Failed to translate."));
    QCOMPARE(menu("menuFile")->title(), QStringLiteral("&File"));
    QCOMPARE(tabText("tab_25"), QStringLiteral("Trade"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Velmarix Client Terminal"));
}

void TestLanguageSwitch::titleAfterLoginIsRebuilt_data()
{
    QTest::addColumn<bool>("investor");
    QTest::newRow("main password") << false;
    QTest::newRow("investor password") << true;
}

void TestLanguageSwitch::titleAfterLoginIsRebuilt()
{
    QFETCH(bool, investor);
    window.reset();
    session = std::make_unique<TerminalSession>();
    QVERIFY(session->start({{"name", "Ada Lovelace"}, {"is_investor_password", investor}}));
    window = std::move(session->window);
    QVERIFY(waitUntil([&] { return window->windowTitle().startsWith(QLatin1String("Ada Lovelace (5001, ")); }));
    const QString loggedIn = window->windowTitle();
    QCOMPARE(loggedIn.endsWith(QLatin1String(" [READ-ONLY MODE]")), investor);

    choose(QStringLiteral("Turkish"));
    QCOMPARE(window->windowTitle(), loggedIn);
    QCOMPARE(menu("menuFile")->title(), QStringLiteral("&Dosya"));
    choose(QStringLiteral("English"));
    QCOMPARE(window->windowTitle(), loggedIn);
}

void TestLanguageSwitch::menuGoesWithTheWindow()
{
    QPointer<QMenu> languages = languagesMenu();
    QVERIFY(languages);
    QVERIFY(!languages->parent());
    window.reset();
    QVERIFY(languages.isNull());
}

QTEST_MAIN(TestLanguageSwitch)
#include "tst_languageswitch.moc"
