// The cell-painting delegate of the tables draws each cell exactly as the
// stock styled delegate does: both paint the same tables (selection, bold
// rows, colours, backgrounds, elided texts, Turkish and Arabic, style
// sheets, right-to-left, rows shorter than the text) and the grabbed images
// must be equal, at the texts' first paint and when drawn again. Also: its
// cache of laid-out texts stays bounded.

#include "CellTextDelegate.h"
#include "HistoryTableModel.h"
#include "JournalWidget.h"
#include "MetaTypes.h"
#include "SummaryItemDelegate.h"
#include "ViewportBackground.h"
#include "TableStyle.h"
#include "TerminalSession.h"
#include "TradeReplies.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>

using TableVariant = std::function<void(QTableWidget*)>;
// This lets a std::function that alters the table be a QTest data column, so each data row carries
// the change it makes.
Q_DECLARE_METATYPE(TableVariant)

namespace {

// Where two images differ: how many pixels, and the box around them.
struct Difference
{
    // The number of pixels that differ, or -1 when the sizes differ, so any value but 0 means the
    // images are not equal.
    int pixels = 0;
    // The union of a one-pixel rectangle for each differing pixel. It stays a null QRect when
    // nothing differs.
    QRect box;
};

// Both images are converted to ARGB32 before the comparison, so grabs in different formats compare
// as 32-bit colour values.
Difference difference(const QImage& a, const QImage& b)
{
    Difference found;
    // Images of different sizes cannot be compared pixel by pixel, so the -1 comes back without a
    // box.
    if (a.size() != b.size()) {
        found.pixels = -1;
        return found;
    }
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            if (l[x] != r[x]) {
                ++found.pixels;
                // For example, differences at (3,4) and (10,6) give the box QRect(3,4,8,3),
                // spanning x 3 to 10 and y 4 to 6.
                found.box |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

// The trade table's profit column as the stock delegate painted it: the
// cell, then the close icon at the right edge of the last column.
class StockSummaryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The stock paint starts from a transparent background brush instead of the one the option
        // carried.
        QStyleOptionViewItem transparent(option);
        transparent.backgroundBrush = QBrush(Qt::transparent);
        QStyledItemDelegate::paint(painter, transparent, index);
        // Only the model's last column gets the close icon. Every other column ends after the
        // plain cell.
        if (index.column() != index.model()->columnCount(index.parent()) - 1)
            return;
        // The icon is static, so it is loaded from the resource once and reused on every paint.
        static const QIcon closeIcon(QStringLiteral(":/icon/Close.ico"));
        // The icon is painted over the cell's whole rectangle, right-aligned and vertically
        // centred, on top of the text already drawn.
        closeIcon.paint(painter, option.rect, Qt::AlignRight | Qt::AlignVCenter, QIcon::Normal, QIcon::Off);
    }
};

// The view painted by its own delegates and by stock ones in their place.
struct Grabs
{
    QImage stock;
    QImage first; // the texts never painted before
    QImage cells; // the same texts again, drawn from the cache
};

// The order of grabs matters. The own delegates are grabbed twice first: the first grab paints
// texts not seen before and the second draws them from the cache. Only then are stock delegates
// swapped in for the third grab, and everything is put back, so the view leaves as it came.
Grabs grabBoth(QTableView* view)
{
    Grabs grabs;
    grabs.first = view->grab().toImage();
    grabs.cells = view->grab().toImage();

    // The view's own delegate is kept so it can be restored after the stock grab.
    QAbstractItemDelegate* own = view->itemDelegate();
    const auto* cells = qobject_cast<CellTextDelegate*>(own);
    // When the delegate draws the grid or alternating rows itself, the stock grab needs the view
    // to draw them instead. So they are switched on for that grab and off again afterwards.
    const bool ownGrid = cells && cells->drawsGrid();
    const bool ownAlternation = cells && cells->drawsRows();
    view->setShowGrid(view->showGrid() || ownGrid);
    view->setAlternatingRowColors(view->alternatingRowColors() || ownAlternation);
    // There is one slot per column, holding null where the column has no delegate of its own.
    QVector<QAbstractItemDelegate*> ownColumns(view->model()->columnCount());
    // Both stock delegates are parented to the view, so they live until the view is destroyed,
    // even after being swapped out.
    auto* stock = new QStyledItemDelegate(view);
    auto* stockSummary = new StockSummaryDelegate(view);
    view->setItemDelegate(stock);
    for (int column = 0; column < ownColumns.size(); ++column) {
        ownColumns[column] = view->itemDelegateForColumn(column);
        // Only columns with a delegate of their own are replaced. A SummaryItemDelegate becomes
        // StockSummaryDelegate, which adds the close icon; any other becomes the plain stock
        // delegate.
        if (ownColumns[column])
            view->setItemDelegateForColumn(column, qobject_cast<SummaryItemDelegate*>(ownColumns[column]) ? stockSummary
                                                                                                          : stock);
    }
    grabs.stock = view->grab().toImage();
    // The grid and alternation switched on for the stock grab are turned off again where the
    // delegate draws them.
    view->setShowGrid(view->showGrid() && !ownGrid);
    view->setAlternatingRowColors(view->alternatingRowColors() && !ownAlternation);

    view->setItemDelegate(own);
    // Columns that had no delegate get null back, which leaves them to the view's delegate.
    for (int column = 0; column < ownColumns.size(); ++column)
        view->setItemDelegateForColumn(column, ownColumns[column]);
    return grabs;
}

// Fails with both images saved when they differ at all.
bool sameImages(const QImage& stock, const QImage& cells, const QString& name)
{
    const Difference found = difference(stock, cells);
    if (found.pixels == 0)
        return true;
    // On a mismatch both images are saved in the temporary folder as celltext-<name>-stock.png and
    // celltext-<name>-cells.png, for inspection.
    const QString base = QDir::temp().filePath(QStringLiteral("celltext-%1").arg(name));
    stock.save(base + QStringLiteral("-stock.png"));
    cells.save(base + QStringLiteral("-cells.png"));
    qWarning("%s: %d pixels differ within (%d,%d %dx%d); images in %s-*.png", qPrintable(name), found.pixels,
             found.box.x(), found.box.y(), found.box.width(), found.box.height(), qPrintable(base));
    return false;
}

// The first paint and the one from the cache both look as the stock delegate's.
bool sameImages(const Grabs& grabs, const QString& name)
{
    // The first paint is checked under the name with "-first" appended. Because of the &&, a
    // failure there skips the cached check and its saved images.
    return sameImages(grabs.stock, grabs.first, name + QStringLiteral("-first"))
           && sameImages(grabs.stock, grabs.cells, name);
}

// The table takes ownership of the new item. The item is returned so the caller can set its
// alignment.
QTableWidgetItem* addCell(QTableWidget* table, int row, int column, const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    table->setItem(row, column, item);
    return item;
}

// A table as the market watch and trade tables are styled, with every kind
// of cell the delegate draws itself and some it leaves to the stock one.
void fillCells(QTableWidget* table)
{
    table->setColumnCount(6);
    table->setRowCount(9);
    table->setHorizontalHeaderLabels({"Symbol", "Bid", "Ask", "Comment", "Time", "Profit"});
    // The application's own styling and whole-row selection are applied, then alternating row
    // colours are forced on.
    styleTableWidget(table);
    table->setAlternatingRowColors(true);
    selectWholeRows(table);
    // The rows cover plain, bold, coloured, Turkish, Arabic, over-long, markup, tab, padded and
    // ellipsis texts, then alignments, and finally a row that is entirely empty.
    const QStringList rows[] = {
        {"EURUSD", "1.08512", "1.08530", "plain", "23:58:59", "12.50"},
        {"GBPUSD", "1.26001", "1.26019", "bold row", "23:59:00", "-3.10"},
        {"USDJPY", "151.123", "151.140", "coloured", "00:00:01", "0.00"},
        {"İSTANBUL", "Şişli ığüçö", "İĞÜŞÇÖ", "Türkçe karakterler", "ışık", "ğ"},
        {"سعر", "سعر البيع", "الربح 12.5", "EUR ربح 12.5 USD", "١٢:٣٠", "-٣٫١"},
        {"A_VERY_LONG_SYMBOL_NAME", "Sell Price Average", "AVeryLongWordThatIsCut", "x", "", "1234567.89"},
        {"<b>rich</b>", "tab\there", "  spaced  ", "…", "a", "b"},
        {"XAUUSD", "2345.67", "2346.01", "right", "centre", "top"},
        {"", "", "", "", "", ""},
    };
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 6; ++column) {
            // Empty strings get no item, so those cells have no data at all: the whole last row
            // and the time cell of row 5.
            if (!rows[row].at(column).isEmpty())
                addCell(table, row, column, rows[row].at(column));
        }
    }
    QFont bold = table->font();
    bold.setWeight(QFont::Bold);
    // Every text in row 1 is non-empty, so item() finds a cell in each column here.
    for (int column = 0; column < 6; ++column)
        table->item(1, column)->setFont(bold);
    table->item(2, 1)->setForeground(QBrush(Qt::blue));
    table->item(2, 2)->setForeground(QBrush(Qt::red));
    // The colour is set as a QColor rather than a QBrush, the other form of foreground data the
    // delegate must read.
    table->item(2, 5)->setData(Qt::ForegroundRole, QColor(Qt::darkGreen));
    table->item(2, 3)->setBackground(QBrush(QColor(255, 240, 200)));
    table->item(3, 4)->setBackground(QBrush(Qt::Dense4Pattern));
    // The text "12.50" is replaced by the double 12.5, so the shown text comes from formatting a
    // number.
    table->item(0, 5)->setData(Qt::DisplayRole, 12.5); // a number, formatted by the delegate
    table->item(7, 3)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->item(7, 4)->setTextAlignment(Qt::AlignCenter);
    table->item(7, 5)->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    table->item(7, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignBottom);
    table->item(6, 0)->setIcon(QIcon(QStringLiteral(":/icon/Close.ico"))); // left to the stock delegate
    table->item(6, 5)->setCheckState(Qt::Checked);                         // the same
    table->setColumnWidth(0, 60);                                          // elides the long symbol
    table->setColumnWidth(1, 70);                                          // wraps or elides "Sell Price Average"
    table->setColumnWidth(2, 64);
    table->setColumnWidth(3, 90);
    table->setColumnWidth(4, 50);
    table->setColumnWidth(5, 40);
    // Columns keep the widths set above, so the last one does not stretch to fill the table.
    table->horizontalHeader()->setStretchLastSection(false);
    table->resize(420, 260);
    // Row 4, the Arabic one, is selected so that selected right-to-left text is painted too.
    table->selectRow(4);
    // The delegate is set last, after every item. The table becomes its parent.
    table->setItemDelegate(new CellTextDelegate(table));
}

} // namespace

class TestCellTextDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cellsLookAsTheStockDelegateDrawsThem_data();
    void cellsLookAsTheStockDelegateDrawsThem();
    void pricesLookTheSame_data();
    void pricesLookTheSame();
    void historyTableLooksTheSame();
    void journalLooksTheSame();
    void cacheStaysBounded();
    void numberTextsNotDrawnAsRunsAreCached_data();
    void numberTextsNotDrawnAsRunsAreCached();
    void windowTablesAreDrawnByIt();
    void busyGuiThreadKeepsTheSessionsQuotes();
};

void TestCellTextDelegate::initTestCase()
{
    // Called once before any test function runs.
    registerMetaTypes();
}

void TestCellTextDelegate::cellsLookAsTheStockDelegateDrawsThem_data()
{
    QTest::addColumn<TableVariant>("variant");
    // True when the delegate itself draws the grid and alternating rows, with ViewportBackground
    // installed.
    QTest::addColumn<bool>("delegateGrid");
    // Each entry pairs a row name with one change made to the filled table.
    const struct
    {
        const char* name;
        TableVariant variant;
    } variants[] = {
        {"styled table", [](QTableWidget*) {}},
        {"no word wrap", [](QTableWidget* t) { t->setWordWrap(false); }},
        {"trade table's sheet",
         [](QTableWidget* t) { t->setStyleSheet(QStringLiteral("background-color: #FFFFFF;")); }},
        {"market watch colours",
         [](QTableWidget* t) {
             t->setStyleSheet(
                 QStringLiteral("QTableWidget { background-color: #203040; alternate-background-color: #304050; }"));
         }},
        {"right to left", [](QTableWidget* t) { t->setLayoutDirection(Qt::RightToLeft); }},
        {"rows shorter than the text",
         [](QTableWidget* t) {
             QFont font = t->font();
             font.setPointSize(11);
             t->setFont(font);
             // A row height of 12 with an 11-point font makes rows shorter than the text, so the
             // text is clipped.
             t->verticalHeader()->setDefaultSectionSize(12);
         }},
        {"tall rows", [](QTableWidget* t) { t->verticalHeader()->setDefaultSectionSize(31); }},
        {"a hidden row", [](QTableWidget* t) { t->setRowHidden(2, true); }},
        {"rows moved", [](QTableWidget* t) { t->verticalHeader()->moveSection(0, 3); }},
        {"scrolled",
         [](QTableWidget* t) {
             // The table is shrunk below its content so both scroll bars appear, then scrolled to
             // their ends.
             t->resize(300, 150);
             t->horizontalScrollBar()->setValue(t->horizontalScrollBar()->maximum());
             t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
         }},
        {"scrolled right to left",
         [](QTableWidget* t) {
             t->setLayoutDirection(Qt::RightToLeft);
             t->resize(300, 150);
             // Half the horizontal maximum leaves a right-to-left table part-way scrolled.
             t->horizontalScrollBar()->setValue(t->horizontalScrollBar()->maximum() / 2);
         }},
        {"elided on the left", [](QTableWidget* t) { t->setTextElideMode(Qt::ElideLeft); }},
        {"elided in the middle", [](QTableWidget* t) { t->setTextElideMode(Qt::ElideMiddle); }},
        {"disabled", [](QTableWidget* t) { t->setEnabled(false); }},
        {"current cell with focus",
         [](QTableWidget* t) {
             t->setCurrentCell(3, 2);
             t->setFocus();
         }},
    };
    // Each of the 15 variants yields two rows, one without and one with the delegate drawing the
    // grid, for 30 rows in all.
    for (const auto& v : variants) {
        QTest::newRow(v.name) << v.variant << false;
        QTest::addRow("%s, grid and row colours drawn by the delegate", v.name) << v.variant << true;
    }
}

void TestCellTextDelegate::cellsLookAsTheStockDelegateDrawsThem()
{
    QFETCH(TableVariant, variant);
    QFETCH(bool, delegateGrid);
    QTableWidget table;
    fillCells(&table);
    // The variant runs after fillCells, so it overrides what fillCells set.
    variant(&table);
    if (delegateGrid) {
        // fillCells installed a CellTextDelegate, so the static_cast holds.
        auto* cells = static_cast<CellTextDelegate*>(table.itemDelegate());
        // grabBoth reads drawsGrid and drawsRows to decide what the view must draw for the stock
        // grab.
        cells->drawGridOf(&table);
        cells->drawRowsOf(&table);
        ViewportBackground::install(&table);
    }
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // Making the table the active window paints the selection and focus as they look in an active
    // window.
    QApplication::setActiveWindow(&table);
    // The data tag, with spaces turned into hyphens, names any saved images.
    QVERIFY(sameImages(grabBoth(&table), QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
}

void TestCellTextDelegate::pricesLookTheSame_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QString>("family"); // the table's when empty
    // Each direction gets two fonts, giving four rows, and three further families are tested left
    // to right at 8 points, for seven rows in all.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const char* way = direction == Qt::LeftToRight ? "left to right" : "right to left";
        QTest::addRow("market watch font, %s", way) << 7 << false << direction << QString();
        QTest::addRow("9 pt bold, %s", way) << 9 << true << direction << QString();
    }
    // Other faces, with their own glyphs, advances and kerning.
    for (const char* family : {"DejaVu Serif", "Nimbus Sans", "DejaVu Sans Mono"})
        QTest::addRow("%s", family) << 8 << false << Qt::LeftToRight << QString::fromLatin1(family);
}

// Price-like texts, first painted and drawn again, in each alignment and in a
// column too narrow for the longer ones (elided).
void TestCellTextDelegate::pricesLookTheSame()
{
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QString, family);
    const QStringList prices = {"1.08512",      "151.123", "0.00001", "-12.50",  "23:59:00",
                                "1 234 567.89", "2345.67", "+0.75",   "1,234.5", "12 500.00"};
    // There is one alignment per column. Columns 0 and 3 are both right-aligned, so they differ
    // only in width.
    const Qt::Alignment alignments[] = {Qt::AlignRight | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter,
                                        Qt::AlignCenter, Qt::AlignRight | Qt::AlignVCenter};
    // The table has one row per price (ten) and four columns, with each row's price repeated in
    // every column.
    QTableWidget table(prices.size(), 4);
    styleTableWidget(&table);
    QFont font = table.font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    if (!family.isEmpty())
        font.setFamily(family);
    table.setFont(font);
    table.setLayoutDirection(direction);
    for (int row = 0; row < prices.size(); ++row) {
        for (int column = 0; column < 4; ++column)
            addCell(&table, row, column, prices.at(row))->setTextAlignment(alignments[column]);
    }
    for (int column = 0; column < 3; ++column)
        table.setColumnWidth(column, 90);
    // Column 3 is 42 pixels against 90 for the others.
    table.setColumnWidth(3, 42);
    table.resize(400, 300);
    // Row 2 is selected so selected prices are compared as well.
    table.selectRow(2);
    table.setItemDelegate(new CellTextDelegate(&table));
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QVERIFY(sameImages(grabBoth(&table), QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
}

// A history table: icons, tinted rows, the bold totals row spanning columns.
void TestCellTextDelegate::historyTableLooksTheSame()
{
    HistoryTableModel model({"symbol", "ticket", "type", "volume", "price", "profit", "comment"});
    QFont bold = QGuiApplication::font();
    bold.setWeight(QFont::Bold);
    model.setTotalsFont(bold);
    // The load brackets four added rows. The text passed to endLoad becomes the model's last row,
    // which the span below spreads across five columns.
    model.beginLoad(4, QTimeZone::utc());
    for (int i = 0; i < 4; ++i) {
        const int row = model.addRow();
        // Values vary with i: row 3 gets a long symbol, odd rows are sell with a negative amount,
        // and row 2 gets a mixed Arabic and Turkish comment.
        model.setText(row, 0, i == 3 ? QStringLiteral("A_LONG_SYMBOL_NAME") : QStringLiteral("EURUSD"));
        model.setNumber(row, 1, 1000 + i);
        model.setWord(row, 2, i % 2 ? QStringLiteral("sell") : QStringLiteral("buy"));
        model.setAmount(row, 3, 0.1 * (i + 1));
        model.setPrice(row, 4, 1.08512 + i, 5);
        model.setAmount(row, 5, i % 2 ? -12.5 : 1234.75);
        model.setText(row, 6, i == 2 ? QStringLiteral("سعر البيع ışık") : QStringLiteral("tp hit"));
        // Only row 0 gets an icon, and only rows 1 and 2 get a tint.
        model.setIcon(row, i == 0 ? HistoryTableModel::Icon::Buy : HistoryTableModel::Icon::None);
        model.setTint(row, i == 1   ? HistoryTableModel::Tint::TakeProfit
                           : i == 2 ? HistoryTableModel::Tint::StopLoss
                                    : HistoryTableModel::Tint::None);
    }
    model.endLoad(QStringLiteral("Profit: 2 444.50  Credit: 0.00  Deposit: 1 000.00"), QStringLiteral("Profit"));
    QTableView view;
    view.setModel(&model);
    view.setAlternatingRowColors(true);
    view.verticalHeader()->hide();
    selectWholeRows(&view);
    styleTableWidget(&view);
    // The totals row spans columns 0 to 4.
    view.setSpan(model.rowCount() - 1, 0, 1, 5);
    view.setColumnWidth(0, 70);
    view.resize(520, 160);
    view.selectRow(1);
    view.setItemDelegate(new CellTextDelegate(&view));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(sameImages(grabBoth(&view), QStringLiteral("history")));
}

// The journal: short rows, a stretched message column, long messages.
void TestCellTextDelegate::journalLooksTheSame()
{
    JournalWidget journal;
    // A fixed time keeps the time column's text the same on every run.
    const QDateTime time(QDate(2026, 12, 14), QTime(23, 58, 59, 123));
    journal.addItem(time, QStringLiteral("Test-Server"), QStringLiteral("login succeeded"));
    journal.addItem(time, QStringLiteral("Sunucu"), QStringLiteral("Bağlantı kesildi: İstanbul şubesi yanıt vermiyor"));
    journal.addItem(time, QStringLiteral("خادم"), QStringLiteral("تم تنفيذ الأمر 12345 بسعر 1.08512"));
    // The message is padded with 200 'x' characters so that it overruns any column width.
    journal.addItem(time, QStringLiteral("script"),
                    QStringLiteral("a long line that does not fit in the message column and is cut with an "
                                   "ellipsis at the right end of the cell, %1")
                        .arg(QString(200, QLatin1Char('x'))));
    // The message contains an embedded line break.
    journal.addItem(time, QStringLiteral("script"), QStringLiteral("two\nlines"));
    journal.resize(480, 120);
    journal.table()->selectRow(1);
    journal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&journal));
    QVERIFY(sameImages(grabBoth(journal.table()), QStringLiteral("journal")));
}

// A stream of distinct texts (a quote storm) keeps at most two generations.
void TestCellTextDelegate::cacheStaysBounded()
{
    QStandardItemModel model(1, 1);
    QTableView view;
    view.setModel(&model);
    // The delegate has no view or parent here. It is painted straight onto an image.
    CellTextDelegate delegate;
    QImage image(200, 30, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = QRect(0, 0, 120, 20);
    option.showDecorationSelected = true;
    option.widget = &view;
    // Each text differs from the last, such as "at 1.00000" then "at 1.00001". The "at " prefix
    // keeps them from being number-like, so they are cached rather than drawn as runs.
    const int count = 3 * CellTextCache::EntryLimit;
    int most = 0;
    for (int i = 0; i < count; ++i) {
        model.setData(model.index(0, 0), QStringLiteral("at %1").arg(1.0 + i * 0.00001, 0, 'f', 5));
        delegate.paint(&painter, option, model.index(0, 0));
        // The peak size is tracked, since the cache can shrink between paints.
        most = qMax(most, delegate.cachedTexts());
    }
    // Going past one limit proves the texts were cached. Staying at or under twice the limit
    // bounds the cache at two generations.
    QVERIFY2(most > CellTextCache::EntryLimit, "the texts were not cached");
    QVERIFY(most <= 2 * CellTextCache::EntryLimit);

    // Prices are drawn as glyph runs, not kept at all.
    CellTextDelegate prices;
    for (int i = 0; i < 100; ++i) {
        // Without the prefix these are bare prices, and the cache stays empty after all 100
        // paints.
        model.setData(model.index(0, 0), QString::number(1.0 + i * 0.00001, 'f', 5));
        prices.paint(&painter, option, model.index(0, 0));
    }
    QCOMPARE(prices.cachedTexts(), 0);

    // Long texts are bounded by their characters, not only by their count.
    CellTextDelegate another;
    // Each text is 5000 'y' characters followed by its index, so every one is distinct.
    const QString longText(5000, QLatin1Char('y'));
    most = 0;
    for (int i = 0; i < 200; ++i) {
        model.setData(model.index(0, 0), longText + QString::number(i));
        another.paint(&painter, option, model.index(0, 0));
        most = qMax(most, another.cachedTexts());
    }
    QVERIFY(most > 1);
    // About 5000 characters each means one generation fits at most CharacterLimit / 5000 + 1 of
    // them, and two generations fit twice that.
    QVERIFY(most <= 2 * (CellTextCache::CharacterLimit / 5000 + 1));
}

void TestCellTextDelegate::numberTextsNotDrawnAsRunsAreCached_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QString>("fontChange");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("cached");
    const Qt::LayoutDirection ltr = Qt::LeftToRight;
    const Qt::LayoutDirection rtl = Qt::RightToLeft;
    // In each row, cached tells whether the single paint must leave exactly one cached text (true)
    // or none (false).
    QTest::newRow("price") << "1.08512" << ltr << "" << 1.0 << 120 << false;
    QTest::newRow("grouped, signed") << "-1 234 567.89" << ltr << "" << 1.0 << 120 << false;
    QTest::newRow("price, right to left") << "1,234.50" << rtl << "" << 1.0 << 120 << false;
    // Right to left, a price with grouping commas is drawn as a run, but a sign, space groups or a
    // trailing separator send the text to the cache.
    QTest::newRow("sign, right to left") << "-12.50" << rtl << "" << 1.0 << 120 << true;
    QTest::newRow("groups, right to left") << "1 234" << rtl << "" << 1.0 << 120 << true;
    QTest::newRow("trailing separator, right to left") << "12." << rtl << "" << 1.0 << 120 << true;
    QTest::newRow("leading space") << " 12" << ltr << "" << 1.0 << 120 << true;
    QTest::newRow("letters") << "EURUSD" << ltr << "" << 1.0 << 120 << true;
    // Arabic-Indic digits are cached even left to right.
    QTest::newRow("Arabic-Indic digits") << "١٢٣" << ltr << "" << 1.0 << 120 << true;
    // A width of 20 forces elision, which sends the text to the cache.
    QTest::newRow("elided") << "1234567.89012" << ltr << "" << 1.0 << 20 << true;
    QTest::newRow("scaled painter") << "1.08512" << ltr << "" << 2.0 << 120 << true;
    QTest::newRow("letter spacing") << "1.08512" << ltr << "spacing" << 1.0 << 120 << true;
    QTest::newRow("underlined") << "1.08512" << ltr << "underline" << 1.0 << 120 << true;
}

// Number-like texts are drawn as glyph runs, not cached; anything a glyph
// run cannot draw as the text layout does goes to the cached static texts
// (whose pixels the table comparisons check).
void TestCellTextDelegate::numberTextsNotDrawnAsRunsAreCached()
{
    QFETCH(QString, text);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QString, fontChange);
    QFETCH(qreal, scale);
    QFETCH(int, width);
    QFETCH(bool, cached);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), text);
    QTableView view;
    view.setModel(&model);
    CellTextDelegate delegate;
    QImage image(300, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // The painter's scale is set before painting, so the delegate sees a transformed painter.
    painter.scale(scale, scale);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = QRect(0, 0, width, 20);
    option.showDecorationSelected = true;
    option.widget = &view;
    option.direction = direction;
    // Every row is right-aligned, so only text, direction, font, scale and width vary.
    option.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    // Letter spacing is 1 absolute pixel; the other change is underlining.
    if (fontChange == "spacing")
        option.font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    else if (fontChange == "underline")
        option.font.setUnderline(true);
    delegate.paint(&painter, option, model.index(0, 0));
    // After one paint the cache holds exactly one text or none.
    QCOMPARE(delegate.cachedTexts(), cached ? 1 : 0);
}

// The main window's tables use the delegate and look as they did with the
// stock one, the close icon of the trade table's profit column included.
void TestCellTextDelegate::windowTablesAreDrawnByIt()
{
    TerminalSession session;
    QVERIFY(session.start(QJsonObject{{"timezone", "+00:00"}}));
    session.peer.push(TradeReplies::symbolList({{"EURUSD", 5}, {"GBPUSD", 5}, {"USDJPY", 3}}));
    QJsonArray positions;
    positions.append(TradeReplies::position({101, "EURUSD", "buy", 0.1, 1.1, 5, 12.34, -1.5, 1.09, 0.0}));
    positions.append(TradeReplies::position({102, "USDJPY", "sell", 0.25, 149.5, 3, -7.0, 0.0, 0.0, 148.25}));
    session.peer.push(TradeReplies::openPositions(positions, 1000, 0, 0));
    QJsonArray orders;
    orders.append(TradeReplies::pendingOrder({201, "EURUSD", 6, 0.5, 1.09, 1.0925, 5}));
    session.peer.push(TradeReplies::pendingOrders(orders));
    session.peer.push(TradeReplies::price({"EURUSD", 1.10012, 1.10030, 5}));
    session.peer.push(TradeReplies::price({"GBPUSD", 1.26001, 1.26019, 5}));
    // This is the third price and the last push, so the wait for bid 1.10002 below means every
    // reply pushed earlier has been shown.
    session.peer.push(TradeReplies::price({"EURUSD", 1.10002, 1.10035, 5})); // bid down, ask up
    session.window->resize(1200, 800);
    session.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session.window.get()));
    QTableView* watch = session.view("symbolTableWidget");
    QTableView* trades = session.view("tradeTableWidget");
    // A window's first showing under the sanitizers on a loaded machine
    // takes seconds: the wait allows for it.
    QVERIFY(TestHelpers::waitUntil(
        [&] {
            const int row = TerminalSession::rowOf(watch, "EURUSD");
            // The wait needs three rows in the trade table and the last EURUSD bid in the watch's
            // column 1.
            return TerminalSession::rowCount(trades) == 3 && row >= 0
                   && TerminalSession::text(watch, row, 1) == "1.10002";
        },
        30000));
    // Rows are selected so the selection is part of each comparison.
    watch->selectRow(1);
    trades->selectRow(0);

    // Each of the seven tables must be found by object name, use CellTextDelegate, and match the
    // stock drawing.
    for (const char* name : {"symbolTableWidget", "tradeTableWidget", "netTableWidget", "positionTableWidget",
                             "orderTableWidget", "dealTableWidget", "journalTable"}) {
        auto* view = session.window->findChild<QTableView*>(QLatin1String(name));
        QVERIFY2(view, name);
        QVERIFY2(qobject_cast<CellTextDelegate*>(view->itemDelegate()), name);
        QVERIFY(sameImages(grabBoth(view), QLatin1String(name)));
    }
    // The trade table's last column has a SummaryItemDelegate, which grabBoth swaps for
    // StockSummaryDelegate during the stock grab.
    QVERIFY(qobject_cast<SummaryItemDelegate*>(trades->itemDelegateForColumn(trades->model()->columnCount() - 1)));
}

// QTEST_MAIN creates a QApplication, which the widgets painted here need.
QTEST_MAIN(TestCellTextDelegate)
// The window's tests keep the GUI thread busy for seconds under load: the
// session (whose test peer reads on that thread) must outlive it, with the
// quotes the peer pushed once, as a real server's stream would refill them.
void TestCellTextDelegate::busyGuiThreadKeepsTheSessionsQuotes()
{
    TerminalSession session;
    QVERIFY(session.start(QJsonObject{{"timezone", "+00:00"}}));
    session.peer.push(TradeReplies::symbolList({{"EURUSD", 5}}));
    session.peer.push(TradeReplies::price({"EURUSD", 1.10002, 1.10035, 5}));
    QTableView* watch = session.view("symbolTableWidget");
    // This builds a predicate for a given bid. It captures the view and the literal's pointer by
    // value, so it outlives this call.
    const auto bidShown = [&](const char* bid) {
        return [watch, bid] {
            const int row = TerminalSession::rowOf(watch, "EURUSD");
            return row >= 0 && TerminalSession::text(watch, row, 1) == QLatin1String(bid);
        };
    };
    // The first quote must be shown before the block begins.
    QVERIFY(TestHelpers::waitUntil(bidShown("1.10002"), 30000));
    // Longer than a ping's idle time and its pong wait together.
    QElapsedTimer held;
    held.start();
    // msleep blocks this test's thread for six seconds, and no events are processed meanwhile.
    while (held.elapsed() < 6000)
        QThread::msleep(50);
    // This price is pushed only after the block ends, so showing it proves the stream still works.
    session.peer.push(TradeReplies::price({"EURUSD", 1.10010, 1.10035, 5}));
    QVERIFY(TestHelpers::waitUntil(bidShown("1.10010"), 30000));
    // A count of one means the same connection carried the later quote, without a second
    // connection being made.
    QCOMPARE(session.peer.connectionCount(), 1);
}

#include "tst_celltextdelegate.moc"
