/*
 * Drives the main window through its Languages submenu and checks that every text the user reads
 * follows a switch and comes back exactly on a return to English. Most tests use a fresh
 * TestWindow built on one shared TradeClient. Tests that need an account replace it with the
 * window moved out of a TerminalSession after a scripted login, and replies pushed through the
 * session's peer fill that window's tables. choose() triggers the entry whose text is the
 * language's own name, and cleanup() switches back to English before destroying the window. Many
 * tests collect texts into maps keyed by where each text stands (shownTexts, accountTexts,
 * chartTexts) and compare them before and after a switch with leftInEnglish. Popups are handled by
 * Answerer callbacks that read each shown widget and close it or step into a submenu.
 */
#include "MessageBox.h"
#include "ConnectionStatusBar.h"
#include "AccountList.h"
#include "AppConstants.h"
#include "ChangePasswordDlg.h"
#include "InstalledCatalogue.h"
#include "TestWindow.h"
#include "MetaTypes.h"
#include "MyDateTimeTicker.h"
#include "OneClickTradingButtons.h"
#include "OpenDemoDlg.h"
#include "ScriptEditorDialog.h"
#include "SymbolChartWidget.h"
#include "ChartObjectListDialog.h"
#include "ChartWindowManager.h"
#include "PopupAnswerer.h"
#include "TerminalSession.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeReplies.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMap>
#include <QMdiSubWindow>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QToolBar>
#include <QTableView>
#include <QTableWidget>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QDockWidget>
#include <QJsonArray>
#include <QStatusBar>
#include "HistoryPanel.h"
#include "JournalWidget.h"
#include <memory>
#include <tuple>

using TestHelpers::waitUntil;

// Each slot is one QTest case. init and cleanup run around every row of a data-driven slot, so
// every row starts from a fresh English window.
class TestLanguageSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuStartsInEnglishWithNothingChecked();
    void entriesNameEachLanguageInItself_data();
    void entriesNameEachLanguageInItself();
    void statusTextHasAFaceThatDrawsIt_data();
    void statusTextHasAFaceThatDrawsIt();
    void scriptControlsStayOnTheToolbar_data();
    void scriptControlsStayOnTheToolbar();
    void switchRetranslatesTheForm_data();
    void switchRetranslatesTheForm();
    void englishRestoresTheForm();
    void sameLanguageTwiceGivesTheSameTexts();
    void scriptEditorFollowsTheSwitch_data();
    void scriptEditorFollowsTheSwitch();
    void accountsTreeKeepsOneWholeColumn_data();
    void accountsTreeKeepsOneWholeColumn();
    void qtOwnButtonsFollowTheSwitch();
    void unloadableCatalogueWarnsAndStaysEnglish();
    void titleAfterLoginIsRebuilt_data();
    void titleAfterLoginIsRebuilt();
    void menuGoesWithTheWindow();
    void accountDialogsFollowTheSwitch_data();
    void accountDialogsFollowTheSwitch();
    void tradeMenuFollowsTheSwitch_data();
    void tradeMenuFollowsTheSwitch();
    void statementSaveDialogFollowsTheSwitch_data();
    void statementSaveDialogFollowsTheSwitch();
    void noEnglishLeftInTheWindow_data();
    void noEnglishLeftInTheWindow();
    void noEnglishLeftWithAnAccount_data();
    void noEnglishLeftWithAnAccount();
    void journalLinesFollowTheSwitch_data();
    void journalLinesFollowTheSwitch();
    void logFileKeepsTheEnglish();
    void statementIsTheSameInEveryLanguage_data();
    void statementIsTheSameInEveryLanguage();
    void chartWindowFollowsTheSwitch_data();
    void chartWindowFollowsTheSwitch();
    void indicatorChosenInAnotherLanguage_data();
    void indicatorChosenInAnotherLanguage();
    void chartMarksFollowTheSwitch_data();
    void chartMarksFollowTheSwitch();

private:
    void startTrading();
    void refuseTrade(const QJsonObject& response);
    QStringList journalMessages() const;
    // Looks a menu up by object name anywhere under the window. It returns null when no menu has
    // that name.
    QMenu* menu(const char* name) const { return window->findChild<QMenu*>(QLatin1String(name)); }
    QMenu* languagesMenu() const;
    void choose(const QString& entry);
    QString tabText(const char* page) const;
    QStringList formTexts() const;

    // Created once in initTestCase and handed to each TestWindow built in init.
    TradeClient* client = nullptr;
    std::unique_ptr<TerminalSession> session; // owns the window's client after a login
    // Replaced, in tests that log in, by the window taken out of the session. cleanup destroys it
    // before the session.
    std::unique_ptr<Client_Terminal> window;
};

// Takes the first entry of the View menu that carries a submenu as the languages menu. It returns
// null when there is none, which cleanup checks before choosing English.
QMenu* TestLanguageSwitch::languagesMenu() const
{
    for (QAction* action : menu("menuView")->actions()) {
        if (action->menu())
            return action->menu();
    }
    return nullptr;
}

// Each entry reads in its own language.
QString entryName(const QString& language)
{
    static const QMap<QString, QString> names{
        {QStringLiteral("English"), QStringLiteral("English")},
        {QStringLiteral("Turkish"), QStringLiteral("T\u00fcrk\u00e7e")},
        {QStringLiteral("Arabic"), QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064a\u0629")}};
    return names.value(language, language);
}

// Triggers the first entry whose text equals the language's own name. With no match, QFAIL marks
// the test failed and returns from this helper only, so the caller keeps running.
void TestLanguageSwitch::choose(const QString& entry)
{
    for (QAction* action : languagesMenu()->actions()) {
        if (action->text() == entryName(entry)) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no language entry ") + entry));
}

// The texts of `english` with a word of three letters or more that stayed
// the same after a switch, except those listed as the same in every language.
template <typename Same>
QStringList leftInEnglish(const QMap<QString, QString>& english, const QMap<QString, QString>& translated,
                          const Same& same)
{
    QStringList left;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        // Mnemonic ampersands are stripped and the text trimmed before the three-letter test and
        // the lookup in same. The comparison with the translated map uses the raw texts. For
        // example, "&File" becomes "File", has four letters, and is listed as "menuFile entry 0:
        // &File" if still unchanged.
        const QString text = QString(it.value()).remove(QLatin1Char('&')).trimmed();
        // A key missing from the translated map reads as an empty QString, which differs from any
        // English text with letters. A text that disappeared after the switch is therefore not
        // reported.
        if (text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))) && !same.contains(text)
            && translated.value(it.key()) == it.value())
            left << it.key() + QStringLiteral(": ") + it.value();
    }
    return left;
}

// The texts of a menu's entries, "-" for a separator.
QStringList entryTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Finds the page by object name and reads its title in tabWidget_3. A page outside that tab widget
// gives index -1, and tabText(-1) is empty.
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
    // Each test gets a new window in English, with no language yet chosen.
    window = std::make_unique<TestWindow>(client);
}

void TestLanguageSwitch::cleanup()
{
    // English is chosen while the window and its languages menu still exist, so no catalogue stays
    // installed for the next test.
    if (window && languagesMenu())
        choose(QStringLiteral("English"));
    // The window goes before the session because the session owns the window's client after a
    // login. Removing the accounts file keeps one test's login out of the next test's account
    // tree.
    window.reset();
    session.reset();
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
        // Every entry sits in an exclusive action group, so choosing one later unchecks the
        // others, as switchRetranslatesTheForm checks.
        QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());
    }
    QCOMPARE(entries, (QStringList{entryName("English"), entryName("Turkish"), entryName("Arabic")}));
    QCOMPARE(menu("menuFile")->title(), QStringLiteral("&File"));
}

void TestLanguageSwitch::statusTextHasAFaceThatDrawsIt_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("state");
    // Three languages times four connection states give twelve rows, named like "Arabic 1" from
    // the state's integer value.
    for (const char* language : {"English", "Turkish", "Arabic"}) {
        for (ConnectionState state : {ConnectionState::Connected, ConnectionState::Disconnected,
                                      ConnectionState::Connecting, ConnectionState::Reconnecting}) {
            QTest::addRow("%s %d", language, int(state)) << QString::fromLatin1(language) << int(state);
        }
    }
}

// The connection text is drawn in a face that has a glyph for each of its
// letters: an italic face without Arabic letters showed empty boxes.
void TestLanguageSwitch::statusTextHasAFaceThatDrawsIt()
{
    QFETCH(QString, language);
    QFETCH(int, state);
    choose(language);
    auto* bar = window->findChild<ConnectionStatusBar*>();
    QVERIFY(bar);
    bar->setConnectionStatus(ConnectionState(state));
    auto* label = bar->findChild<QLabel*>(QStringLiteral("connectionLabel"));
    // Polishing applies style and font changes before the font is read, so QRawFont sees the face
    // the label actually draws with.
    label->ensurePolished();
    const QRawFont face = QRawFont::fromFont(label->font());
    QVERIFY(face.isValid());
    QString missing;
    // toUcs4 turns a surrogate pair into one code point, so characters outside the Basic
    // Multilingual Plane are checked as single letters. Spaces are skipped because they need no
    // glyph.
    for (uint letter : label->text().toUcs4()) {
        if (!QChar::isSpace(letter) && !face.supportsCharacter(letter))
            missing += QString::fromUcs4(&letter, 1);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 (%2) lacks \"%3\" of \"%4\"")
                                               .arg(face.familyName(), face.styleName(), missing, label->text())));
    // The label shows exactly the bar's statusText, so the text checked above is the status text
    // itself.
    QCOMPARE(label->text(), bar->statusText());
}

void TestLanguageSwitch::scriptControlsStayOnTheToolbar_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    for (const char* language : {"English", "Turkish", "Arabic"}) {
        // Two window widths per language give six rows. The narrower width leaves less room for
        // the toolbars.
        QTest::addRow("%s, 1600 px", language) << QString::fromLatin1(language) << 1600;
        QTest::addRow("%s, 1280 px", language) << QString::fromLatin1(language) << 1280;
    }
}

// The scripts' controls end the toolbars' row: at 1600 pixels they were
// left in the overflow menu, out of sight.
void TestLanguageSwitch::scriptControlsStayOnTheToolbar()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    window->resize(width, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    choose(language);
    for (const char* name : {"openScriptAction", "runScriptAction", "pauseScriptAction"}) {
        auto* action = window->findChild<QAction*>(QLatin1String(name));
        QVERIFY2(action, name);
        bool seen = false;
        for (QToolBar* bar : window->findChildren<QToolBar*>()) {
            // widgetForAction returns null for a bar that does not hold the action, so only bars
            // carrying the control are checked.
            QWidget* button = bar->widgetForAction(action);
            if (button && bar->isVisible()) {
                // Toolbar layout can finish after the switch, so the button gets up to five
                // seconds to become visible.
                QTRY_VERIFY2_WITH_TIMEOUT(button->isVisible(), name, 5000);
                // The button's geometry lies wholly inside its bar, so it is neither clipped nor
                // pushed into the overflow.
                QVERIFY(bar->rect().contains(button->geometry()));
                seen = true;
            }
        }
        QVERIFY2(seen, name);
    }
    // Every visible bar ends within the window's width.
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        QVERIFY(!bar->isVisible() || bar->geometry().right() <= window->width());
}

// Whatever language is shown, each entry keeps its language's own name, so
// a reader finds their language without reading the one installed.
void TestLanguageSwitch::entriesNameEachLanguageInItself_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English";
    QTest::newRow("Turkish") << "Turkish";
    QTest::newRow("Arabic") << "Arabic";
}

void TestLanguageSwitch::entriesNameEachLanguageInItself()
{
    QFETCH(QString, language);
    choose(language);
    // The same three names are expected whatever language is installed, in the menu's fixed order.
    QCOMPARE(entryTexts(languagesMenu()), (QStringList{QStringLiteral("English"), QStringLiteral("T\u00fcrk\u00e7e"),
                                                       QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064a\u0629")}));
}

void TestLanguageSwitch::switchRetranslatesTheForm_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("file_title");
    QTest::addColumn<QString>("new_order");
    QTest::addColumn<QString>("trade_tab");
    QTest::addColumn<QString>("history_tab");
    // Each row gives the chosen entry and the expected File title, New Order text, and the titles
    // of the Trade and History pages in that language.
    QTest::newRow("Turkish") << "Turkish"
                             << "&Dosya"
                             << "Yeni Emir"
                             << "İşlem"
                             << "Geçmiş";
    QTest::newRow("Arabic") << "Arabic"
                            << "&ملف"
                            << "أمر جديد"
                            << "التداول"
                            << "السجل";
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
    // Pages from index 3 on are gathered. Before the switch "Journal" is among them; afterwards
    // none may still read "Journal".
    for (int i = 3; i < tabs->count(); ++i)
        laterPages << tabs->tabText(i);
    QVERIFY(laterPages.contains(QStringLiteral("Journal")));

    choose(entry);

    QCOMPARE(menu("menuFile")->title(), file_title);
    QCOMPARE(window->findChild<QAction*>(QStringLiteral("actionNew_Order"))->text(), new_order);
    QCOMPARE(tabText("tab_25"), trade_tab);
    QCOMPARE(tabText("tab_26"), history_tab);
    // Pages and entries made in code follow the switch too (the walk below
    // checks every text); the languages submenu keeps its place.
    QStringList laterPagesAfter;
    for (int i = 3; i < tabs->count(); ++i)
        laterPagesAfter << tabs->tabText(i);
    QVERIFY(!laterPagesAfter.contains(QStringLiteral("Journal")));
    QVERIFY(languagesMenu());
    // The switch must not give the accounts tree back a second column.
    QCOMPARE(window->findChild<QTreeWidget*>(QStringLiteral("accountTreeWidget"))->columnCount(), 1);
    // Without a login the start-up title stands, translated.
    QCOMPARE(window->windowTitle(),
             productDisplayName + QLatin1Char(' ') + QCoreApplication::translate("Client_Terminal", "Client Terminal"));
    QVERIFY(window->windowTitle() != QStringLiteral("Velmarix Client Terminal"));
    // Even Arabic leaves both the window and the application laid out left to right.
    QCOMPARE(window->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    // Exactly one entry is checked afterwards, the one naming the chosen language.
    for (QAction* action : languagesMenu()->actions())
        QCOMPARE(action->isChecked(), action->text() == entryName(entry));
}

void TestLanguageSwitch::englishRestoresTheForm()
{
    const QStringList english = formTexts();
    choose(QStringLiteral("Turkish"));
    // The Turkish texts must differ from the English ones, or the final equality would prove
    // nothing.
    QVERIFY(formTexts() != english);
    choose(QStringLiteral("Arabic"));
    choose(QStringLiteral("English"));
    // After going through Arabic, English must give back every form text exactly, in the same
    // order.
    QCOMPARE(formTexts(), english);
    QCOMPARE(tabText("tab"), QStringLiteral("Net Trade"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Velmarix Client Terminal"));
}

void TestLanguageSwitch::sameLanguageTwiceGivesTheSameTexts()
{
    // Choosing a language already shown must not double, append or lose any text.
    choose(QStringLiteral("Arabic"));
    const QStringList once = formTexts();
    choose(QStringLiteral("Arabic"));
    QCOMPARE(formTexts(), once);
}

// The script editor, made once with the window, follows every switch: its
// title, its buttons and its status as it stands (a paused run here).
void TestLanguageSwitch::scriptEditorFollowsTheSwitch_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("Turkish") << "Turkish";
    QTest::newRow("Arabic") << "Arabic";
}

void TestLanguageSwitch::scriptEditorFollowsTheSwitch()
{
    QFETCH(QString, entry);
    auto* editor = window->findChild<ScriptEditorDialog*>();
    QVERIFY(editor);
    editor->scriptStarted(QStringLiteral("strategy.py"));
    // Starting and then pausing a script sets the status to "Paused" and gives the Run and Resume
    // buttons their texts.
    editor->scriptPaused();
    const auto texts = [editor] {
        QStringList shown{editor->windowTitle(), editor->statusText()};
        for (const QPushButton* button : editor->findChildren<QPushButton*>())
            shown << button->text();
        return shown;
    };
    // The English texts in the order the title, the status and findChildren's buttons are read by
    // texts().
    const QStringList english{"Python Script Editor", "Paused", "Run", "Resume", "Stop", "Open", "Save", "Save As",
                              "Clear Output",         "Close"};
    QCOMPARE(texts(), english);

    choose(entry);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QStringList expected;
    // Expected texts come from translating each English text under the ScriptEditorDialog context,
    // so the test needs no translations of its own.
    for (const QString& text : english)
        expected << QCoreApplication::translate("ScriptEditorDialog", qPrintable(text));
    QCOMPARE(texts(), expected);
    // Every text must actually change, so a missing translation fails instead of comparing English
    // with English.
    for (int i = 0; i < english.size(); ++i)
        QVERIFY2(expected.at(i) != english.at(i), qPrintable(english.at(i)));

    // The status is set after the switch, so it must come straight out in the new language.
    editor->scriptResumed();
    QCOMPARE(editor->statusText(), QCoreApplication::translate("ScriptEditorDialog", "Running..."));
    choose(QStringLiteral("English"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(editor->statusText(), QStringLiteral("Running..."));
    QCOMPARE(editor->windowTitle(), QStringLiteral("Python Script Editor"));
}

// The accounts tree is one column headed "Logins" in every language: a
// switch, back to English too, must not bring the form's second column
// back, which left the first too narrow for the account's text.
void TestLanguageSwitch::accountsTreeKeepsOneWholeColumn_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("Turkish") << "Turkish";
    QTest::newRow("Arabic") << "Arabic";
    QTest::newRow("English") << "English";
}

void TestLanguageSwitch::accountsTreeKeepsOneWholeColumn()
{
    QFETCH(QString, entry);
    window.reset();
    session = std::make_unique<TerminalSession>();
    QVERIFY(session->start({{"name", "Ada Lovelace"}}));
    // The login window replaces the default one: the tree needs an account to show.
    window = std::move(session->window);
    window->resize(1600, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("accountTreeWidget"));
    QDockWidget* dock = nullptr;
    // Walks up from the tree to the dock that holds it.
    for (QWidget* up = tree; up && !dock; up = up->parentWidget())
        dock = qobject_cast<QDockWidget*>(up);
    QVERIFY(dock);
    // The dock is made 420 pixels wide, enough for the account's text.
    window->resizeDocks({dock}, {420}, Qt::Horizontal);
    // The Accounts page in front.
    auto* page = window->findChild<QWidget*>(QStringLiteral("tab_8"));
    // Brings the Accounts page to the front of its tab widget, so the tree is laid out and its
    // item rectangles are real.
    for (QWidget* up = page; up; up = up->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
            tabs->setCurrentWidget(page);
            break;
        }
    }
    // Waits for one top-level item holding the one account the session logged in with.
    QVERIFY(waitUntil([&] { return tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == 1; }));
    const QTreeWidgetItem* account = tree->topLevelItem(0)->child(0);
    QCOMPARE(account->text(0), QStringLiteral("5001 - Ada Lovelace"));
    QCOMPARE(tree->columnCount(), 1);
    // The account's text and its icon fit in its cell.
    const int widthNeeded =
        QFontMetrics(tree->font()).horizontalAdvance(account->text(0)) + tree->iconSize().width() + 8;
    const auto cellWidth = [&] { return tree->visualItemRect(account).width(); };
    QVERIFY(waitUntil([&] { return cellWidth() >= widthNeeded; }));

    choose(entry);
    QCOMPARE(tree->columnCount(), 1);
    // The one header must read "Logins" translated into the chosen language.
    QCOMPARE(tree->headerItem()->text(0), QCoreApplication::translate("Client_Terminal", "Logins"));
    QCOMPARE(account->text(0), QStringLiteral("5001 - Ada Lovelace"));
    // After the switch the cell gets time to relayout back to at least the needed width. The
    // failure message gives both widths.
    QVERIFY2(waitUntil([&] { return cellWidth() >= widthNeeded; }),
             qPrintable(QStringLiteral("%1 < %2").arg(cellWidth()).arg(widthNeeded)));
}

// Standard buttons and the colour dialog take their texts from Qt's own
// catalogue, which must follow the chosen language and leave with it.
void TestLanguageSwitch::qtOwnButtonsFollowTheSwitch()
{
    const auto cancelText = [] {
        // A new button box each time takes its Cancel text from whatever catalogue is installed at
        // that moment.
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };
    const QString english = cancelText();
    choose(QStringLiteral("Turkish"));
    const QString turkish = cancelText();
    QVERIFY2(turkish != english, qPrintable(turkish));
    choose(QStringLiteral("Arabic"));
    QVERIFY(cancelText() != english);
    // Arabic must differ from English and from Turkish, so the Turkish catalogue has left rather
    // than stayed.
    QVERIFY(cancelText() != turkish);
    choose(QStringLiteral("English"));
    QCOMPARE(cancelText(), english);
}

void TestLanguageSwitch::unloadableCatalogueWarnsAndStaysEnglish()
{
    choose(QStringLiteral("Turkish"));
    // Clears the record of answered boxes and sets the next answer to Ok, so the error box is
    // answered without blocking.
    MessageBox::clearAnsweredBoxes();
    MessageBox::setNextAnswer(QMessageBox::Ok);
    // Calls switchLanguage by name with a catalogue path that cannot be loaded.
    QMetaObject::invokeMethod(window.get(), "switchLanguage", Q_ARG(QString, QStringLiteral(":/translations/none.qm")));
    // Exactly one box was shown, recorded as its title and text joined by "|".
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{"Error|Failed to translate."});
    // Turkish was installed first, yet a failed load leaves the window in English, title included.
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
    // The investor password flag makes the title end in " [READ-ONLY MODE]", as the next checks
    // confirm.
    QVERIFY(session->start({{"name", "Ada Lovelace"}, {"is_investor_password", investor}}));
    window = std::move(session->window);
    // Waits for the logged-in title, which starts with the account name and the login number.
    QVERIFY(waitUntil([&] { return window->windowTitle().startsWith(QLatin1String("Ada Lovelace (5001, ")); }));
    const QString loggedIn = window->windowTitle();
    QCOMPARE(loggedIn.endsWith(QLatin1String(" [READ-ONLY MODE]")), investor);

    choose(QStringLiteral("Turkish"));
    // The logged-in title comes from the account, so a switch either way keeps it as it was.
    QCOMPARE(window->windowTitle(), loggedIn);
    QCOMPARE(menu("menuFile")->title(), QStringLiteral("&Dosya"));
    choose(QStringLiteral("English"));
    QCOMPARE(window->windowTitle(), loggedIn);
}

void TestLanguageSwitch::menuGoesWithTheWindow()
{
    QPointer<QMenu> languages = languagesMenu();
    QVERIFY(languages);
    // The menu has no QObject parent, yet it must still be deleted with the window; QPointer turns
    // null once it is.
    QVERIFY(!languages->parent());
    window.reset();
    QVERIFY(languages.isNull());
}

void TestLanguageSwitch::accountDialogsFollowTheSwitch_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("password_title");
    QTest::addColumn<QString>("password_ok");
    QTest::addColumn<QString>("demo_title");
    QTest::addColumn<QString>("demo_register");
    QTest::newRow("Turkish") << "Turkish"
                             << "Şifre Değiştir"
                             << "Tamam"
                             << "Demo Hesap Aç"
                             << "Kaydol";
    QTest::newRow("Arabic") << "Arabic"
                            << "تغيير كلمة المرور"
                            << "موافق"
                            << "فتح حساب تجريبي"
                            << "تسجيل";
}

// The two account dialogs are made once with the window and kept, so a
// switch must reach them where they are.
void TestLanguageSwitch::accountDialogsFollowTheSwitch()
{
    QFETCH(QString, entry);
    QFETCH(QString, password_title);
    QFETCH(QString, password_ok);
    QFETCH(QString, demo_title);
    QFETCH(QString, demo_register);
    auto* password = window->findChild<ChangePasswordDlg*>();
    auto* demo = window->findChild<OpenDemoDlg*>();
    QVERIFY(password && demo);

    choose(entry);
    // Called after each choose() and before the dialogs' texts are read.
    InstalledCatalogue::deliver();
    QCOMPARE(password->windowTitle(), password_title);
    QCOMPARE(password->findChild<QPushButton*>(QStringLiteral("btnOK"))->text(), password_ok);
    // The demo dialog's title is prefixed with productDisplayName and a space.
    QCOMPARE(demo->windowTitle(), productDisplayName + QLatin1Char(' ') + demo_title);
    QCOMPARE(demo->findChild<QPushButton*>(QStringLiteral("btnRegister"))->text(), demo_register);

    choose(QStringLiteral("English"));
    InstalledCatalogue::deliver();
    QCOMPARE(password->windowTitle(), QStringLiteral("Change Password"));
    QCOMPARE(password->findChild<QPushButton*>(QStringLiteral("btnOK"))->text(), QStringLiteral("OK"));
    QCOMPARE(demo->windowTitle(), productDisplayName + QStringLiteral(" Open Demo Account"));
    QCOMPARE(demo->findChild<QPushButton*>(QStringLiteral("btnRegister"))->text(), QStringLiteral("Register"));
}

void TestLanguageSwitch::tradeMenuFollowsTheSwitch_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("Turkish") << "Turkish"
                             << QStringList{"Pozisyonu Kapat",
                                            "Karşıt Pozisyonla Kapat",
                                            "Tüm Pozisyonları Kapat",
                                            "Kârdaki Tüm Pozisyonları Kapat",
                                            "Zarardaki Tüm Pozisyonları Kapat",
                                            "Pozisyonu Değiştir",
                                            "Emri Sil",
                                            "Emri Değiştir",
                                            "-",
                                            "Otomatik Düzenle"};
    QTest::newRow("Arabic") << "Arabic"
                            << QStringList{"إغلاق المركز",
                                           "إغلاق بمركز معاكس",
                                           "إغلاق جميع المراكز",
                                           "إغلاق جميع المراكز الرابحة",
                                           "إغلاق جميع المراكز الخاسرة",
                                           "تعديل المركز",
                                           "حذف الأمر",
                                           "تعديل الأمر",
                                           "-",
                                           "ترتيب تلقائي"};
    QTest::newRow("English") << "English"
                             << QStringList{"Close Position",
                                            "Close By Hedge",
                                            "Close All Position",
                                            "Close All Profit Position",
                                            "Close All Loss Position",
                                            "Modify Position",
                                            "Delete Order",
                                            "Modify Order",
                                            "-",
                                            "Auto Arrange"};
}

void TestLanguageSwitch::tradeMenuFollowsTheSwitch()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, entries);
    window.reset();
    session = std::make_unique<TerminalSession>();
    QVERIFY(session->start());
    window = std::move(session->window);
    // A symbol list with EURUSD first, then one open position on it, so the trade table gets a row
    // to right-click.
    session->peer.push(TradeReplies::symbolList({{"EURUSD", 5}}));
    session->peer.push(TradeReplies::openPositions(
        QJsonArray{TradeReplies::position(TradeReplies::PositionSpec{71, "EURUSD", "buy", 0.5, 1.1})}, 1000, 0, 0));
    auto* trades = window->findChild<QTableView*>(QStringLiteral("tradeTableWidget"));
    QVERIFY(waitUntil([&] { return TerminalSession::rowCount(trades) == 1; }));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    choose(QStringLiteral("Arabic")); // a change of language on the way must not stick
    choose(entry);
    QStringList shown;
    {
        // Each popup opened in this block reaches the callback. A menu's entries are recorded, and
        // every widget is closed so its exec returns. The Answerer ends with the block.
        Answerer answerer([&](QWidget* widget) {
            if (auto* menu = qobject_cast<QMenu*>(widget))
                shown = entryTexts(menu);
            widget->close();
        });
        // Emits the view's request at the centre of the first cell, as a right click there would.
        emit trades->customContextMenuRequested(trades->visualRect(trades->model()->index(0, 0)).center());
    }
    QCOMPARE(shown, entries);
}

void TestLanguageSwitch::statementSaveDialogFollowsTheSwitch_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::newRow("Turkish") << "Turkish" << QStringList{"Pozisyonlar", "Emirler", "Anlaşmalar", "Dönem", "Rapor"}
                             << "HTML (Web Tarayıcısı)"
                             << "Dosyayı Kaydet"
                             << "HTML Dosyaları (*.html)";
    QTest::newRow("Arabic") << "Arabic" << QStringList{"المراكز", "الأوامر", "الصفقات", "الفترة", "تقرير"}
                            << "HTML (متصفح الويب)"
                            << "حفظ الملف"
                            << "ملفات HTML (*.html)";
    QTest::newRow("English") << "English" << QStringList{"Positions", "Orders", "Deals", "Period", "Report"}
                             << "HTML (Web Browser)"
                             << "Save File"
                             << "HTML Files(*.html)";
}

// The history menu leads to the statement's save dialog; both are built when
// asked for, in the language chosen last.
void TestLanguageSwitch::statementSaveDialogFollowsTheSwitch()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, entries);
    QFETCH(QString, html);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    choose(QStringLiteral("Turkish"));
    choose(entry);
    QStringList topEntries;
    QString dialogTitle;
    QStringList filters;
    {
        // The first menu is the history context menu: its entries are recorded and the submenu
        // named by the row's last entry (Report) is opened with the Right key. The next menu is
        // the submenu, where pick() takes the HTML entry. The file dialog's title and filters are
        // recorded and it is closed.
        Answerer answerer([&](QWidget* widget) {
            auto* menu = qobject_cast<QMenu*>(widget);
            if (menu && topEntries.isEmpty()) {
                topEntries = entryTexts(menu);
                for (QAction* action : menu->actions()) {
                    if (action->menu() && action->text() == entries.last()) {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Right);
                        return;
                    }
                }
            } else if (menu) {
                return pick(menu, html);
            } else if (auto* files = qobject_cast<QFileDialog*>(widget)) {
                dialogTitle = files->windowTitle();
                filters = files->nameFilters();
            }
            widget->close();
        });
        emit window->findChild<QTableView*>(QStringLiteral("positionTableWidget"))
            ->customContextMenuRequested(QPoint(5, 5));
        // The file dialog opens last, so a non-empty title means the whole chain ran.
        QVERIFY(waitUntil([&] { return !dialogTitle.isEmpty(); }));
    }
    QCOMPARE(topEntries, entries);
    QCOMPARE(dialogTitle, title);
    // Exactly one name filter is expected, matching the row's spelling character for character.
    QCOMPARE(filters, QStringList{filter});
}

void TestLanguageSwitch::noEnglishLeftInTheWindow_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("Turkish") << "Turkish";
    QTest::newRow("Arabic") << "Arabic";
}

// The texts a user reads in the window, by where they are: tab titles,
// table headers, tool-bar entries, buttons and labels, field placeholders
// and menu entries.
bool ownedByChart(const QObject* object)
{
    for (const QObject* up = object; up; up = up->parent()) {
        if (qobject_cast<const SymbolChartWidget*>(up))
            return true;
    }
    return false;
}

// Keys are built from object names and indices, so the same widget gives the same key before and
// after a switch and the two maps line up for leftInEnglish.
QMap<QString, QString> shownTexts(QMainWindow* window)
{
    QMap<QString, QString> texts;
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            texts.insert(QStringLiteral("%1 tab %2").arg(tabs->objectName()).arg(i), tabs->tabText(i));
    }
    for (QTableView* table : window->findChildren<QTableView*>()) {
        const QAbstractItemModel* model = table->model();
        for (int column = 0; model && column < model->columnCount(); ++column) {
            const QVariant header = model->headerData(column, Qt::Horizontal);
            // Columns with no horizontal header data are skipped rather than stored as empty text.
            if (header.isValid())
                texts.insert(QStringLiteral("%1 header %2").arg(table->objectName()).arg(column), header.toString());
        }
    }
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        const QList<QAction*> actions = bar->actions();
        for (int i = 0; i < actions.size(); ++i)
            texts.insert(QStringLiteral("%1 entry %2").arg(bar->objectName()).arg(i), actions[i]->text());
        for (QLabel* label : bar->findChildren<QLabel*>())
            texts.insert(bar->objectName() + QStringLiteral(" label ") + label->objectName(), label->text());
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Buttons without an object name are not collected.
        if (!button->objectName().isEmpty())
            texts.insert(QStringLiteral("button ") + button->objectName(), button->text());
    }
    for (QLineEdit* field : window->findChildren<QLineEdit*>())
        texts.insert(QStringLiteral("placeholder ") + field->objectName(), field->placeholderText());
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        // A chart's own menus (colours, indicators) are not walked here, nor
        // the sub-window menu Qt itself gives a chart window.
        if (ownedByChart(menu) || qobject_cast<QMdiSubWindow*>(menu->parent()))
            continue;
        const QList<QAction*> actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i)
            texts.insert(QStringLiteral("%1 entry %2").arg(menu->objectName()).arg(i), actions[i]->text());
    }
    // Open dialogs (the order ticket) and the charts' one-click panels:
    // titles, labels and the entries of their lists.
    QList<QWidget*> forms;
    // Only dialogs on screen are taken, so hidden dialogs the window keeps do not add texts the
    // user cannot read.
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        if (dialog->isVisible()) {
            forms << dialog;
            texts.insert(dialog->objectName() + QStringLiteral(" title"), dialog->windowTitle());
        }
    }
    for (OneClickTradingButtons* panel : window->findChildren<OneClickTradingButtons*>()) {
        if (panel->isVisible())
            forms << panel;
    }
    for (QWidget* form : forms) {
        const QString prefix = form->objectName() + QLatin1Char(' ');
        for (QLabel* label : form->findChildren<QLabel*>())
            texts.insert(prefix + QStringLiteral("label ") + label->objectName(), label->text());
        for (QComboBox* list : form->findChildren<QComboBox*>()) {
            for (int i = 0; i < list->count(); ++i)
                texts.insert(prefix + QStringLiteral("%1 item %2").arg(list->objectName()).arg(i), list->itemText(i));
        }
    }
    return texts;
}

// Every text that has a translation shows it after a switch: walk the
// window before and after, and find texts still equal to their English
// source. Language names, shortcuts and timeframe codes are the same in
// every language.
void TestLanguageSwitch::noEnglishLeftInTheWindow()
{
    QFETCH(QString, entry);
    // Whole texts that read the same in every language. Only a text exactly equal to one of these
    // is exempt.
    const QStringList same{QStringLiteral("Turkish"), QStringLiteral("English"), QStringLiteral("Arabic"),
                           QStringLiteral("iOS"),     QStringLiteral("Android"), QStringLiteral("EURUSD")};
    // The order ticket and a chart with its one-click panel are open too.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    SymbolChartWidget* chart = window->createNewChart(QStringLiteral("EURUSD"), 60);
    QVERIFY(chart);
    chart->setOneClickTradingVisible(true);
    // Triggering New Order opens the ticket. The last visible dialog found is taken as the ticket.
    window->findChild<QAction*>(QStringLiteral("actionNew_Order"))->trigger();
    QDialog* ticket = nullptr;
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        if (dialog->isVisible())
            ticket = dialog;
    }
    QVERIFY(ticket);
    // The one-click panel can become visible later, so the walk waits for it.
    QVERIFY(waitUntil([&] {
        return !window->findChildren<OneClickTradingButtons*>().isEmpty()
               && window->findChildren<OneClickTradingButtons*>().first()->isVisible();
    }));
    const QMap<QString, QString> english = shownTexts(window.get());
    // The ticket's title and the panel's "SELL" must be in the English walk, proving both forms
    // were reached.
    QVERIFY(english.contains(ticket->objectName() + QStringLiteral(" title")));
    QVERIFY(english.values().contains(QStringLiteral("SELL")));
    choose(entry);
    // Widgets built by others hear the change as posted events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const QMap<QString, QString> translated = shownTexts(window.get());
    const QStringList left = leftInEnglish(english, translated, same);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral("; "))));
}

// A logged-in window showing an open position, a pending order of each
// kind the table words cover, a history of positions, orders and deals, and
// the account summary.
void TestLanguageSwitch::startTrading()
{
    // The default window goes first. The session logs in with a fixed timezone and currency, so
    // figures and times are the same on every machine.
    window.reset();
    session = std::make_unique<TerminalSession>();
    QVERIFY(session->start({{"timezone", "+00:00"}, {"currency", "USD"}}));
    session->peer.push(TradeReplies::openPositions(
        QJsonArray{TradeReplies::position({101, "EURUSD", "buy", 0.1, 1.1, 5, 12.34, -1.5}),
                   TradeReplies::position({102, "GBPUSD", "sell", 0.2, 1.25, 5, -3.5, 0.0})},
        10000.0, 55.0, 20.0));
    session->peer.push(
        TradeReplies::pendingOrders(QJsonArray{TradeReplies::pendingOrder({201, "EURUSD", 2, 0.1, 1.05}),
                                               TradeReplies::pendingOrder({202, "EURUSD", 5, 0.1, 1.01})}));
    QTableView* trades = session->view("tradeTableWidget");
    // Four rows: the two positions pushed and the two pending orders.
    QVERIFY(waitUntil([&] { return TerminalSession::rowCount(trades) == 4; }));
    QJsonObject history{
        {"res_code", 5},
        {"positions", QJsonArray{QJsonObject{{"ticket", 1},
                                             {"symbol", "EURUSD"},
                                             {"type", "sell"},
                                             {"profit", -25.5},
                                             {"digits", 5},
                                             {"price_o", 1.1}}}},
        {"orders", QJsonArray{QJsonObject{{"ticket", 2}, {"symbol", "EURUSD"}, {"type", 4}, {"state", 2}},
                              QJsonObject{{"ticket", 3}, {"symbol", "EURUSD"}, {"type", 0}, {"state", 4}}}},
        {"deals",
         QJsonArray{
             QJsonObject{{"ticket", 4}, {"type", 2}, {"profit", 1000}},
             QJsonObject{{"ticket", 5}, {"type", 3}, {"profit", 20}},
             QJsonObject{{"ticket", 6}, {"order", 3}, {"symbol", "EURUSD"}, {"type", 0}},
             QJsonObject{
                 {"ticket", 7}, {"order", 1}, {"symbol", "EURUSD"}, {"type", 1}, {"profit", -25.5}, {"swap", -2.25}}}}};
    // The history reply fills the position, order and deal tables of the history panel.
    session->peer.push(history);
    // Read through session->window because the window is moved out only afterwards. Five rows are
    // waited for from the four deals pushed.
    auto* deals = session->window->findChild<QTableView*>(QStringLiteral("dealTableWidget"));
    QVERIFY(waitUntil([&] { return deals->model()->rowCount() == 5; }));
    // After the move, session->window is no longer used. The test works only through window.
    window = std::move(session->window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The status bar takes its connection part a moment after the start.
    QVERIFY(waitUntil([&] { return window->findChild<QLabel*>(QStringLiteral("connectionLabel")); }));
}

// What the logged-in window shows besides its form: every table cell (the
// journal's sources and messages among them), the account summary line and
// the status bar.
QMap<QString, QString> accountTexts(QMainWindow* window)
{
    // Starts from the form walk and adds every table cell. Cells without display data are left
    // out.
    QMap<QString, QString> texts = shownTexts(window);
    for (QTableView* table : window->findChildren<QTableView*>()) {
        const QAbstractItemModel* cells = table->model();
        for (int row = 0; row < cells->rowCount(); ++row) {
            for (int column = 0; column < cells->columnCount(); ++column) {
                const QVariant text = cells->index(row, column).data();
                if (text.isValid())
                    texts.insert(QStringLiteral("%1 cell %2,%3").arg(table->objectName()).arg(row).arg(column),
                                 text.toString());
            }
        }
    }
    const auto* toolbox = window->findChild<QDockWidget*>(QStringLiteral("toolboxDockWidget"));
    // The summary is taken only when the dock's title bar widget is a QLabel; otherwise the key is
    // absent.
    if (const auto* summary = qobject_cast<const QLabel*>(toolbox->titleBarWidget()))
        texts.insert(QStringLiteral("account summary"), summary->text());
    for (QLabel* label : window->statusBar()->findChildren<QLabel*>()) {
        // Only status labels with an object name are taken, keyed "status " plus that name.
        if (!label->objectName().isEmpty())
            texts.insert(QStringLiteral("status ") + label->objectName(), label->text());
    }
    return texts;
}

void TestLanguageSwitch::noEnglishLeftWithAnAccount_data()
{
    // Same Turkish and Arabic rows as the window test.
    noEnglishLeftInTheWindow_data();
}

// Every text of a menu and of its submenus, keyed by where it stands.
void collectMenuTexts(const QMenu* menu, const QString& path, QMap<QString, QString>& texts)
{
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        // Keys give the path of indices: the chart menu's third entry is "menu/2", its submenu
        // title is "menu/2 title", and that submenu's first entry is "menu/2/0".
        const QString key = path + QLatin1Char('/') + QString::number(i);
        texts.insert(key, actions[i]->text());
        if (const QMenu* sub = actions[i]->menu()) {
            texts.insert(key + QStringLiteral(" title"), sub->title());
            collectMenuTexts(sub, key, texts);
        }
    }
}

// A right click that does not drag opens the chart's menu on release.
void rightClick(SymbolChartWidget* chart)
{
    // Press and release at the same point: no drag happens, so the release opens the menu.
    const QPoint at = chart->rect().center();
    QTest::mousePress(chart, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(chart, Qt::RightButton, Qt::NoModifier, at);
}

// What the user reads in a chart window: its title, its menu as a right
// click shows it, and the object list the menu opens.
QMap<QString, QString> chartTexts(SymbolChartWidget* chart)
{
    QMap<QString, QString> texts;
    texts.insert(QStringLiteral("title label"), chart->titleText());
    // A time label of a December bar names its month.
    auto ticker = chart->xAxis->ticker().dynamicCast<MyDateTimeTicker>();
    // A timestamp is added only when the ticker has none, so index 0 always exists for the label
    // below.
    if (ticker->timestampCount() == 0)
        ticker->appendTimestamp(1797292739); // 14 December 2026
    texts.insert(QStringLiteral("time label"), ticker->getTickLabel(0, QLocale(), QLatin1Char('g'), 0));
    {
        // The first right click collects every entry and submenu of the chart's menu as it is
        // shown, then closes it.
        Answerer answerer([&](QWidget* widget) {
            if (auto* menu = qobject_cast<QMenu*>(widget))
                collectMenuTexts(menu, QStringLiteral("menu"), texts);
            widget->close();
        });
        rightClick(chart);
    }
    // The axis colour's entry opens a colour dialog with a title of its own.
    {
        Answerer answerer([&](QWidget* widget) {
            auto* menu = qobject_cast<QMenu*>(widget);
            if (menu && menu == chart->contextMenu()) {
                // The colours' submenu is opened with the Right key. The callback returns without
                // closing, so the menu stays up for the submenu.
                menu->setActiveAction(menu->actions().at(4)); // the colours' submenu
                QTest::keyClick(menu, Qt::Key_Right);
                return;
            }
            if (menu) {
                menu->setActiveAction(menu->actions().last());
                // The submenu's last entry is activated, and Return is sent on the next event loop
                // turn, after the submenu has finished showing.
                QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
                return;
            }
            // Any widget that is not a menu here is the colour dialog: its title is recorded, then
            // it is closed.
            texts.insert(QStringLiteral("colour dialog title"), widget->windowTitle());
            widget->close();
        });
        rightClick(chart);
    }
    // The object list is built on the spot and never shown. Its texts are read straight from its
    // widgets.
    ChartObjectListDialog list(chart);
    texts.insert(QStringLiteral("object list title"), list.windowTitle());
    for (QAbstractButton* button : list.findChildren<QAbstractButton*>())
        texts.insert(QStringLiteral("object list ") + button->objectName(), button->text());
    for (QLabel* label : list.findChildren<QLabel*>())
        texts.insert(QStringLiteral("object list ") + label->objectName(), label->text());
    auto* rows = list.findChild<QListWidget*>();
    // The list widget may be absent, in which case no rows are added.
    for (int i = 0; rows && i < rows->count(); ++i)
        texts.insert(QStringLiteral("object list row %1").arg(i), rows->item(i)->text());
    return texts;
}

void TestLanguageSwitch::chartWindowFollowsTheSwitch_data()
{
    noEnglishLeftInTheWindow_data();
}

// The words of the tables, their totals rows, the account summary and the
// connection status follow the switch too; only symbols and numbers stay.
void TestLanguageSwitch::noEnglishLeftWithAnAccount()
{
    QFETCH(QString, entry);
    startTrading();
    // Symbols and the currency are added to the window's exempt texts.
    const QStringList same{QStringLiteral("Turkish"), QStringLiteral("English"), QStringLiteral("Arabic"),
                           QStringLiteral("iOS"),     QStringLiteral("Android"), QStringLiteral("EURUSD"),
                           QStringLiteral("GBPUSD"),  QStringLiteral("USD")};
    const QMap<QString, QString> english = accountTexts(window.get());
    // These checks confirm that the English walk reached the summary, the status bar and the order
    // words in the tables.
    QVERIFY(english.value(QStringLiteral("account summary")).contains(QStringLiteral("Free margin: ")));
    QCOMPARE(english.value(QStringLiteral("status connectionLabel")), QStringLiteral("connected"));
    QVERIFY(english.values().contains(QStringLiteral("sell stop")));
    QVERIFY(english.values().contains(QStringLiteral("Placed")));
    QVERIFY(english.values().contains(QStringLiteral("canceled")));
    choose(entry);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const QMap<QString, QString> translated = accountTexts(window.get());
    const QStringList left = leftInEnglish(english, translated, same);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral("; "))));
    // Back in English, every text is as it was.
    choose(QStringLiteral("English"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const QMap<QString, QString> again = accountTexts(window.get());
    // A sample of keys, the summary, the status, two cells of the third trade row and a deal cell,
    // must read exactly as they did before.
    for (const QString& key : {QStringLiteral("account summary"), QStringLiteral("status connectionLabel"),
                               QStringLiteral("tradeTableWidget cell 2,3"), QStringLiteral("tradeTableWidget cell 2,9"),
                               QStringLiteral("dealTableWidget cell 4,0")})
        QCOMPARE(again.value(key), english.value(key));
}

// A trade response the server refused, as the window hears it.
void TestLanguageSwitch::refuseTrade(const QJsonObject& response)
{
    // Listens on the session's client for one trade response. res_code is set on a copy of the
    // reply before it is pushed.
    QSignalSpy received(session->client.get(), &TradeClient::tradeResponseReceived);
    QJsonObject reply = response;
    reply.insert("res_code", 7);
    session->peer.push(reply);
    // Waits for exactly one response, so a later call to this helper starts from a fresh count.
    QVERIFY(waitUntil([&] { return received.size() == 1; }));
}

QStringList TestLanguageSwitch::journalMessages() const
{
    // Reads the message column, index 2, of the window's journal table from the top row down.
    const QTableView* table = window->findChild<JournalWidget*>()->table();
    QStringList messages;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        messages << table->model()->index(row, 2).data().toString();
    return messages;
}

void TestLanguageSwitch::journalLinesFollowTheSwitch_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("Turkish") << "Turkish"
                             << QStringList{QStringLiteral("Test-Server sunucusuna bağlanıldı"),
                                            QStringLiteral("5001, Test-Server sunucusunda başarıyla oturum açtı"),
                                            QStringLiteral("İşlem başarısız: EURUSD için piyasa kapalı."),
                                            QStringLiteral("İşlem başarısız: Kapalı grup hesabı")};
    QTest::newRow("Arabic") << "Arabic"
                            << QStringList{QStringLiteral("تم الاتصال بـ Test-Server"),
                                           QStringLiteral("تم تسجيل دخول 5001 إلى Test-Server بنجاح"),
                                           QStringLiteral("فشلت الصفقة: السوق مغلق للرمز EURUSD."),
                                           QStringLiteral("فشلت الصفقة: Kapalı grup hesabı")};
}

// The journal's lines, those logged before the switch too, read in the
// language chosen; the server's own text and the symbol stay as they came.
// Back in English, every line is as it was logged.
void TestLanguageSwitch::journalLinesFollowTheSwitch()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, shown);
    startTrading();
    // Two refusals: one naming a symbol, and one carrying a message text from the server.
    refuseTrade({{"status", 10018}, {"symbol", "EURUSD"}});
    refuseTrade({{"status", 10030}, {"msg", QStringLiteral("Kapalı grup hesabı")}});
    const QStringList english = journalMessages();
    // The trailing space in the login line is part of the logged text.
    for (const QString& line :
         {QStringLiteral("Connected to Test-Server"), QStringLiteral("5001 login to Test-Server successfully "),
          QStringLiteral("Trade failed: Market is closed for EURUSD."),
          QStringLiteral("Trade failed: Kapalı grup hesabı")})
        QVERIFY2(english.contains(line),
                 qPrintable(line + QStringLiteral(" not in ") + english.join(QLatin1Char('|'))));
    choose(entry);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const QStringList translated = journalMessages();
    for (const QString& line : shown)
        QVERIFY2(translated.contains(line),
                 qPrintable(line + QStringLiteral(" not in ") + translated.join(QLatin1Char('|'))));
    // A line logged after the switch reads in the language of the moment too.
    refuseTrade({{"status", 10018}, {"symbol", "GBPUSD"}});
    // The new line keeps its symbol but not the English words.
    QVERIFY(journalMessages().constLast().contains(QStringLiteral("GBPUSD")));
    QVERIFY(!journalMessages().constLast().contains(QStringLiteral("Market is closed")));
    choose(QStringLiteral("English"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // The first english.size() lines must match the English ones exactly. The line logged later
    // reads in English too.
    QCOMPARE(journalMessages().mid(0, english.size()), english);
    QCOMPARE(journalMessages().constLast(), QStringLiteral("Trade failed: Market is closed for GBPUSD."));
}

// The daily log file is read by support in English: a line logged while
// the window speaks Turkish is written as the English text.
void TestLanguageSwitch::logFileKeepsTheEnglish()
{
    startTrading();
    choose(QStringLiteral("Turkish"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    refuseTrade({{"status", 10018}, {"symbol", "EURUSD"}});
    QVERIFY(journalMessages().contains(QStringLiteral("İşlem başarısız: EURUSD için piyasa kapalı.")));
    // The file is Logs/ plus today's date as yyyy-MM-dd plus .log, relative to the working
    // directory.
    QFile file(QStringLiteral("Logs/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
               + QStringLiteral(".log"));
    const QString line = QStringLiteral("\tTrade Info\tTrade failed: Market is closed for EURUSD.\n");
    QString written;
    // The file is reopened and read whole on each poll, because writing can lag behind the
    // journal.
    QVERIFY(waitUntil([&] {
        if (file.open(QIODevice::ReadOnly)) {
            written = QString::fromUtf8(file.readAll());
            file.close();
        }
        return written.contains(line);
    }));
    // The translated text never reaches the file.
    QVERIFY(!written.contains(QStringLiteral("piyasa kapalı")));
}

void TestLanguageSwitch::statementIsTheSameInEveryLanguage_data()
{
    noEnglishLeftInTheWindow_data();
}

// The statement is written from the window's figures and the English words
// of its tables: the same file whatever language the window shows.
void TestLanguageSwitch::statementIsTheSameInEveryLanguage()
{
    QFETCH(QString, entry);
    startTrading();
    // The statement is generated in English first, and its table words and figures are checked.
    const QByteArray english = window->historyPanel()->statementHtml();
    QVERIFY(english.contains("<td>sell stop</td>"));
    QVERIFY(english.contains("<td>Placed</td>"));
    QVERIFY(english.contains("<div style=\"font-size: 10px; color: #7C7C7C;\">Deposit</div><div>1000.00</div>"));
    QVERIFY(english.contains("<div style=\"font-size: 10px; color: #7C7C7C;\">Swap</div>"
                             "<div style=\"color: #7C7C7C;\">-2.25</div>"));
    // Balance 10000, credit 20, open profit 12.34 - 3.50, swap -1.50.
    QVERIFY(english.contains("<div style=\"font-size: 10px; color: #7C7C7C;\">Equity</div><div>10027.34</div>"));
    choose(entry);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Byte for byte the same after the switch.
    QCOMPARE(window->historyPanel()->statementHtml(), english);
}

// The chart window, opened in English, follows a switch: no text a user
// reads in it, its menu's entries and submenus included, stays English.
// Timeframe codes ("M15", "H1") and the symbol read the same everywhere.
void TestLanguageSwitch::chartWindowFollowsTheSwitch()
{
    QFETCH(QString, entry);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    SymbolChartWidget* chart = window->createNewChart(QStringLiteral("EURUSD"), 60);
    QVERIFY(chart);
    QVERIFY(QTest::qWaitForWindowExposed(chart));
    // Drawing mode plus a left click creates one trend line, so the object list has a row.
    chart->drawState = SymbolChartWidget::DrawTrendLine;
    QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, chart->rect().center());
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, chart->rect().center());
    QCOMPARE(chart->currentObjects().size(), 1);

    const QMap<QString, QString> english = chartTexts(chart);
    QCOMPARE(english.value(QStringLiteral("title label")), QStringLiteral("Chart: EURUSD Time Frame: H1"));
    QCOMPARE(english.value(QStringLiteral("menu/2 title")), QStringLiteral("Indicators"));
    QVERIFY(english.values().contains(QStringLiteral("On Balance Volume")));
    QVERIFY(english.values().contains(QStringLiteral("Grid Color")));
    QCOMPARE(english.value(QStringLiteral("colour dialog title")), QStringLiteral("Select Axis Color"));
    // Only the first two words of the list row are compared, so whatever follows them does not
    // matter.
    QCOMPARE(english.value(QStringLiteral("object list row 0")).section(QLatin1Char(' '), 0, 1),
             QStringLiteral("Trend Line"));
    choose(entry);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const QMap<QString, QString> translated = chartTexts(chart);
    // Equal key sets mean the menu's structure, entries and submenus alike, is unchanged by
    // translation.
    QCOMPARE(translated.keys(), english.keys());
    QStringList left;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        // Only "EURUSD" is removed before the three-letter test. "H1" has no run of three letters,
        // but "Chart: EURUSD Time Frame: H1" still contains "Chart" and is reported if unchanged.
        const QString text = QString(it.value()).remove(QStringLiteral("EURUSD"));
        if (text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")))
            && translated.value(it.key()) == it.value())
            left << it.key() + QStringLiteral(": ") + it.value();
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral("; "))));
    QVERIFY(translated.value(QStringLiteral("title label")).contains(QStringLiteral("EURUSD")));
    QVERIFY(translated.value(QStringLiteral("title label")).contains(QStringLiteral("H1")));

    choose(QStringLiteral("English"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Back in English, the whole map equals the first one, every text in its place.
    QCOMPARE(chartTexts(chart), english);
}

void TestLanguageSwitch::indicatorChosenInAnotherLanguage_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown"); // the menu entry as the user reads it
    QTest::addColumn<QString>("id");
    QTest::newRow("Turkish, On Balance Volume") << "Turkish"
                                                << "Denge Hacmi"
                                                << "OnBalanceVolume";
    QTest::newRow("Turkish, Force Index") << "Turkish"
                                          << "Kuvvet Endeksi"
                                          << "ForceIndex";
    QTest::newRow("Turkish, Adx") << "Turkish"
                                  << "ADX (Ortalama Yön Endeksi)"
                                  << "Adx";
    QTest::newRow("Arabic, RSI") << "Arabic"
                                 << "مؤشر القوة النسبية (RSI)"
                                 << "RSI";
    QTest::newRow("Arabic, Alligator") << "Arabic"
                                       << "التمساح"
                                       << "Alligator";
}

// The entry a user picks by its translated text shows the indicator it
// names, and the choice is saved under the same keys as in English.
void TestLanguageSwitch::indicatorChosenInAnotherLanguage()
{
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QFETCH(QString, id);
    // Removes the chart's saved indicator settings so the indicator starts hidden, as the next
    // check needs.
    QSettings("Orvanta", "Client").remove(QStringLiteral("Indicator/EURUSD"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    SymbolChartWidget* chart = window->createNewChart(QStringLiteral("EURUSD"), 60);
    QVERIFY(chart);
    QVERIFY(QTest::qWaitForWindowExposed(chart));
    QVERIFY(!chart->isIndicatorVisible(id));
    choose(entry);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);

    QString picked;
    {
        Answerer answerer([&](QWidget* widget) {
            auto* menu = qobject_cast<QMenu*>(widget);
            if (menu && menu == chart->contextMenu()) {
                const QList<QAction*> actions = menu->actions();
                // Index 2 is the indicators' submenu. The Right key opens it, and the callback
                // returns so the menu stays up.
                menu->setActiveAction(actions.at(2)); // the indicators' submenu
                QTest::keyClick(menu, Qt::Key_Right);
                return;
            }
            if (menu) {
                for (QAction* action : menu->actions()) {
                    // picked is set only when an entry's text equals the translated name, proving
                    // the entry exists as the user reads it.
                    if (action->text() == shown)
                        picked = action->text();
                }
                return pick(menu, shown);
            }
            widget->close();
        });
        rightClick(chart);
    }
    QCOMPARE(picked, shown);
    QVERIFY(chart->isIndicatorVisible(id));
    const IndicatorSpec* spec = IndicatorTable::find(id);
    QVERIFY(spec);
    // The keys of every indicator (and the two lines of the vigor index's
    // pane), none of them in the language of the menu.
    QStringList indicatorKeys;
    // Gathers every indicator's settings keys. Every key saved under the symbol must be one of
    // these or one of the two vigor index lines.
    for (const IndicatorSpec& other : IndicatorTable::all())
        indicatorKeys << other.settingsKeys;
    const QStringList rviLines{QStringLiteral("RelativeVigorIndex1"), QStringLiteral("RelativeVigorIndex2")};
    QSettings settings("Orvanta", "Client");
    settings.beginGroup(QStringLiteral("Indicator/EURUSD"));
    QStringList on;
    for (const QString& key : settings.childKeys()) {
        QVERIFY2(indicatorKeys.contains(key) || rviLines.contains(key), qPrintable(key));
        // Only indicator keys set to true are gathered, and after sorting they must be exactly the
        // chosen indicator's keys.
        if (indicatorKeys.contains(key) && settings.value(key).toBool())
            on << key;
    }
    QStringList expected = spec->settingsKeys;
    expected.sort();
    on.sort();
    QCOMPARE(on, expected);
    settings.endGroup();
    // Removes the group again so later tests start without this choice.
    settings.remove(QStringLiteral("Indicator/EURUSD"));
}

void TestLanguageSwitch::chartMarksFollowTheSwitch_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("marks"); // the position labels without their prices
    QTest::addColumn<QString>("net");
    QTest::newRow("Turkish") << "Turkish" << QStringList{"Alış", "Alış Limit", "Satış"} << "Net Hacim: 0.05";
    QTest::newRow("Arabic") << "Arabic" << QStringList{"بيع", "شراء", "شراء محدد"} << "صافي الحجم: 0.05";
    QTest::newRow("English") << "English" << QStringList{"Buy", "Buy Limit", "Sell"} << "Net Volume: 0.05";
}

// What the chart draws over its bars, the position labels and the net
// volume, is drawn anew in the language chosen.
void TestLanguageSwitch::chartMarksFollowTheSwitch()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, marks);
    QFETCH(QString, net);
    window.reset();
    session = std::make_unique<TerminalSession>();
    QVERIFY(session->start());
    window = std::move(session->window);
    SymbolChartWidget* chart = window->createNewChart(QStringLiteral("EURUSD"), 60);
    QVERIFY(chart);
    QJsonArray positions;
    // A 0.10 buy and a 0.05 sell at the same price share one label. The net volume shown is 0.10
    // minus 0.05, that is 0.05.
    for (const auto& [ticket, side, lots] : {std::make_tuple(1, "buy", 0.10), std::make_tuple(2, "sell", 0.05)}) {
        TradeReplies::PositionSpec spec;
        spec.ticket = ticket;
        spec.symbol = QStringLiteral("EURUSD");
        spec.type = QLatin1String(side);
        spec.lots = lots;
        spec.price = 1.1;
        positions.append(TradeReplies::position(spec));
    }
    // Only the ticket, symbol and price are set. The rest keeps its defaults.
    TradeReplies::OrderSpec order; // a buy limit
    order.ticket = 3;
    order.symbol = QStringLiteral("EURUSD");
    order.price = 1.05;
    session->peer.push(TradeReplies::pendingOrders(QJsonArray{TradeReplies::pendingOrder(order)}));
    session->peer.push(TradeReplies::openPositions(positions, 1000, 0, 0));
    // Three lines: the two positions and the order.
    QVERIFY(waitUntil([&] { return chart->positionLines().size() == 3; }));
    const auto netVolume = [&] {
        auto* text = qobject_cast<QCPItemText*>(
            window->chartWindowManager()->chartItemsOf(QStringLiteral("EURUSD")).value(QStringLiteral("netVolume")));
        return text ? text->text() : QString();
    };
    QCOMPARE(netVolume(), QStringLiteral("Net Volume: 0.05"));

    choose(QStringLiteral("Arabic")); // a language on the way must not stick
    choose(entry);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // The words before the price, and the count of the marks beside a
    // label ("+1": the two positions share a price and one label).
    QStringList shown;
    // Strips the price and an optional count at the end. For example, "Buy 1.1 +1" becomes "Buy"
    // and "Buy Limit 1.05" becomes "Buy Limit".
    const QRegularExpression priceAndCount(QStringLiteral(" \\S+( \\+\\d+)?$"));
    for (const auto& line : chart->positionLines())
        shown << line.second->text().remove(priceAndCount);
    // Sorting makes the comparison independent of line order. The Arabic row is listed already
    // sorted.
    shown.sort();
    QCOMPARE(shown, marks);
    // The net volume text is retranslated too, with the same figure.
    QCOMPARE(netVolume(), net);
}

QTEST_MAIN(TestLanguageSwitch)
#include "tst_languageswitch.moc"
