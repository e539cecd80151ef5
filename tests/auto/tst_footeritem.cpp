/*
 * Checks the order FooterItem gives to the cells of a sorted QTableWidget. Texts that read wholly
 * as numbers compare by value, and other pairs compare by text. A cell marked with
 * FooterItem::TotalsRole is never less than another cell, and no other cell is less than it, so a
 * sort leaves the totals row where it stands. Sorts run on real one-column tables, and the totals
 * rule is checked with operator< in both directions.
 */
#include "FooterItem.h"

#include <QTableWidget>
#include <QtTest>

class TestFooterItem : public QObject
{
    Q_OBJECT

private slots:
    void sortsAColumn_data();
    void sortsAColumn();
    void totalsRowComparesFalseBothWays_data();
    void totalsRowComparesFalseBothWays();
    void totalsRowStaysPutInASortedTable();
};

void TestFooterItem::sortsAColumn_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("ascending");

    // As text the order would be "10", "100", "9"; by value it is 9, 10, 100.
    QTest::newRow("numbers by value") << QStringList{"10", "9", "100"} << QStringList{"9", "10", "100"};
    QTest::newRow("negative and fractional")
        << QStringList{"-2.5", "0.75", "-10", "3"} << QStringList{"-10", "-2.5", "0.75", "3"};
    // "1.5k" is not a number, so it is compared as text: '.' sorts before '0', and '1' before '9',
    // which puts it ahead of all three numbers.
    QTest::newRow("a non-number sorts by text among numbers")
        << QStringList{"10", "1.5k", "9", "100"} << QStringList{"1.5k", "9", "10", "100"};
    // As text, "2k" falls after "10" and before "30".
    QTest::newRow("a number with a suffix is not read as a number")
        << QStringList{"30", "2k", "10"} << QStringList{"10", "2k", "30"};
    // The text comparison is case-sensitive here: "Buy" sorts before "buy".
    QTest::newRow("words by text") << QStringList{"sell", "buy", "Buy"} << QStringList{"Buy", "buy", "sell"};
}

void TestFooterItem::sortsAColumn()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, ascending);

    QTableWidget table(texts.size(), 1);
    for (int row = 0; row < texts.size(); ++row)
        table.setItem(row, 0, new FooterItem(texts.at(row)));
    // sortItems orders the rows by the items' operator<, which is what these rows check.
    table.sortItems(0, Qt::AscendingOrder);

    QStringList sorted;
    for (int row = 0; row < table.rowCount(); ++row)
        sorted << table.item(row, 0)->text();
    QCOMPARE(sorted, ascending);
}

void TestFooterItem::totalsRowComparesFalseBothWays_data()
{
    QTest::addColumn<QString>("totalsText");
    QTest::addColumn<QString>("otherText");

    QTest::newRow("number against number") << "100"
                                           << "5";
    QTest::newRow("number against larger number") << "1"
                                                  << "500";
    QTest::newRow("text against number") << "Total"
                                         << "42";
    QTest::newRow("text against text") << "Total"
                                       << "AUDUSD";
    QTest::newRow("equal texts") << "7"
                                 << "7";
}

void TestFooterItem::totalsRowComparesFalseBothWays()
{
    QFETCH(QString, totalsText);
    QFETCH(QString, otherText);

    FooterItem totals(totalsText);
    totals.setData(FooterItem::TotalsRole, true);
    FooterItem other(otherText);
    QTableWidgetItem plain(otherText);

    // Pins the role's number, so any data stored under it keeps meaning the same mark.
    QCOMPARE(FooterItem::TotalsRole, int(Qt::UserRole) + 100);
    // In the row with totals "1" and other "500", totals < other would hold by value; the mark
    // makes it false.
    QVERIFY(!(totals < other));
    QVERIFY(!(other < totals));
    QVERIFY(!(totals < plain));
    // A marked item of another class is still the totals row.
    QTableWidgetItem plainTotals(totalsText);
    plainTotals.setData(FooterItem::TotalsRole, true);
    // In the row with totals "100" and other "5", 5 < 100 would hold by value; the mark on the
    // plain item still makes it false.
    QVERIFY(!(other < plainTotals));
}

void TestFooterItem::totalsRowStaysPutInASortedTable()
{
    // A marked item is never less than anything, so an ascending sort keeps
    // the totals row below rows that compare false against it as well.
    QTableWidget table(4, 1);
    const QStringList texts{"30", "5", "12", "47"};
    for (int row = 0; row < 3; ++row)
        table.setItem(row, 0, new FooterItem(texts.at(row)));
    auto* totals = new FooterItem(texts.at(3));
    totals->setData(FooterItem::TotalsRole, true);
    table.setItem(3, 0, totals);

    table.sortItems(0, Qt::AscendingOrder);

    QCOMPARE(table.item(0, 0)->text(), QStringLiteral("5"));
    QCOMPARE(table.item(1, 0)->text(), QStringLiteral("12"));
    QCOMPARE(table.item(2, 0)->text(), QStringLiteral("30"));
    // The three unmarked texts sort as 5, 12, 30 above it, and the marked item ends in the last
    // row.
    QCOMPARE(table.item(3, 0)->data(FooterItem::TotalsRole).toBool(), true);
}

QTEST_MAIN(TestFooterItem)
#include "tst_footeritem.moc"
