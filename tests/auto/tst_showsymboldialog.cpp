/*
 * Tests ShowSymbolDialog against a real SymbolDataStorage and an account folder on disk. Every
 * store symbol becomes a checkable row, and the first ticks come from the folder's
 * shown_symbols.json, not from the store's own shown flags. Each tick change gives one store
 * update and one shownSymbolsChanged report. Each test starts with a fresh store, filled from a
 * simulated list reply of four symbols, and an emptied account folder. The helpers read and drive
 * the dialog only through the model of its "symbolList" view. saveOnReport stands in for the main
 * window, so a test can check that the store changed before the report was sent.
 */
#include "AccountPaths.h"
#include "ShowSymbolDialog.h"
#include "SymbolDataStorage.h"
#include "TestHelpers.h"
#include "WorkspaceFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// The expected row order: the dialog lists symbols in the order the list reply gives them.
const QStringList StoreSymbols{"AUDUSD", "EURUSD", "GBPUSD", "USDJPY"};

// Builds a reply in the shape onSymbolListReceived reads: a res_code and an array of per-symbol
// objects. Every symbol gets the same digit and volume values, so only the names differ between
// rows.
QJsonObject listReply(const QStringList& names)
{
    QJsonArray array;
    for (const QString& name : names)
        array.append(QJsonObject{{"symbol", name},
                                 {"digits", 5},
                                 {"c_size", 100000},
                                 {"min_vol", 100},
                                 {"max_vol", 100000},
                                 {"step_vol", 100}});
    return QJsonObject{{"res_code", 8}, {"array", array}};
}

// Looked up by object name. The helpers below reach the rows only through this view's model, the
// same model the view edits when the user presses Space.
QListView* listOf(ShowSymbolDialog& dialog)
{
    return dialog.findChild<QListView*>("symbolList");
}

QAbstractItemModel* rowsOf(ShowSymbolDialog& dialog)
{
    return listOf(dialog)->model();
}

// The display texts of column 0, from top to bottom, which is the order the dialog filled them in.
QStringList itemTexts(ShowSymbolDialog& dialog)
{
    QStringList texts;
    for (int i = 0; i < rowsOf(dialog)->rowCount(); ++i)
        texts << rowsOf(dialog)->index(i, 0).data().toString();
    return texts;
}

// A row with no check state gives an invalid QVariant, and toInt() returns 0, which reads as
// Qt::Unchecked.
Qt::CheckState checkState(ShowSymbolDialog& dialog, int row)
{
    return Qt::CheckState(rowsOf(dialog)->index(row, 0).data(Qt::CheckStateRole).toInt());
}

QStringList checkedTexts(ShowSymbolDialog& dialog)
{
    QStringList texts;
    for (int i = 0; i < rowsOf(dialog)->rowCount(); ++i) {
        if (checkState(dialog, i) == Qt::Checked)
            texts << rowsOf(dialog)->index(i, 0).data().toString();
    }
    return texts;
}

// This is -1 when the name is not listed. checkStateOf then asks for index(-1, 0), an invalid
// index, and gets Qt::Unchecked back.
int rowNamed(ShowSymbolDialog& dialog, const QString& name)
{
    return itemTexts(dialog).indexOf(name);
}

Qt::CheckState checkStateOf(ShowSymbolDialog& dialog, const QString& name)
{
    return checkState(dialog, rowNamed(dialog, name));
}

// What a click on the box does: the model's check state set.
void setChecked(ShowSymbolDialog& dialog, int row, Qt::CheckState state)
{
    // Sets the model directly, as the view's checkbox would, without needing the dialog on screen.
    // The bool result of setData is dropped here.
    rowsOf(dialog)->setData(rowsOf(dialog)->index(row, 0), state, Qt::CheckStateRole);
}

void setChecked(ShowSymbolDialog& dialog, const QString& name, Qt::CheckState state)
{
    setChecked(dialog, rowNamed(dialog, name), state);
}

// The user's way: make the row current and press Space on the list.
void toggle(ShowSymbolDialog& dialog, const QString& name)
{
    // The name must be listed. The key press needs a real row to act on.
    const int row = rowNamed(dialog, name);
    QVERIFY(row >= 0);
    // Space toggles the current index, so the row is made current before the key is sent.
    listOf(dialog)->setCurrentIndex(rowsOf(dialog)->index(row, 0));
    QTest::keyClick(listOf(dialog), Qt::Key_Space);
}

} // namespace

class TestShowSymbolDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formAndTitle();
    void listsEverySymbolInOrder();
    void ticksComeFromTheSavedChoice_data();
    void ticksComeFromTheSavedChoice();
    void toggleUpdatesTheStoreAndReports_data();
    void toggleUpdatesTheStoreAndReports();
    void reportComesAfterTheStoreChanged();
    void noneShownIsKeptAcrossOpenings();
    void withoutStoreNothingIsListed();
    void withoutAccountEverySymbolStartsTicked();
    void emptyStoreListsNothing();

private:
    // The file the dialog reads its starting ticks from, inside this test's account folder.
    QString shownFile() const { return m_folder + "/shown_symbols.json"; }
    // What the main window does on a report: save the store's shown symbols.
    void saveOnReport(ShowSymbolDialog& dialog);

    // Made again in each init, so shown flags hidden by one test never reach the next.
    std::unique_ptr<SymbolDataStorage> m_store;
    QString m_folder;
};

void TestShowSymbolDialog::init()
{
    // Fixed server and login, so every test uses the same folder. The emptiness check matters
    // because QDir with an empty path names the current directory, which removeRecursively would
    // then wipe.
    m_folder = AccountPaths::accountFolder("Demo Server", 5001);
    QVERIFY(!m_folder.isEmpty());
    QDir(m_folder).removeRecursively();
    m_store = std::make_unique<SymbolDataStorage>();
    m_store->onSymbolListReceived(listReply(StoreSymbols));
}

void TestShowSymbolDialog::cleanup()
{
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    m_store.reset();
}

void TestShowSymbolDialog::saveOnReport(ShowSymbolDialog& dialog)
{
    // The lambda reads the store at the moment the signal fires. The file therefore shows whether
    // the store had already changed when the dialog reported.
    connect(&dialog, &ShowSymbolDialog::shownSymbolsChanged, this,
            [this] { WorkspaceFiles(m_folder).writeShownSymbols(m_store->shownSymbols()); });
}

void TestShowSymbolDialog::formAndTitle()
{
    ShowSymbolDialog dialog(m_store.get(), m_folder);
    QCOMPARE(dialog.objectName(), QString("ShowSymbolDialog"));
    QCOMPARE(dialog.windowTitle(), QString("Show/Hide Symbols"));
    // The dialog's starting size, before any resize or layout pass.
    QCOMPARE(dialog.size(), QSize(392, 300));
    auto* label = dialog.findChild<QLabel*>("label");
    QVERIFY(label);
    QCOMPARE(label->text(), QString("Symbols"));
    QVERIFY(listOf(dialog));
    // The list takes the extra height, the caption keeps its own.
    dialog.resize(392, 600);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(listOf(dialog)->height() > 400);
    QVERIFY(label->height() < 100);
}

void TestShowSymbolDialog::listsEverySymbolInOrder()
{
    ShowSymbolDialog dialog(m_store.get(), m_folder);
    QCOMPARE(itemTexts(dialog), StoreSymbols);
    // Every row must carry the checkable flag, or neither Space nor a click could toggle it.
    for (int i = 0; i < rowsOf(dialog)->rowCount(); ++i)
        QVERIFY(rowsOf(dialog)->index(i, 0).flags() & Qt::ItemIsUserCheckable);
}

void TestShowSymbolDialog::ticksComeFromTheSavedChoice_data()
{
    QTest::addColumn<bool>("writeFile");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("hiddenInStore");
    QTest::addColumn<QStringList>("checked");

    // Each row lists: whether a file is written, its bytes, the names hidden in the store
    // beforehand, and the names expected ticked. An unreadable file, a non-array or an empty file
    // falls back to all four ticked. A valid empty array ticks none. Store flags never decide:
    // "store flags ignored" hides two symbols yet all four start ticked.
    QTest::newRow("nothing saved") << false << QByteArray() << QStringList() << StoreSymbols;
    QTest::newRow("store flags ignored") << false << QByteArray() << QStringList{"EURUSD", "USDJPY"} << StoreSymbols;
    QTest::newRow("two saved") << true << QByteArray(R"(["EURUSD", "GBPUSD"])") << QStringList()
                               << QStringList{"EURUSD", "GBPUSD"};
    QTest::newRow("saved wins over store")
        << true << QByteArray(R"(["AUDUSD"])") << QStringList{"AUDUSD"} << QStringList{"AUDUSD"};
    // Names match case-sensitively. "eurusd" matches no row, so only GBPUSD is ticked.
    QTest::newRow("case differs") << true << QByteArray(R"(["eurusd", "GBPUSD"])") << QStringList()
                                  << QStringList{"GBPUSD"};
    QTest::newRow("unknown saved name") << true << QByteArray(R"(["XAUUSD", "USDJPY"])") << QStringList()
                                        << QStringList{"USDJPY"};
    QTest::newRow("saved empty choice") << true << QByteArray("[]") << QStringList() << QStringList();
    QTest::newRow("not JSON") << true << QByteArray("[\"EURUSD\", garbage") << QStringList() << StoreSymbols;
    QTest::newRow("not an array") << true << QByteArray(R"({"EURUSD": true})") << QStringList() << StoreSymbols;
    QTest::newRow("empty file") << true << QByteArray() << QStringList() << StoreSymbols;
}

void TestShowSymbolDialog::ticksComeFromTheSavedChoice()
{
    QFETCH(bool, writeFile);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, hiddenInStore);
    QFETCH(QStringList, checked);

    if (writeFile)
        QVERIFY(TestHelpers::writeFileBytes(shownFile(), content));
    for (const QString& name : hiddenInStore)
        m_store->setSymbolShown(name, false);
    const QStringList shownBefore = m_store->shownSymbols();
    // The spy is made before the dialog is built, so any store signal sent while the rows are
    // filled is counted.
    QSignalSpy storeSpy(m_store.get(), &SymbolDataStorage::symbolListChanged);

    ShowSymbolDialog dialog(m_store.get(), m_folder);
    QCOMPARE(itemTexts(dialog), StoreSymbols);
    QCOMPARE(checkedTexts(dialog), checked);
    // Filling the list changes nothing in the store.
    QCOMPARE(storeSpy.count(), 0);
    QCOMPARE(m_store->shownSymbols(), shownBefore);
}

void TestShowSymbolDialog::toggleUpdatesTheStoreAndReports_data()
{
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("shownAfter");

    // "untick": with no file, all four start ticked, so GBPUSD goes to unshown. "tick a hidden
    // one": file and store both hold only EURUSD, so USDJPY goes from unticked to ticked.
    QTest::newRow("untick") << QByteArray() << "GBPUSD" << false;
    QTest::newRow("tick a hidden one") << QByteArray(R"(["EURUSD"])") << "USDJPY" << true;
}

void TestShowSymbolDialog::toggleUpdatesTheStoreAndReports()
{
    QFETCH(QByteArray, saved);
    QFETCH(QString, symbol);
    QFETCH(bool, shownAfter);

    // The store is set to agree with the file. The toggled symbol's store flag then starts as the
    // opposite of shownAfter.
    if (!saved.isEmpty()) {
        QVERIFY(TestHelpers::writeFileBytes(shownFile(), saved));
        const QStringList selection = QJsonDocument::fromJson(saved).toVariant().toStringList();
        for (const QString& name : StoreSymbols)
            m_store->setSymbolShown(name, selection.contains(name));
    }
    ShowSymbolDialog dialog(m_store.get(), m_folder);
    // Shown and exposed, so the key click reaches a live list view.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The spies are made after construction, so they count only what the toggles cause.
    QSignalSpy reported(&dialog, &ShowSymbolDialog::shownSymbolsChanged);
    QSignalSpy storeList(m_store.get(), &SymbolDataStorage::symbolListChanged);
    QSignalSpy storeOne(m_store.get(), &SymbolDataStorage::symbolShownChanged);

    toggle(dialog, symbol);
    QCOMPARE(checkStateOf(dialog, symbol), shownAfter ? Qt::Checked : Qt::Unchecked);
    QCOMPARE(reported.count(), 1);
    // One toggle must reach all three store views of the same fact: the symbol's own flag,
    // shownSymbols and marketWatchSymbols.
    QCOMPARE(m_store->symbolInfo(symbol).shown, shownAfter);
    QCOMPARE(m_store->shownSymbols().contains(symbol), shownAfter);
    QCOMPARE(m_store->marketWatchSymbols().contains(symbol), shownAfter);
    // One symbol's change is announced as that symbol's, not as the whole list.
    QCOMPARE(storeList.count(), 0);
    QCOMPARE(storeOne.count(), 1);
    // symbolShownChanged carries the symbol's name first and its new shown flag second.
    QCOMPARE(storeOne.at(0).at(0).toString(), symbol);
    QCOMPARE(storeOne.at(0).at(1).toBool(), shownAfter);

    // And back again.
    toggle(dialog, symbol);
    // The second toggle adds exactly one more report and one more per-symbol signal, and still no
    // whole-list signal.
    QCOMPARE(reported.count(), 2);
    QCOMPARE(storeOne.count(), 2);
    QCOMPARE(storeOne.at(1).at(1).toBool(), !shownAfter);
    QCOMPARE(storeList.count(), 0);
    QCOMPARE(m_store->symbolInfo(symbol).shown, !shownAfter);
    QCOMPARE(m_store->marketWatchSymbols().contains(symbol), !shownAfter);
}

void TestShowSymbolDialog::reportComesAfterTheStoreChanged()
{
    // Unticking row 0 (AUDUSD) must leave the other three in the file. The file is written from
    // the store when the report arrives, so this holds only if the store changed before the
    // signal.
    ShowSymbolDialog dialog(m_store.get(), m_folder);
    saveOnReport(dialog);
    setChecked(dialog, 0, Qt::Unchecked);
    QCOMPARE(QJsonDocument::fromJson(TestHelpers::readFileBytes(shownFile())).toVariant().toStringList(),
             (QStringList{"EURUSD", "GBPUSD", "USDJPY"}));
}

// Unticking every symbol is a choice of its own: the next opening shows
// none ticked, not all.
void TestShowSymbolDialog::noneShownIsKeptAcrossOpenings()
{
    {
        // The inner scope destroys the first dialog before the folder is read again.
        ShowSymbolDialog dialog(m_store.get(), m_folder);
        saveOnReport(dialog);
        for (const QString& name : StoreSymbols)
            setChecked(dialog, name, Qt::Unchecked);
    }
    QVERIFY(m_store->shownSymbols().isEmpty());
    QVERIFY(m_store->marketWatchSymbols().isEmpty());
    // The file must hold an empty array. ticksComeFromTheSavedChoice shows that a missing or
    // non-array file would tick every symbol again.
    QCOMPARE(QJsonDocument::fromJson(TestHelpers::readFileBytes(shownFile())).isArray(), true);
    QVERIFY(QJsonDocument::fromJson(TestHelpers::readFileBytes(shownFile())).array().isEmpty());

    ShowSymbolDialog reopened(m_store.get(), m_folder);
    QCOMPARE(itemTexts(reopened), StoreSymbols);
    QCOMPARE(checkedTexts(reopened), QStringList());

    saveOnReport(reopened);
    // Ticking one symbol after none leaves only USDJPY in the store and the file, and a third
    // dialog ticks only it.
    setChecked(reopened, "USDJPY", Qt::Checked);
    QCOMPARE(m_store->shownSymbols(), QStringList{"USDJPY"});
    ShowSymbolDialog third(m_store.get(), m_folder);
    QCOMPARE(checkedTexts(third), QStringList{"USDJPY"});
}

void TestShowSymbolDialog::withoutStoreNothingIsListed()
{
    // With no store there are no rows, but the dialog is still built with its title.
    ShowSymbolDialog dialog(nullptr, m_folder);
    QCOMPARE(rowsOf(dialog)->rowCount(), 0);
    QCOMPARE(dialog.windowTitle(), QString("Show/Hide Symbols"));
    // A box set from outside changes nothing and reports nothing.
    QSignalSpy reported(&dialog, &ShowSymbolDialog::shownSymbolsChanged);
    // On an empty model, index(0, 0) is invalid, so setData refuses it. EURUSD keeps its shown
    // flag in the store.
    QVERIFY(!rowsOf(dialog)->setData(rowsOf(dialog)->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(reported.count(), 0);
    QVERIFY(m_store->symbolInfo("EURUSD").shown);
}

void TestShowSymbolDialog::withoutAccountEverySymbolStartsTicked()
{
    // The file's empty array would tick nothing. Without a folder path the file is not consulted,
    // so all four symbols start ticked.
    QVERIFY(TestHelpers::writeFileBytes(shownFile(), "[]"));
    ShowSymbolDialog withoutFolder(m_store.get(), QString());
    QCOMPARE(checkedTexts(withoutFolder), StoreSymbols);
}

void TestShowSymbolDialog::emptyStoreListsNothing()
{
    SymbolDataStorage empty;
    QVERIFY(TestHelpers::writeFileBytes(shownFile(), R"(["EURUSD"])"));
    // Rows follow the store only: a saved name with no store symbol adds no row.
    ShowSymbolDialog dialog(&empty, m_folder);
    QCOMPARE(rowsOf(dialog)->rowCount(), 0);
}

// QTEST_MAIN makes a QApplication, which the widget tests need.
QTEST_MAIN(TestShowSymbolDialog)
#include "tst_showsymboldialog.moc"
