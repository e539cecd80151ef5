#include "FooterItem.h"
#include "JournalWidget.h"
#include "Logger.h"
#include "TestHelpers.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QThread>
#include <QtTest>

namespace {

const QDateTime baseTime(QDate(2024, 3, 9), QTime(15, 4, 5, 7));

QStringList column(const QTableWidget* table, int col)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, col)->text();
    return texts;
}

} // namespace

class TestJournalWidget : public QObject
{
    Q_OBJECT

private slots:
    void startsEmptyWithThreeFixedColumns();
    void rowShowsTimeSourceAndMessage();
    void cellsAreReadOnlyFooterItems();
    void keepsTimeOrder_data();
    void keepsTimeOrder();
    void scrollsToTheNewestRow();
    void floodKeepsTheNewestRowsQuickly();
    void lineFromAnotherThreadArrivesOnTheGuiThread();
    void floodFromAnotherThreadStaysAtTheCap();
    void defaultJournalShowsTheApplicationLog();

private:
    Logger m_logger{QStringLiteral("JournalTestLogs")};
};

void TestJournalWidget::startsEmptyWithThreeFixedColumns()
{
    JournalWidget journal(&m_logger, nullptr);
    QTableWidget* table = journal.table();

    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->columnCount(), 3);
    const QStringList headers{table->horizontalHeaderItem(0)->text(), table->horizontalHeaderItem(1)->text(),
                              table->horizontalHeaderItem(2)->text()};
    QCOMPARE(headers, (QStringList{"Time", "Source", "Message"}));
    QVERIFY(table->verticalHeader()->isHidden());
    QCOMPARE(table->verticalHeader()->defaultSectionSize(), 12);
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

    QTableWidget* table = journal.table();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("2024.03.09 15:04:05.007"));
    QCOMPARE(table->item(0, 0)->data(Qt::UserRole).toDateTime(), baseTime);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Network"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("Connected to server"));
    QCOMPARE(table->rowHeight(0), 12);
    // The time text shows whole at the default width.
    const int needed = static_cast<QAbstractItemView*>(table)->sizeHintForColumn(0);
    QVERIFY2(table->columnWidth(0) >= needed, qPrintable(QStringLiteral("%1 < %2").arg(table->columnWidth(0)).arg(needed)));
}

void TestJournalWidget::cellsAreReadOnlyFooterItems()
{
    JournalWidget journal(&m_logger, nullptr);
    journal.show();
    journal.addItem(baseTime, QStringLiteral("Terminal"), QStringLiteral("Started"));
    QTableWidget* table = journal.table();

    for (int col = 0; col < 3; ++col) {
        QTableWidgetItem* item = table->item(0, col);
        QVERIFY(dynamic_cast<FooterItem*>(item));
        QCOMPARE(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    // A double click on a cell starts no editor.
    const QRect cell = table->visualItemRect(table->item(0, 2));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(!table->viewport()->findChild<QLineEdit*>());
    // A click selects the whole row.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(table->selectedItems().size(), 3);
}

void TestJournalWidget::keepsTimeOrder_data()
{
    // Each line is (milliseconds after the base time, message); the rows
    // must show the messages in `expected` order from the top.
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("in order") << QList<int>{0, 10, 20} << QStringList{"a", "b", "c"};
    QTest::newRow("same millisecond keeps arrival order")
        << QList<int>{5, 5, 5, 5} << QStringList{"a", "b", "c", "d"};
    QTest::newRow("clock set back lands among earlier rows")
        << QList<int>{0, 100, 200, 50} << QStringList{"a", "d", "b", "c"};
    QTest::newRow("clock set back before everything")
        << QList<int>{100, 200, 0} << QStringList{"c", "a", "b"};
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

    for (int i = 0; i < 200; ++i)
        journal.addItem(baseTime.addMSecs(i), QStringLiteral("Terminal"), QStringLiteral("line %1").arg(i));
    // A line with an earlier time still leaves the view at the bottom.
    journal.addItem(baseTime, QStringLiteral("Terminal"), QStringLiteral("late"));
    QCoreApplication::processEvents();

    QTableWidget* table = journal.table();
    QScrollBar* bar = table->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    const QRect lastRow = table->visualItemRect(table->item(table->rowCount() - 1, 0));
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
        if (i % 500 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const qint64 elapsed = timer.elapsed();

    QTableWidget* table = journal.table();
    QCOMPARE(table->rowCount(), JournalWidget::MaxRows);
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("line %1").arg(lines - JournalWidget::MaxRows));
    QCOMPARE(table->item(table->rowCount() - 1, 2)->text(), QStringLiteral("line %1").arg(lines - 1));
    QCOMPARE(table->item(table->rowCount() - 1, 0)->data(Qt::UserRole).toDateTime(),
             baseTime.addMSecs(lines - 1));
    // Re-sorting the whole table per line took minutes; appending takes well
    // under a second. Only a run stuck in such a re-sort (or worse) fails.
    QVERIFY2(elapsed < 120000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

void TestJournalWidget::lineFromAnotherThreadArrivesOnTheGuiThread()
{
    JournalWidget journal(&m_logger, nullptr);
    QThread* insertedOn = nullptr;
    connect(journal.table()->model(), &QAbstractItemModel::rowsInserted, &journal,
            [&insertedOn] { insertedOn = QThread::currentThread(); }, Qt::DirectConnection);

    QThread* worker = QThread::create([this] { m_logger.log(QStringLiteral("Network"), QStringLiteral("from worker")); });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;

    QVERIFY(TestHelpers::waitUntil([&journal] { return journal.table()->rowCount() == 1; }, 10000));
    QCOMPARE(insertedOn, QThread::currentThread());
    QCOMPARE(journal.table()->item(0, 1)->text(), QStringLiteral("Network"));
    QCOMPARE(journal.table()->item(0, 2)->text(), QStringLiteral("from worker"));
}

void TestJournalWidget::floodFromAnotherThreadStaysAtTheCap()
{
    constexpr int lines = JournalWidget::MaxRows + 5000;
    JournalWidget journal(&m_logger, nullptr);
    journal.show();

    QThread* worker = QThread::create([this] {
        for (int i = 0; i < lines; ++i)
            m_logger.log(QStringLiteral("Trade Info"), QStringLiteral("tick %1").arg(i));
    });
    worker->start();
    const QString last = QStringLiteral("tick %1").arg(lines - 1);
    QTableWidget* table = journal.table();
    const bool arrived = TestHelpers::waitUntil(
        [table, &last] { return table->rowCount() > 0 && table->item(table->rowCount() - 1, 2)->text() == last; },
        30000);
    QVERIFY(worker->wait(30000));
    delete worker;

    QVERIFY(arrived);
    QCOMPARE(table->rowCount(), JournalWidget::MaxRows);
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("tick %1").arg(lines - JournalWidget::MaxRows));
}

void TestJournalWidget::defaultJournalShowsTheApplicationLog()
{
    JournalWidget journal;
    Logger::instance()->log(QStringLiteral("Terminal"), QStringLiteral("Started"));

    QVERIFY(TestHelpers::waitUntil([&journal] { return journal.table()->rowCount() == 1; }));
    QCOMPARE(journal.table()->item(0, 1)->text(), QStringLiteral("Terminal"));
    QCOMPARE(journal.table()->item(0, 2)->text(), QStringLiteral("Started"));
}

QTEST_MAIN(TestJournalWidget)
#include "tst_journalwidget.moc"
