// The view of live tables over any model: the cells a pass of the event
// loop changed are repainted together, once, and nothing else is; what it
// shows equals the whole table painted anew.

#include "CellTextDelegate.h"
#include "ColumnWidener.h"
#include "LiveTableView.h"
#include "PaintRecorder.h"
#include "ShownOnScreen.h"

#include <QStandardItemModel>
#include <QtTest>

class TestLiveTableView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void paintsWithItsOwnCellDelegate();
    void changesOfOnePassRepaintOnceTheirCellsOnly_data();
    void changesOfOnePassRepaintOnceTheirCellsOnly();
    void noticeOfManyCellsRepaintsTheShownOnes();
    void changesOutOfViewRepaintNothing();
    void removedRowsBeforeTheRepaintAreSkipped();
    void resetDropsChangesOfTheOldRows();
    void noticeOfManyCellsWidensEachColumnToItsWidest();

private:
    void settle();
    QRect cellRect(int row, int column) const { return m_view->visualRect(m_model->index(row, column)); }

    QStandardItemModel* m_model = nullptr;
    LiveTableView* m_view = nullptr;
};

void TestLiveTableView::init()
{
    m_model = new QStandardItemModel(40, 4);
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 4; ++column)
            m_model->setItem(row, column, new QStandardItem(QStringLiteral("%1.%2").arg(row).arg(column)));
    }
    m_view = new LiveTableView;
    m_view->setModel(m_model);
    m_view->resize(400, 200);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestLiveTableView::cleanup()
{
    delete m_view;
    delete m_model;
}

// Paints already asked for are done before a recording begins: the view's
// own changed cells, then layouts and updates queued by earlier steps (a
// hidden column lays out and repaints over several passes). Settled when
// three passes in a row paint nothing, however slow the machine.
void TestLiveTableView::settle()
{
    m_view->repaintChanged();
    QDeadlineTimer deadline(30000);
    for (int quiet = 0; quiet < 3 && !deadline.hasExpired();) {
        PaintRecorder pass(m_view->viewport());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        quiet = pass.painted.isEmpty() ? quiet + 1 : 0;
    }
}

void TestLiveTableView::paintsWithItsOwnCellDelegate()
{
    QCOMPARE(m_view->itemDelegate(), static_cast<QAbstractItemDelegate*>(m_view->cellDelegate()));
    QVERIFY(m_view->cellDelegate()->drawsGrid());
    QVERIFY(m_view->cellDelegate()->drawsRows());
}

void TestLiveTableView::changesOfOnePassRepaintOnceTheirCellsOnly_data()
{
    QTest::addColumn<QList<QPoint>>("cells"); // x column, y row
    QTest::newRow("one cell") << QList<QPoint>{{1, 0}};
    QTest::newRow("cells of several rows") << QList<QPoint>{{1, 0}, {2, 0}, {3, 2}, {0, 4}};
    QTest::newRow("one cell changed twice") << QList<QPoint>{{2, 3}, {2, 3}};
}

// One notice of a block of cells (a column's run of rows), partly out of
// view: the cells of it in view are repainted, once, and nothing else.
void TestLiveTableView::noticeOfManyCellsRepaintsTheShownOnes()
{
    settle();
    const int lastShown = m_view->rowAt(m_view->viewport()->height() - 1);
    QVERIFY(lastShown > 3 && lastShown < 30);
    PaintRecorder recorder(m_view->viewport());
    const int repaints = m_view->changedRepaints();
    m_model->blockSignals(true);
    for (int row = 2; row < 35; ++row) {
        for (int column = 1; column <= 2; ++column)
            m_model->item(row, column)->setText(QStringLiteral("block %1").arg(row));
    }
    m_model->blockSignals(false);
    emit m_model->dataChanged(m_model->index(2, 1), m_model->index(34, 2), {Qt::DisplayRole});
    QTRY_COMPARE(m_view->changedRepaints(), repaints + 1);
    QTRY_VERIFY(!recorder.painted.isEmpty());
    QRegion expected;
    for (int row = 2; row <= lastShown; ++row) {
        for (int column = 1; column <= 2; ++column)
            expected += cellRect(row, column) & m_view->viewport()->rect();
    }
    QCOMPARE(recorder.painted, expected);
    QWidget* viewport = m_view->viewport();
    QCOMPARE(shownOnScreen(*viewport), paintedWhole(*viewport));
}

void TestLiveTableView::changesOfOnePassRepaintOnceTheirCellsOnly()
{
    QFETCH(QList<QPoint>, cells);
    settle();
    PaintRecorder recorder(m_view->viewport());
    const int repaints = m_view->changedRepaints();
    int change = 0;
    for (const QPoint& cell : cells)
        m_model->item(cell.y(), cell.x())->setText(QStringLiteral("changed %1").arg(++change));
    QTRY_COMPARE(m_view->changedRepaints(), repaints + 1);
    QTRY_VERIFY(!recorder.painted.isEmpty());
    QRegion expected;
    for (const QPoint& cell : cells)
        expected += cellRect(cell.y(), cell.x()) & m_view->viewport()->rect();
    QCOMPARE(recorder.painted, expected);
    QCOMPARE(m_view->changedRepaints(), repaints + 1);
    QWidget* viewport = m_view->viewport();
    QCOMPARE(shownOnScreen(*viewport), paintedWhole(*viewport));
}

void TestLiveTableView::changesOutOfViewRepaintNothing()
{
    QVERIFY(cellRect(39, 0).top() > m_view->viewport()->height());
    settle();
    PaintRecorder recorder(m_view->viewport());
    const int repaints = m_view->changedRepaints();
    m_model->item(39, 0)->setText(QStringLiteral("far below"));
    m_view->setColumnHidden(3, true);
    settle();
    recorder.painted = QRegion();
    m_model->item(0, 3)->setText(QStringLiteral("hidden column"));
    settle();
    QCOMPARE(m_view->changedRepaints(), repaints);
    QVERIFY(recorder.painted.isEmpty());
    m_view->scrollToBottom();
    QTRY_COMPARE(m_view->model()->index(39, 0).data().toString(), QStringLiteral("far below"));
    QWidget* viewport = m_view->viewport();
    QCOMPARE(shownOnScreen(*viewport), paintedWhole(*viewport));
}

// A change announced, then its row gone before the repaint: nothing is
// looked up past the rows the model has.
void TestLiveTableView::removedRowsBeforeTheRepaintAreSkipped()
{
    m_model->item(38, 1)->setText(QStringLiteral("about to go"));
    m_model->item(0, 1)->setText(QStringLiteral("stays"));
    m_model->removeRows(30, 10);
    m_view->repaintChanged();
    settle();
    QCOMPARE(m_model->rowCount(), 30);
    QWidget* viewport = m_view->viewport();
    QTRY_COMPARE(shownOnScreen(*viewport), paintedWhole(*viewport));
}

// Changes announced, then the rows replaced before their repaint: the reset
// paints the new rows whole, and no cell is repainted for the old rows'
// changes, though rows of the same numbers are in view again.
void TestLiveTableView::resetDropsChangesOfTheOldRows()
{
    settle();
    const int repaints = m_view->changedRepaints();
    m_model->item(1, 1)->setText(QStringLiteral("old row"));
    m_model->item(2, 2)->setText(QStringLiteral("old row"));
    m_model->clear();
    for (int row = 0; row < 10; ++row)
        m_model->appendRow({new QStandardItem(QStringLiteral("new %1").arg(row)),
                            new QStandardItem(QStringLiteral("b")), new QStandardItem(QStringLiteral("c")),
                            new QStandardItem(QStringLiteral("d"))});
    settle();
    QCOMPARE(m_view->changedRepaints(), repaints);

    // A change of the new rows is repainted, alone: the repaint of the
    // old changes would have come before it.
    PaintRecorder recorder(m_view->viewport());
    m_model->item(5, 0)->setText(QStringLiteral("new change"));
    QTRY_COMPARE(m_view->changedRepaints(), repaints + 1);
    QTRY_VERIFY(!recorder.painted.isEmpty());
    QCOMPARE(recorder.painted, QRegion(cellRect(5, 0) & m_view->viewport()->rect()));
    QWidget* viewport = m_view->viewport();
    QCOMPARE(shownOnScreen(*viewport), paintedWhole(*viewport));
}

// The live tables' columns follow what their models announce: a notice of
// many cells widens each column to the widest of its cells in it, wherever
// in the notice that cell lies, and never narrows a column.
void TestLiveTableView::noticeOfManyCellsWidensEachColumnToItsWidest()
{
    new ColumnWidener(m_view);
    // Wide enough for the texts the cells hold.
    for (int column = 0; column < 4; ++column)
        m_view->setColumnWidth(column, 80);
    const QString wide = QStringLiteral("a text far wider than eighty pixels");
    const QString wider = wide + QStringLiteral(", and wider still");
    m_model->blockSignals(true);
    m_model->item(7, 1)->setText(wide);
    m_model->item(12, 1)->setText(wider);
    m_model->item(9, 2)->setText(QStringLiteral("1.5"));
    m_model->blockSignals(false);
    emit m_model->dataChanged(m_model->index(5, 1), m_model->index(30, 2), {Qt::DisplayRole});

    const int margin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    const QFontMetrics metrics(m_view->font());
    QVERIFY2(m_view->columnWidth(1) >= metrics.horizontalAdvance(wider) + 2 * margin,
             qPrintable(QString::number(m_view->columnWidth(1))));
    QCOMPARE(m_view->columnWidth(0), 80);
    QCOMPARE(m_view->columnWidth(2), 80);
    QCOMPARE(m_view->columnWidth(3), 80);

    const int widened = m_view->columnWidth(1);
    m_model->item(12, 1)->setText(QStringLiteral("short"));
    m_model->item(7, 1)->setText(QStringLiteral("short"));
    QCOMPARE(m_view->columnWidth(1), widened);
}

QTEST_MAIN(TestLiveTableView)
#include "tst_livetableview.moc"
