/*
 * Checks the journal widget's table: its fixed three-column layout, how rows show time, source and
 * message, their order by time, the cap on row count, and retranslation on a language change. Each
 * test builds its own JournalWidget on the shared m_logger. addItem and addEntry put rows in
 * directly and can be checked at once. Lines logged through the Logger from a worker thread reach
 * the table only later, so those tests poll with TestHelpers::waitUntil. Every check reads the
 * table through its model with the small helpers below, never through painted pixels.
 */
#include "JournalModel.h"
#include "JournalWidget.h"
#include "Logger.h"
#include "TestHelpers.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QThread>
#include <QTranslator>
#include <QtTest>

namespace {

// Seven milliseconds make the millisecond field of the shown time read "007", so a format that
// drops or unpads milliseconds fails the exact text check.
const QDateTime baseTime(QDate(2024, 3, 9), QTime(15, 4, 5, 7));

// The helpers go through the view's model, so they see every row, including rows scrolled out of
// sight.
int rowCount(const QTableView* table)
{
    return table->model()->rowCount();
}

// Builds a model index for (row, col) and reads the given role. Display text is the default; the
// time column keeps its QDateTime under Qt::UserRole.
QVariant cellData(const QTableView* table, int row, int col, int role = Qt::DisplayRole)
{
    return table->model()->index(row, col).data(role);
}

QString cellText(const QTableView* table, int row, int col)
{
    return cellData(table, row, col).toString();
}

// Returns one column's texts from the top row down, so tests can compare the order of whole
// columns in one QCOMPARE.
QStringList column(const QTableView* table, int col)
{
    QStringList texts;
    for (int row = 0; row < rowCount(table); ++row)
        texts << cellText(table, row, col);
    return texts;
}

} // namespace

// Each slot is a separate test that makes its own journal. They share only m_logger, so rows from
// one test never carry into the next journal.
class TestJournalWidget : public QObject
{
    Q_OBJECT

private slots:
    void startsEmptyWithThreeFixedColumns();
    void rowShowsTimeSourceAndMessage();
    void sourceShowsWhole_data();
    void sourceShowsWhole();
    void cellsAreReadOnlyAndSelectByRow();
    void messageComesBackWhole_data();
    void messageComesBackWhole();
    void keepsTimeOrder_data();
    void keepsTimeOrder();
    void scrollsToTheNewestRow();
    void floodKeepsTheNewestRowsQuickly();
    void lineFromAnotherThreadArrivesOnTheGuiThread();
    void floodFromAnotherThreadStaysAtTheCap();
    void defaultJournalShowsTheApplicationLog();
    void messagesFollowTheLanguage();
    void rowsShowWholeLinesOfALargerFont();

private:
    // Journals built on this named Logger receive whatever it logs, including lines logged from
    // worker threads in the threaded tests.
    Logger m_logger{QStringLiteral("JournalTestLogs")};
};

void TestJournalWidget::startsEmptyWithThreeFixedColumns()
{
    JournalWidget journal(&m_logger, nullptr);
    QTableView* table = journal.table();

    QCOMPARE(rowCount(table), 0);
    QCOMPARE(table->model()->columnCount(), 3);
    QStringList headers;
    for (int col = 0; col < 3; ++col)
        headers << table->model()->headerData(col, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Time", "Source", "Message"}));
    QVERIFY(table->verticalHeader()->isHidden());
    // Rows are compact but never shorter than one line of the font: a 15-pixel font gives 15, and
    // a 10-pixel font still gives 12.
    QCOMPARE(table->verticalHeader()->defaultSectionSize(), qMax(12, table->fontMetrics().height()));
    // Only the message column stretches to fill the width. The time column stays at a width the
    // user can drag.
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(table->alternatingRowColors());
}

void TestJournalWidget::rowShowsTimeSourceAndMessage()
{
    JournalWidget journal(&m_logger, nullptr);
    journal.addItem(baseTime, QStringLiteral("Network"), QStringLiteral("Connected to server"));

    QTableView* table = journal.table();
    QCOMPARE(rowCount(table), 1);
    // The display text uses the yyyy.MM.dd hh:mm:ss.zzz pattern. The exact QDateTime is kept
    // separately under UserRole, so ordering does not depend on parsing text back.
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("2024.03.09 15:04:05.007"));
    QCOMPARE(cellData(table, 0, 0, Qt::UserRole).toDateTime(), baseTime);
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("Network"));
    QCOMPARE(cellText(table, 0, 2), QStringLiteral("Connected to server"));
    QCOMPARE(table->rowHeight(0), qMax(12, table->fontMetrics().height()));
    // The time text shows whole at the default width.
    const int needed = static_cast<QAbstractItemView*>(table)->sizeHintForColumn(0);
    // The cast reaches the public sizeHintForColumn declared on QAbstractItemView. The call still
    // dispatches to the table's override, which reports the width the column's contents need.
    QVERIFY2(table->columnWidth(0) >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(table->columnWidth(0)).arg(needed)));
}

void TestJournalWidget::sourceShowsWhole_data()
{
    QTest::addColumn<QString>("source");
    // Two sources the program itself logs and one long foreign name, so the column must widen for
    // text it has never seen before.
    QTest::newRow("longest of the program's") << "Sell Order Attempt";
    QTest::newRow("order request") << "Order Request";
    QTest::newRow("one from elsewhere") << "Replication Watchdog Of Another Kind";
}

// The Source column takes its text whole ("Order Request" was cut to
// "Order ..."), before and after a line of that source arrives.
void TestJournalWidget::sourceShowsWhole()
{
    QFETCH(QString, source);
    JournalWidget journal(&m_logger, nullptr);
    QTableView* table = journal.table();
    journal.addItem(baseTime, source, QStringLiteral("a line"));
    const int needed = static_cast<QAbstractItemView*>(table)->sizeHintForColumn(1);
    QVERIFY2(table->columnWidth(1) >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(table->columnWidth(1)).arg(needed)));
    // A second bound that does not depend on the view's size hint: the column is at least as wide
    // as the raw text's advance in the table's font.
    QVERIFY(table->columnWidth(1) >= table->fontMetrics().horizontalAdvance(source));
}

void TestJournalWidget::cellsAreReadOnlyAndSelectByRow()
{
    JournalWidget journal(&m_logger, nullptr);
    journal.show();
    journal.addItem(baseTime, QStringLiteral("Terminal"), QStringLiteral("Started"));
    QTableView* table = journal.table();

    for (int col = 0; col < 3; ++col)
        QCOMPARE(table->model()->flags(table->model()->index(0, col)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // A double click on a cell starts no editor.
    const QRect cell = table->visualRect(table->model()->index(0, 2));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(!table->viewport()->findChild<QLineEdit*>());
    // A click selects the whole row.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // The click lands on the message cell, yet all three indexes of row 0 are selected, one per
    // column.
    QCOMPARE(table->selectionModel()->selectedIndexes().size(), 3);
}

void TestJournalWidget::messageComesBackWhole_data()
{
    QTest::addColumn<QString>("message");

    QTest::newRow("plain") << QStringLiteral("Connected to server");
    QTest::newRow("several lines") << QStringLiteral("line 1 of a batch\nline 2 of a batch\n");
    QTest::newRow("beyond Latin-1") << QString::fromUtf8(
        "\xd0\x9e\xd1\x80\xd0\xb4\xd0\xb5\xd1\x80 \xe2\x82\xac \xf0\x9f\x93\x88");
    // An unpaired UTF-16 surrogate does not survive a round trip through UTF-8, so this row fails
    // any storage form that loses it.
    QTest::newRow("lone surrogate") << (QStringLiteral("before ") + QChar(0xd800) + QStringLiteral(" after"));
    // A null QString must come back equal to it, that is, as empty text.
    QTest::newRow("empty") << QString();
}

// Rows keep their text in a compact form; what is shown is what was logged.
void TestJournalWidget::messageComesBackWhole()
{
    QFETCH(QString, message);
    JournalWidget journal(&m_logger, nullptr);
    journal.addItem(baseTime, QStringLiteral("Script"), message);
    // Values put into a template come back whole too, each in its place.
    journal.addEntry(baseTime, QStringLiteral("Trade Info"),
                     LogText("Trade failed: %1 - %2", {message, QStringLiteral("x")}));
    // The first value is empty, so %1 becomes nothing and the row reads " login failed to "
    // followed by the message. This checks that an empty value does not shift the message into
    // %1's place.
    journal.addEntry(baseTime, QStringLiteral("Trade Info"), LogText("%1 login failed to %2", {QString(), message}));

    // Rows appear in the order added because all three share baseTime. Equal times keep their
    // arrival order, as keepsTimeOrder checks.
    QCOMPARE(cellText(journal.table(), 0, 2), message);
    QCOMPARE(cellText(journal.table(), 1, 2), QStringLiteral("Trade failed: ") + message + QStringLiteral(" - x"));
    QCOMPARE(cellText(journal.table(), 2, 2), QStringLiteral(" login failed to ") + message);
}

void TestJournalWidget::keepsTimeOrder_data()
{
    // Each line is (milliseconds after the base time, message); the rows
    // must show the messages in `expected` order from the top.
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("in order") << QList<int>{0, 10, 20} << QStringList{"a", "b", "c"};
    QTest::newRow("same millisecond keeps arrival order") << QList<int>{5, 5, 5, 5} << QStringList{"a", "b", "c", "d"};
    // Trace: a at 0, b at 100 and c at 200 arrive in order. Then d at 50 arrives and is placed
    // after a (0) and before b (100), giving a, d, b, c.
    QTest::newRow("clock set back lands among earlier rows")
        << QList<int>{0, 100, 200, 50} << QStringList{"a", "d", "b", "c"};
    QTest::newRow("clock set back before everything") << QList<int>{100, 200, 0} << QStringList{"c", "a", "b"};
    // Here d at 100 ties with b. A tie goes after the existing row, so d sits between b (100) and
    // c (200).
    QTest::newRow("set back onto an equal time goes after it")
        << QList<int>{0, 100, 200, 100} << QStringList{"a", "b", "d", "c"};
}

void TestJournalWidget::keepsTimeOrder()
{
    QFETCH(QList<int>, offsets);
    QFETCH(QStringList, expected);

    JournalWidget journal(&m_logger, nullptr);
    for (int i = 0; i < offsets.size(); ++i)
        journal.addItem(baseTime.addMSecs(offsets.at(i)), QStringLiteral("Terminal"), QString(QChar('a' + i)));

    QCOMPARE(column(journal.table(), 2), expected);
}

void TestJournalWidget::scrollsToTheNewestRow()
{
    JournalWidget journal(&m_logger, nullptr);
    journal.resize(400, 120);
    journal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&journal));

    // Two hundred rows in a window 120 pixels tall guarantee the scroll bar has a range, which the
    // check on maximum() confirms.
    for (int i = 0; i < 200; ++i)
        journal.addItem(baseTime.addMSecs(i), QStringLiteral("Terminal"), QStringLiteral("line %1").arg(i));
    // A line with an earlier time still leaves the view at the bottom.
    journal.addItem(baseTime, QStringLiteral("Terminal"), QStringLiteral("late"));
    // Lets the view finish its layout and any queued scrolling before the scroll position is read.
    QCoreApplication::processEvents();

    QTableView* table = journal.table();
    QScrollBar* bar = table->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // The last model row is checked, not the row holding "late". That line sorts among the
    // earliest rows, yet the view must still stay at the bottom.
    const QRect lastRow = table->visualRect(table->model()->index(rowCount(table) - 1, 0));
    QVERIFY(table->viewport()->rect().intersects(lastRow));
}

void TestJournalWidget::floodKeepsTheNewestRowsQuickly()
{
    // Many times the cap, on a shown journal with the event loop turning as
    // it would between queued lines.
    constexpr int lines = 50000;
    JournalWidget journal(&m_logger, nullptr);
    journal.resize(600, 300);
    journal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&journal));

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < lines; ++i) {
        journal.addItem(baseTime.addMSecs(i), QStringLiteral("Network"), QStringLiteral("line %1").arg(i));
        // Runs the event loop at i = 0, 500, 1000 and so on, a hundred times in total, so repaints
        // and layout happen between lines as in real use.
        if (i % 500 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const qint64 elapsed = timer.elapsed();

    QTableView* table = journal.table();
    QCOMPARE(rowCount(table), JournalWidget::MaxRows);
    QCOMPARE(cellText(table, 0, 2), QStringLiteral("line %1").arg(lines - JournalWidget::MaxRows));
    QCOMPARE(cellText(table, rowCount(table) - 1, 2), QStringLiteral("line %1").arg(lines - 1));
    // The bottom row's stored time is the last line's own time, showing that rows dropped from the
    // top did not disturb the data of the rows kept.
    QCOMPARE(cellData(table, rowCount(table) - 1, 0, Qt::UserRole).toDateTime(), baseTime.addMSecs(lines - 1));
    // Re-sorting the whole table per line took minutes; appending takes well
    // under a second. Only a run stuck in such a re-sort (or worse) fails.
    QVERIFY2(elapsed < 120000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

void TestJournalWidget::lineFromAnotherThreadArrivesOnTheGuiThread()
{
    JournalWidget journal(&m_logger, nullptr);
    QThread* insertedOn = nullptr;
    connect(
        journal.table()->model(), &QAbstractItemModel::rowsInserted, &journal,
        [&insertedOn] { insertedOn = QThread::currentThread(); }, Qt::DirectConnection);

    QThread* worker =
        QThread::create([this] { m_logger.log(QStringLiteral("Network"), QStringLiteral("from worker")); });
    worker->start();
    // The worker has finished and is deleted before polling starts, so the row, when it appears,
    // was delivered after the logging thread was gone.
    QVERIFY(worker->wait(10000));
    delete worker;

    QVERIFY(TestHelpers::waitUntil([&journal] { return rowCount(journal.table()) == 1; }, 10000));
    // The insertion ran on the test's own (GUI) thread even though the line was logged on the
    // worker.
    QCOMPARE(insertedOn, QThread::currentThread());
    QCOMPARE(cellText(journal.table(), 0, 1), QStringLiteral("Network"));
    QCOMPARE(cellText(journal.table(), 0, 2), QStringLiteral("from worker"));
}

void TestJournalWidget::floodFromAnotherThreadStaysAtTheCap()
{
    // Five thousand lines beyond the cap, so exactly the 5000 oldest must be dropped.
    constexpr int lines = JournalWidget::MaxRows + 5000;
    JournalWidget journal(&m_logger, nullptr);
    journal.show();

    QThread* worker = QThread::create([this] {
        for (int i = 0; i < lines; ++i)
            m_logger.log(QStringLiteral("Trade Info"), QStringLiteral("tick %1").arg(i));
    });
    worker->start();
    const QString last = QStringLiteral("tick %1").arg(lines - 1);
    QTableView* table = journal.table();
    const bool arrived = TestHelpers::waitUntil(
        [table, &last] { return rowCount(table) > 0 && cellText(table, rowCount(table) - 1, 2) == last; }, 30000);
    // The worker is joined before the arrival result is checked, so even a timeout never leaves it
    // logging into a journal that is about to be destroyed.
    QVERIFY(worker->wait(30000));
    delete worker;

    QVERIFY(arrived);
    QCOMPARE(rowCount(table), JournalWidget::MaxRows);
    // lines - MaxRows is 5000, so the top row must read "tick 5000", the oldest line kept.
    QCOMPARE(cellText(table, 0, 2), QStringLiteral("tick %1").arg(lines - JournalWidget::MaxRows));
}

void TestJournalWidget::defaultJournalShowsTheApplicationLog()
{
    // Built with no arguments, this journal follows the application-wide Logger::instance() rather
    // than m_logger.
    JournalWidget journal;
    Logger::instance()->log(QStringLiteral("Terminal"), QStringLiteral("Started"));

    QVERIFY(TestHelpers::waitUntil([&journal] { return rowCount(journal.table()) == 1; }));
    QCOMPARE(cellText(journal.table(), 0, 1), QStringLiteral("Terminal"));
    QCOMPARE(cellText(journal.table(), 0, 2), QStringLiteral("Started"));
}

// Lines logged (on another thread too) read in the language installed when
// they are shown: a switch retranslates the rows already there, the values
// put in stay as they came, and a script's own text is never translated.
void TestJournalWidget::messagesFollowTheLanguage()
{
    JournalWidget journal(&m_logger, nullptr);
    journal.show();
    QThread* worker = QThread::create([this] {
        m_logger.log(QStringLiteral("Network"), LogText("Connected to %1", {QStringLiteral("Test-Server")}));
        m_logger.log(QStringLiteral("Trade Info"),
                     LogText("Trade failed: Market is closed for %1.", {QStringLiteral("EURUSD")}));
        // A script's text that happens to match a translatable template, placeholder and all, must
        // still be shown literally.
        m_logger.log(QStringLiteral("Script"), QStringLiteral("Connected to %1"));
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    QTableView* table = journal.table();
    QVERIFY(TestHelpers::waitUntil([table] { return rowCount(table) == 3; }));
    const QStringList english = column(table, 2);
    QCOMPARE(english, (QStringList{"Connected to Test-Server", "Trade failed: Market is closed for EURUSD.",
                                   "Connected to %1"}));

    // The spy is connected before the catalogue is installed, so it catches every dataChanged the
    // retranslation emits.
    QSignalSpy changed(table->model(), &QAbstractItemModel::dataChanged);
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral(":/translations/translations-turkish.qm")));
    QCoreApplication::installTranslator(&catalogue);
    // installTranslator posts LanguageChange events. Sending them now delivers them synchronously,
    // so the table is retranslated before the next line runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QVERIFY(!changed.isEmpty());
    // Argument 1 of dataChanged is the bottom-right index. Message column and row 2 mean the last
    // emitted range reaches the third row, so rows already shown were refreshed too.
    QCOMPARE(changed.last().at(1).toModelIndex().column(), int(JournalModel::MessageColumn));
    QCOMPARE(changed.last().at(1).toModelIndex().row(), 2);
    QCOMPARE(column(table, 2),
             (QStringList{QString::fromUtf8("Test-Server sunucusuna bağlanıldı"),
                          QString::fromUtf8("İşlem başarısız: EURUSD için piyasa kapalı."), "Connected to %1"}));
    // The source column is retranslated as well, not only the messages.
    QCOMPARE(cellText(table, 0, 1), QString::fromUtf8("Ağ"));

    QCoreApplication::removeTranslator(&catalogue);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Removing the catalogue and delivering the change again restores the exact English texts,
    // values included.
    QCOMPARE(column(table, 2), english);
}

// Rows stay compact but a line of the font always fits: a fixed 12-pixel row
// cut off the descenders of the desktop's usual font.
void TestJournalWidget::rowsShowWholeLinesOfALargerFont()
{
    JournalWidget journal(&m_logger, nullptr);
    QFont font = journal.font();
    font.setPixelSize(16);
    journal.setFont(font);
    journal.addItem(baseTime, QStringLiteral("Terminal"), QStringLiteral("login typing"));

    QTableView* table = journal.table();
    const int lineHeight = QFontMetrics(font).height();
    // A precondition: the 16-pixel font must be taller than 12 pixels, or a fixed 12-pixel row
    // would pass the checks below.
    QVERIFY(lineHeight > 12);
    QVERIFY2(table->rowHeight(0) >= lineHeight,
             qPrintable(QStringLiteral("%1 < %2").arg(table->rowHeight(0)).arg(lineHeight)));
    // A row added after the font change gets the same full height as one added before it.
    journal.addItem(baseTime.addSecs(1), QStringLiteral("Terminal"), QStringLiteral("glyphs"));
    QVERIFY(table->rowHeight(1) >= lineHeight);
}

QTEST_MAIN(TestJournalWidget)
#include "tst_journalwidget.moc"
