/*
 * Builds the generated Client_Terminal form on a fresh FormWindow for every test function and
 * every data row, then checks the object tree it produced: names, classes and owners, layouts, tab
 * pages, docks, tables, the chart area, actions and icons, menus, toolbars, retranslation, by-name
 * slot connection and key shortcuts. init creates the window and the Ui object and cleanup deletes
 * them, so no test sees changes made by another. Each data-driven check is split into a _data slot
 * that adds rows and a body that fetches them. The helpers in the anonymous namespace turn menus,
 * toolbars, layouts and tab widgets into string lists, so one QCOMPARE checks both membership and
 * order.
 */
#include "ui_Client_Terminal.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QtTest>

namespace {

// Object names of a menu's or toolbar's entries in order; "-" for a separator.
QStringList entriesOf(const QWidget* widget)
{
    QStringList names;
    // widget->actions() is in insertion order, so the resulting list reflects the order the form
    // added entries in.
    for (const QAction* action : widget->actions()) {
        // Separators are tested first; an entry that opens a submenu is recorded under the menu's
        // object name rather than the action's, so a menu bar reads as {"menuFile", "menuView",
        // ...}.
        if (action->isSeparator())
            names << QStringLiteral("-");
        else if (action->menu())
            names << action->menu()->objectName();
        else
            names << action->objectName();
    }
    return names;
}

// Lists the widgets of a layout in item order; spacers and nested layouts have no widget and show
// up as "?", so an unexpected item makes the comparison fail instead of being skipped.
QStringList layoutEntries(const QLayout* layout)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        names << (item->widget() ? item->widget()->objectName() : QStringLiteral("?"));
    }
    return names;
}

// Each page becomes "objectName=tabText", e.g. "tab_25=Trade", so one comparison checks page
// order, page identity and label together.
QStringList tabPages(const QTabWidget* tabs)
{
    QStringList pages;
    for (int i = 0; i < tabs->count(); ++i)
        pages << tabs->widget(i)->objectName() + QLatin1Char('=') + tabs->tabText(i);
    return pages;
}

using Margins = QList<int>;

} // namespace

// A window with by-name slots, as the real main window has.
class FormWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Counts calls to the by-name slot; slotsConnectByName expects exactly 1 after one trigger, so
    // 0 means the slot was never connected and 2 means it was connected twice.
    int newOrderTriggered = 0;

private slots:
    // The name matches actionNew_Order's triggered signal in the on_<object>_<signal> pattern,
    // which is how setupUi's by-name connection finds it even though the slot is private.
    void on_actionNew_Order_triggered() { ++newOrderTriggered; }
};

// Each private slot is a test function that QTest runs in declaration order; a slot ending in
// _data supplies the rows for the slot of the same name without that suffix.
class TestMainWindowForm : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init before and cleanup after every test function and every data row.
    void init();
    void cleanup();

    void objectsHaveTheirNamesAndClasses_data();
    void objectsHaveTheirNamesAndClasses();
    void layoutsHoldTheirWidgetsInOrder_data();
    void layoutsHoldTheirWidgetsInOrder();
    void windowPartsAreInstalled();
    void tabPagesAndCurrentPages();
    void docksCannotBeClosedMovedOrFloated_data();
    void docksCannotBeClosedMovedOrFloated();
    void tablesAndViewSettings();
    void chartAreaShowsClosableTabsAtTheBottom();
    void actions_data();
    void actions();
    void onlyThePlacedActionsExist();
    void actionIcons_data();
    void actionIcons();
    void menuBarOrderAndTitles();
    void menuEntries_data();
    void menuEntries();
    void toolbars_data();
    void toolbars();
    void toolbarsLieInOneRowInOrder();
    void accountsTreeHeader();
    void windowNaming_data();
    void windowNaming();
    void retranslateFindsPagesByWidget();
    void slotsConnectByName();
    void placedShortcutsTrigger_data();
    void placedShortcutsTrigger();

private:
    // Owns every widget, layout and action that setupUi creates, as their QObject ancestor.
    FormWindow* m_window = nullptr;
    // Holds pointers into m_window's children; it does not own them, so it is only valid while
    // m_window lives.
    Ui::Client_Terminal* m_ui = nullptr;
};

void TestMainWindowForm::init()
{
    m_window = new FormWindow;
    m_ui = new Ui::Client_Terminal;
    // setupUi creates the whole form as children of m_window and fills m_ui's pointers, so every
    // test body can reach objects either by name or through m_ui.
    m_ui->setupUi(m_window);
}

void TestMainWindowForm::cleanup()
{
    // m_ui is deleted before the window; deleting the Ui struct does not touch the widgets, which
    // go with m_window.
    delete m_ui;
    // Both pointers are reset so no address from one test survives into the next.
    m_ui = nullptr;
    delete m_window;
    m_window = nullptr;
}

// Each row is name, exact class name and the object name of the expected owner; an empty owner
// skips the owner check, used for tab pages whose parent becomes an internal stack widget of the
// tab widget.
void TestMainWindowForm::objectsHaveTheirNamesAndClasses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");

    // Pages and dock contents are reparented into stacks and docks, so their
    // owner is checked through the tab widget and the dock instead.
    const QList<std::array<const char*, 3>> objects{{
        {"centralwidget", "QWidget", "Client_Terminal"},
        {"verticalLayout_2", "QVBoxLayout", "centralwidget"},
        {"graphArea", "QMdiArea", "centralwidget"},
        {"menubar", "QMenuBar", "Client_Terminal"},
        {"menuFile", "QMenu", "menubar"},
        {"menuTools", "QMenu", "menubar"},
        {"menuWindow", "QMenu", "menubar"},
        {"menuView", "QMenu", "menubar"},
        {"menu_Help", "QMenu", "menubar"},
        {"statusbar", "QStatusBar", "Client_Terminal"},
        {"toolboxDockWidget", "QDockWidget", "Client_Terminal"},
        {"dockWidgetContents_36", "QWidget", "toolboxDockWidget"},
        {"gridLayout_3", "QGridLayout", "dockWidgetContents_36"},
        {"tabWidget_3", "QTabWidget", "dockWidgetContents_36"},
        {"tab_25", "QWidget", ""},
        {"horizontalLayout_3", "QHBoxLayout", "tab_25"},
        {"tradeTableWidget", "LiveTableView", "tab_25"},
        {"tab_26", "QWidget", ""},
        {"horizontalLayout_4", "QHBoxLayout", "tab_26"},
        {"positionTableWidget", "QTableView", "tab_26"},
        {"orderTableWidget", "QTableView", "tab_26"},
        {"dealTableWidget", "QTableView", "tab_26"},
        {"tab", "QWidget", ""},
        {"horizontalLayout_5", "QHBoxLayout", "tab"},
        {"netTableWidget", "LiveTableView", "tab"},
        {"marketDockWidget", "QDockWidget", "Client_Terminal"},
        {"dockWidgetContents_37", "QWidget", "marketDockWidget"},
        {"verticalLayout", "QVBoxLayout", "dockWidgetContents_37"},
        {"txt_symbol", "QLineEdit", "dockWidgetContents_37"},
        {"tabWidget", "QTabWidget", "dockWidgetContents_37"},
        {"tab_7", "QWidget", ""},
        {"horizontalLayout_2", "QHBoxLayout", "tab_7"},
        {"symbolTableWidget", "LiveTableView", "tab_7"},
        {"tab_8", "QWidget", ""},
        {"verticalLayout_3", "QVBoxLayout", "tab_8"},
        {"accountTreeWidget", "QTreeWidget", "tab_8"},
        {"cursorsToolBar", "QToolBar", "Client_Terminal"},
        {"timeframeToolBar", "QToolBar", "Client_Terminal"},
        {"tradeToolBar", "QToolBar", "Client_Terminal"},
        {"connectionToolBar", "QToolBar", "Client_Terminal"},
        {"chartStyleToolBar", "QToolBar", "Client_Terminal"},
    }};
    // The row tag is the object name, so a failure report names the object directly.
    for (const auto& object : objects)
        QTest::newRow(object[0]) << object[0] << object[1] << object[2];
}

void TestMainWindowForm::objectsHaveTheirNamesAndClasses()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);

    // findChildren searches recursively; requiring exactly one match makes a duplicated object
    // name fail here.
    const QList<QObject*> found = m_window->findChildren<QObject*>(name);
    QCOMPARE(found.size(), 1);
    QObject* object = found.first();
    // className() is exact, so a LiveTableView row passes only if that subclass reports its own
    // meta-object name, not QTableView's.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    // A layout's owner is taken from parentWidget(), the widget it manages, while every other
    // object is checked against its direct QObject parent.
    if (auto* layout = qobject_cast<QLayout*>(object))
        QCOMPARE(layout->parentWidget()->objectName(), parentName);
    else if (!parentName.isEmpty())
        QCOMPARE(object->parent()->objectName(), parentName);
}

// A spacing of -1 skips the spacing check and an empty margin list skips the margin check, so rows
// assert only what the form sets.
void TestMainWindowForm::layoutsHoldTheirWidgetsInOrder_data()
{
    QTest::addColumn<QString>("layoutName");
    QTest::addColumn<QStringList>("widgets");
    QTest::addColumn<int>("spacing"); // -1: Qt's default, not set by the form
    QTest::addColumn<Margins>("margins");

    QTest::newRow("centre") << "verticalLayout_2" << QStringList{"graphArea"} << -1 << Margins{0, 0, 0, 0};
    QTest::newRow("toolbox") << "gridLayout_3" << QStringList{"tabWidget_3"} << 0 << Margins{0, 0, 0, 0};
    QTest::newRow("trade") << "horizontalLayout_3" << QStringList{"tradeTableWidget"} << 0 << Margins{0, 0, 0, 0};
    QTest::newRow("history") << "horizontalLayout_4"
                             << QStringList{"positionTableWidget", "orderTableWidget", "dealTableWidget"} << 0
                             << Margins{0, 0, 0, 0};
    QTest::newRow("net trade") << "horizontalLayout_5" << QStringList{"netTableWidget"} << 0 << Margins{0, 0, 0, 0};
    // The market panel is the only layout with 1-pixel margins; it must hold txt_symbol above
    // tabWidget in that order.
    QTest::newRow("markets") << "verticalLayout" << QStringList{"txt_symbol", "tabWidget"} << -1 << Margins{1, 1, 1, 1};
    QTest::newRow("symbols") << "horizontalLayout_2" << QStringList{"symbolTableWidget"} << 0 << Margins{0, 0, 0, 0};
    QTest::newRow("accounts") << "verticalLayout_3" << QStringList{"accountTreeWidget"} << -1 << Margins{};
}

void TestMainWindowForm::layoutsHoldTheirWidgetsInOrder()
{
    QFETCH(QString, layoutName);
    QFETCH(QStringList, widgets);
    QFETCH(int, spacing);
    QFETCH(Margins, margins);

    // Layouts are looked up recursively by name since they sit below the central widget, dock
    // contents or tab pages.
    auto* layout = m_window->findChild<QLayout*>(layoutName);
    QVERIFY(layout);
    QCOMPARE(layoutEntries(layout), widgets);
    // For the "centre" row spacing is -1, so only the widget list and the zero margins are
    // compared.
    if (spacing >= 0)
        QCOMPARE(layout->spacing(), spacing);
    const QMargins actual = layout->contentsMargins();
    if (!margins.isEmpty()) // empty: left to the style
        QCOMPARE(actual, QMargins(margins[0], margins[1], margins[2], margins[3]));
    // Only the grid layout places items by cell; its single item must start at row 0, column 0 and
    // span one row and one column.
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 1}));
    }
}

// Checks the window's stored size and title without showing it, and that setupUi installed the
// central widget, menu bar, status bar and both dock contents in their window slots.
void TestMainWindowForm::windowPartsAreInstalled()
{
    QCOMPARE(m_window->size(), QSize(1248, 818));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Client_Terminal"));
    QCOMPARE(m_window->centralWidget(), m_ui->centralwidget);
    QCOMPARE(m_window->menuBar(), m_ui->menubar);
    QCOMPARE(m_window->statusBar(), m_ui->statusbar);
    // The menu bar geometry is checked as stored before the window is ever shown.
    QCOMPARE(m_ui->menubar->geometry(), QRect(0, 0, 1248, 21));
    QCOMPARE(m_ui->toolboxDockWidget->widget(), m_ui->dockWidgetContents_36);
    QCOMPARE(m_ui->marketDockWidget->widget(), m_ui->dockWidgetContents_37);
}

void TestMainWindowForm::tabPagesAndCurrentPages()
{
    // Pages, their order and labels of both tab widgets in one comparison each.
    QCOMPARE(tabPages(m_ui->tabWidget_3), (QStringList{"tab_25=Trade", "tab_26=History", "tab=Net Trade"}));
    QCOMPARE(tabPages(m_ui->tabWidget), (QStringList{"tab_7=Symbols", "tab_8=Accounts"}));
    // The toolbox opens on History, the second page, while the market panel opens on its first
    // page.
    QCOMPARE(m_ui->tabWidget_3->currentWidget(), m_ui->tab_26);
    QCOMPARE(m_ui->tabWidget->currentWidget(), m_ui->tab_7);
    for (QTabWidget* tabs : {m_ui->tabWidget_3, m_ui->tabWidget}) {
        QCOMPARE(tabs->tabPosition(), QTabWidget::North);
        QVERIFY(!tabs->tabsClosable());
    }
}

// One row per dock: expected dock area, minimum size and title.
void TestMainWindowForm::docksCannotBeClosedMovedOrFloated_data()
{
    QTest::addColumn<QString>("dockName");
    QTest::addColumn<Qt::DockWidgetArea>("area");
    QTest::addColumn<QSize>("minimumSize");
    QTest::addColumn<QString>("title");

    QTest::newRow("toolbox") << "toolboxDockWidget" << Qt::BottomDockWidgetArea << QSize(1090, 139) << "Toolbox";
    QTest::newRow("markets") << "marketDockWidget" << Qt::RightDockWidgetArea << QSize(193, 291) << "Markets";
}

void TestMainWindowForm::docksCannotBeClosedMovedOrFloated()
{
    QFETCH(QString, dockName);
    QFETCH(Qt::DockWidgetArea, area);
    QFETCH(QSize, minimumSize);
    QFETCH(QString, title);

    auto* dock = m_window->findChild<QDockWidget*>(dockName);
    QVERIFY(dock);
    QCOMPARE(m_window->dockWidgetArea(dock), area);
    // NoDockWidgetFeatures leaves neither a close button nor moving nor floating, which is why
    // isFloating must also be false.
    QCOMPARE(dock->features(), QDockWidget::NoDockWidgetFeatures);
    QVERIFY(!dock->isFloating());
    QCOMPARE(dock->minimumSize(), minimumSize);
    QCOMPARE(dock->windowTitle(), title);
    // Still hidden and shown through its toggle entry.
    QCOMPARE(dock->toggleViewAction()->text(), title);
    // The toggle entry must be checkable so it can show the dock's visibility state.
    QVERIFY(dock->toggleViewAction()->isCheckable());
}

void TestMainWindowForm::tablesAndViewSettings()
{
    // The list includes the toolbox dock itself as well as every table inside it and the symbol
    // table.
    const QList<QWidget*> smallFont{m_ui->toolboxDockWidget, m_ui->tradeTableWidget, m_ui->positionTableWidget,
                                    m_ui->orderTableWidget,  m_ui->dealTableWidget,  m_ui->netTableWidget,
                                    m_ui->symbolTableWidget};
    for (QWidget* widget : smallFont) {
        QCOMPARE(widget->font().pointSize(), 8);
        // WA_SetFont separates an explicitly set font from an inherited one: a table that merely
        // inherits 8pt from the toolbox dock would pass the size check but fail here.
        QVERIFY2(widget->testAttribute(Qt::WA_SetFont), qPrintable(widget->objectName()));
    }
    // The market dock must not set its own font.
    QVERIFY(!m_ui->marketDockWidget->testAttribute(Qt::WA_SetFont));

    // findChildren<QTableView*> also returns LiveTableView instances; a table with no model counts
    // as 0 rows and 0 columns, so the form must attach no data.
    for (QTableView* table : m_window->findChildren<QTableView*>()) {
        const QAbstractItemModel* model = table->model();
        QCOMPARE(model ? model->rowCount() : 0, 0);
        QCOMPARE(model ? model->columnCount() : 0, 0);
    }
    QCOMPARE(m_ui->netTableWidget->verticalHeader()->defaultSectionSize(), 21);
    QCOMPARE(m_ui->symbolTableWidget->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(m_ui->symbolTableWidget->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(m_ui->symbolTableWidget->selectionBehavior(), QAbstractItemView::SelectRows);
    // The trade table keeps some edit trigger, unlike the read-only symbol table above.
    QVERIFY(m_ui->tradeTableWidget->editTriggers() != QAbstractItemView::NoEditTriggers);

    const QSizePolicy policy = m_ui->marketDockWidget->sizePolicy();
    QCOMPARE(policy.horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(policy.verticalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(policy.horizontalStretch(), 0);
    QCOMPARE(policy.verticalStretch(), 0);
    QCOMPARE(m_ui->timeframeToolBar->allowedAreas(), Qt::AllToolBarAreas);
    QVERIFY(m_ui->txt_symbol->placeholderText().isEmpty());
}

// Checks the chart area's stacking activation and bottom, closable tabs.
void TestMainWindowForm::chartAreaShowsClosableTabsAtTheBottom()
{
    QCOMPARE(m_ui->graphArea->activationOrder(), QMdiArea::StackingOrder);
    QCOMPARE(m_ui->graphArea->viewMode(), QMdiArea::TabbedView);
    QVERIFY(m_ui->graphArea->tabsClosable());
    QCOMPARE(m_ui->graphArea->tabPosition(), QTabWidget::South);

    // A chart window shows up as a closable tab along the bottom edge.
    m_ui->graphArea->addSubWindow(new QWidget)->show();
    // The tab bar is an internal child of the area, so it is found by type rather than through an
    // accessor.
    auto* bar = m_ui->graphArea->findChild<QTabBar*>();
    QVERIFY(bar);
    QCOMPARE(bar->count(), 1);
    // RoundedSouth is the tab shape produced by the South tab position.
    QCOMPARE(bar->shape(), QTabBar::RoundedSouth);
    QVERIFY(bar->tabsClosable());
}

namespace {
// Bit flags that combine per row, e.g. Checkable | Checked = 3 for actionCursor; 0 means not
// checkable, enabled, visible and with an icon.
enum ActionFlag { Checkable = 1, Checked = 2, Disabled = 4, Hidden = 8, NoIcon = 16 };
}

void TestMainWindowForm::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip"); // empty: the text serves as tooltip
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<int>("flags");

    // Adds one row whose tag and name column are the same action name.
    auto row = [](const char* name, const char* text, const char* toolTip, const char* shortcut, int flags) {
        QTest::newRow(name) << name << text << toolTip << shortcut << flags;
    };
    row("actionLogin_to_Trade_Account", "Connect to Trade server", "Connect to Trade server", "", 0);
    row("actionExit", "Exit", "", "", 0);
    row("actionVertical_Line", "Vertical Line", "", "", Checkable);
    row("actionFibonacciRetracement", "Fibonacci Retracement", "", "", Checkable);
    row("actionHorizontal_Line", "Horizontal Line", "", "", Checkable);
    row("actionTrendline", "Trendline", "", "", Checkable);
    row("actionBar_Chart", "Bar Chart", "", "Alt+1", 0);
    row("actionCandlesticks", "Candlesticks", "", "Alt+2", 0);
    row("actionNew_Order", "New Order", "Place New Order", "F9", 0);
    row("actionTile_Windows", "Tile Windows", "", "", 0);
    row("actionCascade", "Cascade", "", "", 0);
    row("actionAbout", "About", "", "", NoIcon);
    row("actionCursor", "Cursor", "Cursor", "", Checkable | Checked);
    row("actionCrosshair", "Crosshair", "Crosshair", "", Checkable);
    row("actionM1", "M1", "1 Minute chart", "", Checkable | NoIcon);
    row("actionM5", "M5", "5 Minutes", "", Checkable | NoIcon);
    row("actionM15", "M15", "15 minutes chart", "", Checkable | NoIcon);
    row("actionM30", "M30", "30 Minutes", "", Checkable | NoIcon);
    row("actionH1", "H1", "1 Hour", "", Checkable | NoIcon);
    row("actionH4", "H4", "4 Hours", "", Checkable | NoIcon);
    row("actionD1", "D1", "Daily", "", Checkable | NoIcon);
    row("actionW1", "W1", "Weekly", "", Checkable | NoIcon);
    row("actionMN", "MN", "Monthly", "", Checkable | NoIcon);
    row("actionZoomIn", "ZOOMIN", "Zoom In", "", 0);
    row("actionZoomOut", "ZOOMOUT", "Zoom Out", "", 0);
    row("actionConnect", "Connect", "", "", 0);
    row("actionDisconnect", "Disconnect", "", "", 0);
    row("actionOpenDemo", "Open Demo", "", "", 0);
    row("actionChangePassword", "Change Password", "", "", Disabled);
    row("actionChartView", "Charts", "", "", Disabled | Hidden);
    row("actionCopyTrading", "Copy Trading", "", "", Disabled | Hidden);
}

void TestMainWindowForm::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, shortcut);
    QFETCH(int, flags);

    // Direct children only: actions must belong to the window itself, so an action of the same
    // name owned by a menu or toolbar would not count.
    auto* action = m_window->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    // The icon text must equal the text, so no row sets a separate icon text.
    QCOMPARE(action->iconText(), text);
    // An empty tooltip column expects the text, e.g. actionExit must report "Exit".
    QCOMPARE(action->toolTip(), toolTip.isEmpty() ? text : toolTip);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    QCOMPARE(action->isCheckable(), bool(flags & Checkable));
    QCOMPARE(action->isChecked(), bool(flags & Checked));
    QCOMPARE(action->isEnabled(), !(flags & Disabled));
    QCOMPARE(action->isVisible(), !(flags & Hidden));
    // Only rows with NoIcon, such as actionAbout and the timeframe actions, expect a null icon.
    QCOMPARE(action->icon().isNull(), bool(flags & NoIcon));
    // actionZoomOut is the single action expected to carry ApplicationSpecificRole; every other
    // action keeps TextHeuristicRole.
    const QAction::MenuRole role =
        name == QLatin1String("actionZoomOut") ? QAction::ApplicationSpecificRole : QAction::TextHeuristicRole;
    QCOMPARE(action->menuRole(), role);
}

// Counts the window's direct child actions whose names start with "action" and checks the creation
// order by its first and last name.
void TestMainWindowForm::onlyThePlacedActionsExist()
{
    QStringList named;
    for (QAction* action : m_window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (action->objectName().startsWith(QLatin1String("action")))
            named << action->objectName();
    }
    // 31 is the number of rows in actions_data, so an extra or dropped action fails here.
    QCOMPARE(named.size(), 31);
    QCOMPARE(named.first(), QStringLiteral("actionLogin_to_Trade_Account"));
    QCOMPARE(named.last(), QStringLiteral("actionCopyTrading"));
}

// Rows cover the 21 actions that have an icon; actionAbout and the nine timeframe actions are
// absent because they have none.
void TestMainWindowForm::actionIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    const QList<std::array<const char*, 2>> icons{{
        {"actionLogin_to_Trade_Account", ":/icon/connected-green.png"},
        {"actionExit", ":/icon/logout.png"},
        {"actionVertical_Line", ":/icon/vline.png"},
        {"actionFibonacciRetracement", ":/icon/fr.png"},
        {"actionHorizontal_Line", ":/icon/hline.png"},
        {"actionTrendline", ":/icon/trend line.png"},
        {"actionBar_Chart", ":/icon/ohlc.png"},
        {"actionCandlesticks", ":/icon/candlestick.png"},
        {"actionNew_Order", ":/icon/new-order.png"},
        {"actionTile_Windows", ":/icon/wnd_cascade.png"},
        {"actionCascade", ":/icon/wnd_title.png"},
        {"actionCursor", ":/icon/cursor.png"},
        {"actionCrosshair", ":/icon/crosshair.png"},
        {"actionZoomIn", ":/icon/zoom-in.png"},
        {"actionZoomOut", ":/icon/zoom-out.png"},
        {"actionConnect", ":/icon/connect.png"},
        {"actionDisconnect", ":/icon/disconnect.png"},
        {"actionOpenDemo", ":/icon/opendemo.png"},
        {"actionChangePassword", ":/icon/change_password.png"},
        {"actionChartView", ":/icon/chart.png"},
        {"actionCopyTrading", ":/icon/copy_trade.png"},
    }};
    for (const auto& icon : icons)
        QTest::newRow(icon[0]) << icon[0] << icon[1];
}

void TestMainWindowForm::actionIcons()
{
    QFETCH(QString, name);
    QFETCH(QString, path);

    // The resource path is checked first so a build without the icon resources skips rather than
    // fails.
    if (!QFile::exists(path))
        QSKIP("icon resources are not linked into this build");
    auto* action = m_window->findChild<QAction*>(name);
    QVERIFY(action);
    // Icons are compared as rendered 16x16 images; the null check comes first so two missing icons
    // cannot compare equal.
    const QImage shown = action->icon().pixmap(QSize(16, 16)).toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, QIcon(path).pixmap(QSize(16, 16)).toImage());
}

void TestMainWindowForm::menuBarOrderAndTitles()
{
    // Order on the bar: File, View, Tools, Window, Help.
    QCOMPARE(entriesOf(m_ui->menubar), (QStringList{"menuFile", "menuView", "menuTools", "menuWindow", "menu_Help"}));
    QStringList titles;
    for (QAction* action : m_ui->menubar->actions())
        titles << action->text();
    // Titles include the '&' that marks each menu's mnemonic letter.
    QCOMPARE(titles, (QStringList{"&File", "&View", "&Tools", "&Window", "&Help"}));
    // Created in this order, whatever their order on the bar.
    QStringList created;
    // Direct children of the menu bar come back in creation order, which differs from the bar
    // order by placing View fourth.
    for (QMenu* menu : m_ui->menubar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        created << menu->objectName();
    QCOMPARE(created, (QStringList{"menuFile", "menuTools", "menuWindow", "menuView", "menu_Help"}));
}

void TestMainWindowForm::menuEntries_data()
{
    QTest::addColumn<QString>("menuName");
    QTest::addColumn<QStringList>("entries");

    // File starts with a separator before its two actions, and View has no entries at all.
    QTest::newRow("File") << "menuFile" << QStringList{"-", "actionLogin_to_Trade_Account", "actionExit"};
    QTest::newRow("View") << "menuView" << QStringList{};
    QTest::newRow("Tools") << "menuTools" << QStringList{"actionNew_Order", "-"};
    QTest::newRow("Window") << "menuWindow" << QStringList{"actionTile_Windows", "actionCascade"};
    QTest::newRow("Help") << "menu_Help" << QStringList{"actionAbout"};
}

void TestMainWindowForm::menuEntries()
{
    QFETCH(QString, menuName);
    QFETCH(QStringList, entries);

    auto* menu = m_window->findChild<QMenu*>(menuName);
    QVERIFY(menu);
    QCOMPARE(entriesOf(menu), entries);
    // Collapsible separators let a menu hide a leading or trailing separator, such as those in
    // File and Tools.
    QVERIFY(menu->separatorsCollapsible());
}

void TestMainWindowForm::toolbars_data()
{
    QTest::addColumn<QString>("toolbarName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");

    // The titles are not unique: three toolbars share "toolBar", so lookups go by object name.
    QTest::newRow("cursors") << "cursorsToolBar"
                             << "toolBar" << QStringList{"actionCursor",
                                                         "actionCrosshair",
                                                         "-",
                                                         "actionVertical_Line",
                                                         "actionHorizontal_Line",
                                                         "actionTrendline",
                                                         "actionFibonacciRetracement"};
    QTest::newRow("timeframes") << "timeframeToolBar"
                                << "toolBar_2"
                                << QStringList{"actionM1", "actionM5", "actionM15", "actionM30", "actionH1",
                                               "actionH4", "actionD1", "actionW1",  "actionMN"};
    QTest::newRow("trade") << "tradeToolBar"
                           << "toolBar_3"
                           << QStringList{"actionNew_Order", "actionZoomIn", "actionZoomOut", "actionTile_Windows",
                                          "actionCascade"};
    QTest::newRow("connection") << "connectionToolBar"
                                << "toolBar"
                                << QStringList{"actionConnect",        "actionDisconnect", "actionOpenDemo",
                                               "actionChangePassword", "actionChartView",  "actionCopyTrading"};
    QTest::newRow("chart style") << "chartStyleToolBar"
                                 << "toolBar" << QStringList{"actionBar_Chart", "actionCandlesticks"};
}

void TestMainWindowForm::toolbars()
{
    QFETCH(QString, toolbarName);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);

    auto* toolbar = m_window->findChild<QToolBar*>(toolbarName);
    QVERIFY(toolbar);
    QCOMPARE(toolbar->windowTitle(), title);
    QCOMPARE(entriesOf(toolbar), entries);
    // Every toolbar lies in the top area and none starts a new row with a break.
    QCOMPARE(m_window->toolBarArea(toolbar), Qt::TopToolBarArea);
    QVERIFY(!m_window->toolBarBreak(toolbar));
}

// Toolbar positions exist only after layout, so the window is shown and exposed first; then each
// toolbar must share the first one's y and lie to the right of the one before.
void TestMainWindowForm::toolbarsLieInOneRowInOrder()
{
    const QList<QToolBar*> order{m_ui->cursorsToolBar, m_ui->timeframeToolBar, m_ui->tradeToolBar,
                                 m_ui->connectionToolBar, m_ui->chartStyleToolBar};
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    for (int i = 1; i < order.size(); ++i) {
        QCOMPARE(order[i]->y(), order[0]->y());
        QVERIFY2(order[i]->x() > order[i - 1]->x(), qPrintable(order[i]->objectName()));
    }
    // The hidden actions take no room on the connection toolbar.
    QVERIFY(!m_ui->connectionToolBar->widgetForAction(m_ui->actionChartView)->isVisible());
    // widgetForAction still returns a widget for a hidden action; the check is that it is not
    // visible.
    QVERIFY(!m_ui->connectionToolBar->widgetForAction(m_ui->actionCopyTrading)->isVisible());
}

void TestMainWindowForm::accountsTreeHeader()
{
    // The header must have exactly two columns labelled Server and Login.
    auto check = [this] {
        QTreeWidget* tree = m_ui->accountTreeWidget;
        QCOMPARE(tree->columnCount(), 2);
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Server"));
        QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Login"));
    };
    check();
    // Calling retranslateUi twice must not add columns or change the header texts.
    m_ui->retranslateUi(m_window);
    m_ui->retranslateUi(m_window);
    check();
}

// An empty name expects the form to name the window "Client_Terminal"; a set name must be kept.
void TestMainWindowForm::windowNaming_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unnamed window") << ""
                                    << "Client_Terminal";
    QTest::newRow("named window keeps its name") << "terminalWindow"
                                                 << "terminalWindow";
}

void TestMainWindowForm::windowNaming()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);

    // A local window is used so its name can be set before setupUi runs, which m_window's init
    // does not allow.
    QMainWindow window;
    window.setObjectName(given);
    Ui::Client_Terminal ui;
    ui.setupUi(&window);
    QCOMPARE(window.objectName(), expected);
}

void TestMainWindowForm::retranslateFindsPagesByWidget()
{
    // The main window appends its own pages, and a page put in front must
    // not shift the form's texts either.
    QTabWidget* tabs = m_ui->tabWidget_3;
    // Two pages go after the form's pages and one in front, so the form's pages move to indices 1
    // to 3.
    tabs->addTab(new QWidget, QStringLiteral("Journal"));
    tabs->addTab(new QWidget, QStringLiteral("Scripts"));
    tabs->insertTab(0, new QWidget, QStringLiteral("Front"));
    // Indices 1 to 3 are now Trade, History and Net Trade; marking them stale proves retranslateUi
    // rewrites them at their new positions.
    for (int i = 1; i <= 3; ++i)
        tabs->setTabText(i, QStringLiteral("stale"));
    m_ui->tabWidget->setTabText(1, QStringLiteral("stale"));
    m_ui->toolboxDockWidget->setWindowTitle(QStringLiteral("stale"));

    // Passes only if retranslateUi locates each page by its widget; with fixed indices "Front"
    // would become "Trade" and Net Trade would stay stale.
    m_ui->retranslateUi(m_window);

    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    QCOMPARE(texts, (QStringList{"Front", "Trade", "History", "Net Trade", "Journal", "Scripts"}));
    QCOMPARE(m_ui->tabWidget->tabText(1), QStringLiteral("Accounts"));
    // The dock title and its toggle action text must both follow the retranslated title.
    QCOMPARE(m_ui->toolboxDockWidget->windowTitle(), QStringLiteral("Toolbox"));
    QCOMPARE(m_ui->toolboxDockWidget->toggleViewAction()->text(), QStringLiteral("Toolbox"));
}

void TestMainWindowForm::slotsConnectByName()
{
    // One trigger must call the by-name slot exactly once.
    m_ui->actionNew_Order->trigger();
    QCOMPARE(m_window->newOrderTriggered, 1);
}

void TestMainWindowForm::placedShortcutsTrigger_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("actionName");

    // Key and modifiers are stored as int and cast back in the test body.
    QTest::newRow("F9") << int(Qt::Key_F9) << int(Qt::NoModifier) << "actionNew_Order";
    QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier) << "actionBar_Chart";
    QTest::newRow("Alt+2") << int(Qt::Key_2) << int(Qt::AltModifier) << "actionCandlesticks";
}

void TestMainWindowForm::placedShortcutsTrigger()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, actionName);

    m_window->show();
    // The window must be active for its shortcuts to be delivered, so the test waits for
    // activation before sending keys.
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    auto* action = m_window->findChild<QAction*>(actionName);
    QVERIFY(action);
    // The spy counts triggered emissions from the key click alone.
    QSignalSpy triggered(action, &QAction::triggered);
    // The key is sent to the window, so the action is found through the shortcut system rather
    // than invoked directly.
    QTest::keyClick(m_window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(triggered.count(), 1);
}

// QTEST_MAIN creates the application and runs every test slot; the moc include is needed because
// both Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestMainWindowForm)
#include "tst_mainwindowform.moc"
