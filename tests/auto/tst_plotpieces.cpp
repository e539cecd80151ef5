// The price tag and the bar-index time ticker on a real QCustomPlot.
#include "AxisTag.h"
#include "BackgroundUnderlay.h"
#include "ChangedPixels.h"
#include "MyDateTimeTicker.h"
#include "TagLabel.h"

#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cmath>
#include <memory>

using PixelEdit = std::function<void(QImage&)>;
Q_DECLARE_METATYPE(PixelEdit)

class TestPlotPieces : public QObject
{
    Q_OBJECT

private slots:
    void tagIsThreeUnclippedItemsOnTheOverlay();
    void tagFollowsTheAxisOffset();
    void penAndBrush();
    void deletingTheTagRemovesOnlyItsItems();
    void tagSurvivesItsItemsBeingCleared();
    void tagLabelLooksAsAPlotText_data();
    void tagLabelLooksAsAPlotText();
    void underlayAddsTheBackgroundAsThePaintEventDoes();
    void changedPixelsFindWhatARedrawChanged_data();
    void changedPixelsFindWhatARedrawChanged();
    void tickStep_data();
    void tickStep();
    void ticks_data();
    void ticks();
    void labelsStayApartAndInsideTheAxis_data();
    void labelsStayApartAndInsideTheAxis();
    void labelsComeFromBarTimes();
};

namespace {

struct Plot
{
    QCustomPlot plot;
    QCPAxis* axis;
    Plot()
    {
        plot.resize(400, 300);
        plot.yAxis2->setVisible(true);
        plot.yAxis2->setRange(1.0, 2.0);
        axis = plot.yAxis2;
    }
};

} // namespace

void TestPlotPieces::tagIsThreeUnclippedItemsOnTheOverlay()
{
    Plot p;
    auto* tag = new AxisTag(p.axis);
    QCOMPARE(p.plot.itemCount(), 3);
    int overlayItems = 0;
    for (int i = 0; i < p.plot.itemCount(); ++i) {
        QCPAbstractItem* item = p.plot.item(i);
        if (item->layer()->name() == QLatin1String("overlay")) {
            ++overlayItems;
            QVERIFY(!item->clipToAxisRect());
        }
    }
    QCOMPARE(overlayItems, 2);
    // A value outside the visible range is kept and still placed.
    tag->updatePosition(5.0);
    QCOMPARE(tag->value, 5.0);
    QCOMPARE(tag->parent(), p.axis);
}

void TestPlotPieces::tagFollowsTheAxisOffset()
{
    Plot p;
    AxisTag tag(p.axis);
    p.axis->setOffset(12);
    tag.updatePosition(1.5);
    p.plot.replot();
    auto* arrow = qobject_cast<QCPItemLine*>(p.plot.item(1));
    QVERIFY(arrow);
    QCOMPARE(arrow->end->coords(), QPointF(12, 0));
    const QPointF tip = arrow->end->pixelPosition();
    const QRect rect = p.axis->axisRect()->rect();
    QVERIFY(qAbs(tip.x() - (rect.x() + rect.width() + 12)) <= 1);
    QCOMPARE(qRound(tip.y()), qRound(p.axis->coordToPixel(1.5)));
}

void TestPlotPieces::penAndBrush()
{
    Plot p;
    AxisTag tag(p.axis);
    auto* arrow = qobject_cast<QCPItemLine*>(p.plot.item(1));
    auto* label = qobject_cast<QCPItemText*>(p.plot.item(2));
    QVERIFY(arrow && label);
    tag.setPen(QPen(Qt::red));
    QCOMPARE(arrow->pen().color(), QColor(Qt::red));
    QCOMPARE(label->pen().color(), QColor(Qt::red));
    tag.setBrush(QBrush(Qt::green));
    QCOMPARE(label->brush().color(), QColor(Qt::green));
    QCOMPARE(arrow->pen().color(), QColor(Qt::red));
    tag.setText(QStringLiteral("1.23456"));
    QCOMPARE(label->text(), QStringLiteral("1.23456"));
}

void TestPlotPieces::deletingTheTagRemovesOnlyItsItems()
{
    Plot p;
    auto* other = new QCPItemText(&p.plot);
    auto* tag = new AxisTag(p.axis);
    QCOMPARE(p.plot.itemCount(), 4);
    delete tag;
    QCOMPARE(p.plot.itemCount(), 1);
    QCOMPARE(p.plot.item(0), other);
}

void TestPlotPieces::tagSurvivesItsItemsBeingCleared()
{
    Plot p;
    auto* tag = new AxisTag(p.axis);
    p.plot.clearItems();
    delete tag;
    QCOMPARE(p.plot.itemCount(), 0);
}

void TestPlotPieces::tagLabelLooksAsAPlotText_data()
{
    QTest::addColumn<QString>("before"); // the text measured first
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // where on the axis, between pixels or not
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("direction"); // the painter's; a plot's own leave it to the text
    QTest::addColumn<bool>("glyphs");   // drawn glyph by glyph, without a text layout
    const int tag = int(Qt::AlignLeft | Qt::AlignVCenter);
    const int plotPainter = Qt::LayoutDirectionAuto;
    const auto row = [](const char* name, const QString& before, const QString& text, double value, int alignment,
                        int direction, bool glyphs) {
        QTest::newRow(name) << before << text << value << alignment << direction << glyphs;
    };
    row("price between pixels", "0.0", "1.23456", 1.5012345, tag, plotPainter, true);
    row("on a pixel", "0.0", "0.85", 1.5, tag, plotPainter, true);
    row("centred, two lines", "0.0", "12345.6\n-0.01", 1.25, int(Qt::AlignCenter), plotPainter, false);
    row("new text in place", "0.0", "1.23457", 1.5012345, tag, plotPainter, true);
    // A price of a shape measured before takes that measure.
    row("same shape", "9.87654", "1.11111", 1.5012345, tag, plotPainter, true);
    row("same shape, centred", "-88.8", "-11.1", 1.25, int(Qt::AlignCenter), plotPainter, true);
    row("longer", "9.8765", "11.11111", 1.5, int(Qt::AlignRight | Qt::AlignTop), plotPainter, true);
    // Drawn glyph by glyph: the line sits where QPainter's text puts it,
    // a quarter, a half and three quarters of a pixel off the grid.
    for (const double value : {1.5009, 1.5018, 1.5027}) {
        QTest::addRow("glyphs at %g", value) << "0.0"
                                             << "1.08456" << value << tag << plotPainter << true;
        QTest::addRow("glyphs at %g, bottom right", value)
            << "0.0"
            << "-0.5" << value << int(Qt::AlignRight | Qt::AlignBottom) << plotPainter << true;
    }
    row("left to right", "0.0", "1.08456", 1.5009, tag, Qt::LeftToRight, true);
    // Right to left, drawText mirrors the alignment: the tag leaves it the text.
    row("right to left", "0.0", "1.08456", 1.5009, tag, Qt::RightToLeft, false);
    row("right to left, right", "0.0", "1.08456", 1.5018, int(Qt::AlignRight | Qt::AlignVCenter), Qt::RightToLeft,
        false);
}

// A tag's label draws and anchors as the plot's own text item does.
void TestPlotPieces::tagLabelLooksAsAPlotText()
{
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(int, alignment);
    QFETCH(int, direction);
    QFETCH(bool, glyphs);
    const auto draw = [&](QCPItemText* label, QCustomPlot& plot) {
        label->setClipToAxisRect(false);
        label->setPadding(QMargins(3, 1, 3, 0));
        label->setBrush(QBrush(Qt::white));
        label->setPen(QPen(Qt::blue));
        label->setPositionAlignment(Qt::Alignment(alignment));
        label->setTextAlignment(Qt::Alignment(alignment));
        label->position->setAxes(plot.xAxis, plot.yAxis2);
        label->position->setCoords(5.3, value);
        label->setText(before);
        plot.replot(); // measured once with another text
        label->setText(text);
        plot.replot();
        QImage image(plot.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QCPPainter painter(&image);
        painter.setLayoutDirection(Qt::LayoutDirection(direction));
        plot.toPainter(&painter);
        return image;
    };
    Plot stock;
    Plot own;
    auto* stockLabel = new QCPItemText(&stock.plot);
    auto* ownLabel = new TagLabel(&own.plot);
    QCOMPARE(draw(ownLabel, own.plot), draw(stockLabel, stock.plot));
    QCOMPARE(ownLabel->drewGlyphs(), glyphs);
    for (int anchor = 0; anchor < stockLabel->anchors().size(); ++anchor)
        QCOMPARE(ownLabel->anchors().at(anchor)->pixelPosition(), stockLabel->anchors().at(anchor)->pixelPosition());
}

// The background filled first into the buffer sums as the plot's paint
// event blends the buffer over it, antialiased edges and translucent fills
// included, and leaves no pixel of the buffer uncovered.
void TestPlotPieces::underlayAddsTheBackgroundAsThePaintEventDoes()
{
    const QColor background(20, 24, 31);
    const auto drawOn = [&](QCustomPlot& plot) {
        plot.resize(401, 301); // odd sizes: the last row and column count too
        plot.setBackground(QBrush(background));
        QCPGraph* graph = plot.addGraph();
        graph->setAntialiased(true);
        graph->setPen(QPen(QColor(0, 200, 200), 1.5));
        graph->setBrush(QBrush(QColor(220, 38, 38, 90)));
        for (int i = 0; i < 50; ++i)
            graph->addData(i, std::sin(i * 0.3));
        plot.rescaleAxes();
        auto* text = new QCPItemText(&plot);
        text->position->setCoords(20, 0.2);
        text->setText(QStringLiteral("1.08456"));
        text->setColor(Qt::white);
        plot.replot();
    };
    QCustomPlot stock;
    drawOn(stock);
    QCustomPlot laid;
    // Below all layers of the first buffer; the overlay has a buffer of its own.
    laid.addLayer(QStringLiteral("underlay"), laid.layer(0), QCustomPlot::limBelow);
    auto* underlay = new BackgroundUnderlay(&laid, QStringLiteral("underlay"));
    underlay->setColour(background);
    drawOn(laid);
    QCOMPARE(underlay->laidColour(), background);
    // Blended over the colour rather than under it: the same sum, up to a
    // rounding of one step per channel where a pixel is partly covered.
    const QImage laidImage = laid.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage stockImage = stock.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(laidImage.size(), stockImage.size());
    int worst = 0;
    for (int y = 0; y < laidImage.height(); ++y) {
        for (int x = 0; x < laidImage.width(); ++x) {
            const QRgb a = laidImage.pixel(x, y), b = stockImage.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    }
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("a channel differs by %1").arg(worst)));

    // Opaque everywhere: a fill of another colour under the buffer no
    // longer shows through.
    laid.setBackground(QBrush(Qt::magenta));
    const QImage shown = laid.grab().toImage();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            QVERIFY2(shown.pixelColor(x, y) != QColor(Qt::magenta), qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
    }

    // A colour not opaque is not laid.
    underlay->setColour(QColor(20, 24, 31, 200));
    laid.replot();
    QVERIFY(!underlay->laidColour().isValid());
}

void TestPlotPieces::tickStep_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("step");
    QTest::newRow("125 bars") << 0.0 << 125.0 << 30.0;
    QTest::newRow("35 bars picks the closest") << 0.0 << 35.0 << 5.0;
    QTest::newRow("beyond the candidates") << 0.0 << 5000000.0 << 43830.0;
}

void TestPlotPieces::tickStep()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, step);
    MyDateTimeTicker ticker;
    QCOMPARE(ticker.getTickStep(QCPRange(lower, upper)), step);
    QVERIFY(ticker.getTickStep(QCPRange(0, 3)) < 1.0);
}

void TestPlotPieces::ticks_data()
{
    QTest::addColumn<int>("bars");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("step");
    QTest::addColumn<QVector<double>>("expected");
    QTest::newRow("from the first visible bar")
        << 200 << 10.7 << 135.0 << 30.0 << QVector<double>{10, 40, 70, 100, 130, 160};
    QTest::newRow("starts at 0 before bar 0") << 50 << -20.0 << 30.0 << 10.0 << QVector<double>{0, 10, 20, 30, 40};
    QTest::newRow("ends one step past the last bar") << 12 << 0.0 << 40.0 << 5.0 << QVector<double>{0, 5, 10, 15};
    QTest::newRow("no bars, no ticks") << 0 << 0.0 << 100.0 << 10.0 << QVector<double>{};
}

void TestPlotPieces::ticks()
{
    QFETCH(int, bars);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, step);
    QFETCH(QVector<double>, expected);
    MyDateTimeTicker ticker;
    for (int i = 0; i < bars; ++i)
        ticker.appendTimestamp(1700000000.0 + 60 * i);
    QCOMPARE(ticker.createTickVector(step, QCPRange(lower, upper)), expected);
}

void TestPlotPieces::labelsComeFromBarTimes()
{
    MyDateTimeTicker ticker;
    ticker.setDateTimeFormat(QStringLiteral("dd MMM HH:mm"));
    QCOMPARE(ticker.getTickLabel(0, QLocale(), QChar('g'), 0), QString());
    ticker.appendTimestamp(1700000000.0);
    ticker.appendTimestamp(1700000060.0);
    const QString first = QDateTime::fromSecsSinceEpoch(1700000000).toString(QStringLiteral("dd MMM HH:mm"));
    QCOMPARE(ticker.getTickLabel(0, QLocale(), QChar('g'), 0), first);
    // A tick inside a bar repeats that bar's label; past the last bar, none.
    QCOMPARE(ticker.getTickLabel(0.6, QLocale(), QChar('g'), 0), first);
    QCOMPARE(ticker.getTickLabel(2, QLocale(), QChar('g'), 0), QString());
    QCOMPARE(ticker.getSubTickCount(1), 0);
}

void TestPlotPieces::labelsStayApartAndInsideTheAxis_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("lower");
    QTest::newRow("English, wide") << "en_US" << 900 << 0.0;
    QTest::newRow("English, narrow") << "en_US" << 320 << 0.0;
    QTest::newRow("Arabic, wide") << "ar_EG" << 900 << 0.0;
    QTest::newRow("Arabic, narrow") << "ar_EG" << 320 << 0.0;
    QTest::newRow("Arabic, scrolled between bars") << "ar_EG" << 500 << 37.4;
}

// Each label is drawn centred on its tick in the axis's font: neighbours
// must not run together, and the chart's edges must not cut the outer ones.
void TestPlotPieces::labelsStayApartAndInsideTheAxis()
{
    QFETCH(QString, locale);
    QFETCH(int, width);
    QFETCH(double, lower);
    QCustomPlot plot;
    plot.resize(width, 200);
    auto ticker = QSharedPointer<MyDateTimeTicker>::create();
    ticker->setDateTimeFormat(QStringLiteral("dd MMM HH:mm"));
    ticker->setNameLocale(QLocale(locale));
    ticker->setLabelAxis(plot.xAxis);
    for (int i = 0; i < 300; ++i)
        ticker->appendTimestamp(1700000000.0 + 3600 * i);
    plot.xAxis->setTicker(ticker);
    plot.xAxis->setRange(lower, lower + 120);
    // Laid out once at another width: a chart window that was just tiled
    // makes its ticks before its axis takes the new width.
    plot.resize(width > 600 ? width / 3 : width * 3, 200);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.replot();
    plot.resize(width, 200); // replots at once, as a resized plot does

    const QVector<double> ticks = plot.xAxis->tickVector();
    const QVector<QString> labels = plot.xAxis->tickVectorLabels();
    QVERIFY(ticks.size() >= 2);
    const QFontMetrics metrics(plot.xAxis->tickLabelFont());
    const QRect axis = plot.xAxis->axisRect()->rect();
    double previousRight = -1e9;
    for (int i = 0; i < ticks.size(); ++i) {
        const double centre = plot.xAxis->coordToPixel(ticks.at(i));
        const int labelWidth = metrics.boundingRect(QRect(), Qt::TextDontClip | Qt::AlignCenter, labels.at(i)).width();
        const double left = centre - labelWidth / 2.0;
        const double right = centre + labelWidth / 2.0;
        QVERIFY2(left > previousRight,
                 qPrintable(QStringLiteral("\"%1\" runs into the label before it").arg(labels.at(i))));
        QVERIFY2(left >= axis.left() && right <= axis.right() + 1,
                 qPrintable(QStringLiteral("\"%1\" at %2..%3 leaves the axis %4..%5")
                                .arg(labels.at(i))
                                .arg(left)
                                .arg(right)
                                .arg(axis.left())
                                .arg(axis.right())));
        previousRight = right;
    }
}

QTEST_MAIN(TestPlotPieces)

// A 40 x 30 buffer holding, as a layer's buffer does, transparency beyond
// what it drew: an opaque block at (10, 10) 8 x 6. The redraw clears what
// the case keeps (mostly the block's area) and draws whatever it does.
void TestPlotPieces::changedPixelsFindWhatARedrawChanged_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<PixelEdit>("edit");
    QTest::addColumn<QRegion>("kept"); // what the redraw cleared
    QTest::addColumn<QRegion>("area"); // what it cleared and drew
    QTest::addColumn<QRegion>("expected");
    const QRegion block(10, 10, 8, 6);
    const auto same = [](QImage&) {};
    QTest::newRow("the same pixels again")
        << int(QImage::Format_ARGB32_Premultiplied) << PixelEdit(same) << block << block << QRegion();
    QTest::newRow("two pixels of one row") << int(QImage::Format_ARGB32_Premultiplied) << PixelEdit([](QImage& image) {
        image.setPixel(11, 12, qRgba(0, 0, 255, 255));
        image.setPixel(15, 12, qRgba(0, 0, 255, 255));
    }) << block << block << QRegion(11, 12, 5, 1);
    QTest::newRow("two runs of rows") << int(QImage::Format_ARGB32_Premultiplied) << PixelEdit([](QImage& image) {
        image.setPixel(12, 10, qRgba(0, 0, 255, 255));
        image.setPixel(13, 11, qRgba(0, 0, 255, 255));
        image.setPixel(17, 15, 0);
    }) << block << block << (QRegion(12, 10, 2, 2) + QRegion(17, 15, 1, 1));
    QTest::newRow("drawn where it was transparent")
        << int(QImage::Format_ARGB32_Premultiplied)
        << PixelEdit([](QImage& image) { image.setPixel(30, 20, qRgba(255, 0, 0, 255)); }) << block
        << (block + QRegion(28, 18, 5, 5)) << QRegion(30, 20, 1, 1);
    // A tag and a bar far apart: each part compares with its own pixels;
    // between them the buffer was transparent.
    QTest::newRow("kept in two parts") << int(QImage::Format_ARGB32_Premultiplied) << PixelEdit([](QImage& image) {
        image.setPixel(31, 22, qRgba(255, 0, 0, 255));
        image.setPixel(21, 17, qRgba(0, 0, 255, 255));
    }) << (block + QRegion(30, 20, 4, 4))
                                       << (block + QRegion(30, 20, 4, 4) + QRegion(20, 16, 3, 3))
                                       << (QRegion(21, 17, 1, 1) + QRegion(31, 22, 1, 1));
    QTest::newRow("nothing kept: all it drew is new")
        << int(QImage::Format_ARGB32_Premultiplied)
        << PixelEdit([](QImage& image) { image.setPixel(30, 20, qRgba(255, 0, 0, 255)); }) << QRegion()
        << QRegion(28, 18, 5, 5) << QRegion(30, 20, 1, 1);
    QTest::newRow("a change outside the area is not looked for")
        << int(QImage::Format_ARGB32_Premultiplied)
        << PixelEdit([](QImage& image) { image.setPixel(2, 2, qRgba(255, 0, 0, 255)); }) << block << block << QRegion();
    QTest::newRow("pixels of another depth: all of the area")
        << int(QImage::Format_RGB16) << PixelEdit(same) << block << block << block;
}

void TestPlotPieces::changedPixelsFindWhatARedrawChanged()
{
    QFETCH(int, format);
    QFETCH(PixelEdit, edit);
    QFETCH(QRegion, kept);
    QFETCH(QRegion, area);
    QFETCH(QRegion, expected);
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(10, 10, 8, 6, Qt::green);
    image = image.convertToFormat(QImage::Format(format));
    ChangedPixels pixels;
    pixels.keep(image, kept);
    edit(image);
    QCOMPARE(pixels.changed(image, area), expected);
    // What was kept serves one comparison.
    QCOMPARE(pixels.changed(image, area), area);
}

#include "tst_plotpieces.moc"
