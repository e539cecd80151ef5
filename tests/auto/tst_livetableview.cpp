// The view of live tables over any model: the cells a pass of the event
// loop changed are repainted together, once, and nothing else is; what it
// shows equals the whole table painted anew.

#include "CellTextDelegate.h"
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
    void changesOutOfViewRepaintNothing();
    void removedRowsBeforeTheRepaintAreSkipped();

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

QTEST_MAIN(TestLiveTableView)
#include "tst_livetableview.moc"
