/*
 * Checks scaleWidgetTree: each widget in a tree, including a dialog-flagged child, gets its size
 * divided by the factor exactly once, and every font is set to 10 points while keeping its family
 * and italic style.
 */
#include "WidgetScaling.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

class TestWidgetScaling : public QObject
{
    Q_OBJECT

private slots:
    void dividesEverySizeOnce_data();
    void dividesEverySizeOnce();
    void fontsBecomeTenPointsAndKeepTheirFamily();
};

void TestWidgetScaling::dividesEverySizeOnce_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("scaled");
    QTest::newRow("96 dpi") << 1.0 << QSize(300, 200) << QSize(300, 200);
    QTest::newRow("144 dpi") << 1.5 << QSize(300, 200) << QSize(200, 133);
    // 101 / 1.25 = 80.8 is expected as 80 and 200 / 1.5 = 133.3 as 133, so the fraction is
    // dropped, not rounded.
    QTest::newRow("120 dpi") << 1.25 << QSize(101, 50) << QSize(80, 40);
}

void TestWidgetScaling::dividesEverySizeOnce()
{
    QFETCH(double, factor);
    QFETCH(QSize, size);
    QFETCH(QSize, scaled);
    // The root, a child, and a widget three levels down; a dialog the root parents.
    QWidget root;
    auto* child = new QWidget(&root);
    auto* grandChild = new QWidget(child);
    auto* deep = new QLabel(grandChild);
    auto* dialog = new QWidget(&root, Qt::Dialog);
    const QList<QWidget*> widgets{&root, child, grandChild, deep, dialog};
    for (QWidget* widget : widgets)
        widget->resize(size);

    // A second division of any widget would show up at factors other than 1.0, for example 300 /
    // 1.5 / 1.5 = 133 instead of 200.
    scaleWidgetTree(&root, factor);
    for (QWidget* widget : widgets)
        QCOMPARE(widget->size(), scaled);
}

void TestWidgetScaling::fontsBecomeTenPointsAndKeepTheirFamily()
{
    QWidget root;
    auto* label = new QLabel(&root);
    QFont font(QStringLiteral("Segoe UI"), 7);
    font.setItalic(true);
    label->setFont(font);
    auto* header = new QLabel(label);

    scaleWidgetTree(&root, 1.0);
    QCOMPARE(root.font().pointSize(), 10);
    QCOMPARE(label->font().pointSize(), 10);
    QCOMPARE(label->font().family(), QStringLiteral("Segoe UI"));
    QVERIFY(label->font().italic());
    QCOMPARE(header->font().pointSize(), 10);
}

QTEST_MAIN(TestWidgetScaling)
#include "tst_widgetscaling.moc"
