// The compiled-in icons and sounds: every path the program loads exists in
// the resource library, decodes, and has the shape its user relies on.

#include <QtTest>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QUrl>

#include "VelmarixResources.h"

namespace {

QByteArray readResource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint16 le16(const QByteArray& bytes, int at)
{
    return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
}

quint32 le32(const QByteArray& bytes, int at)
{
    return quint32(le16(bytes, at)) | (quint32(le16(bytes, at + 2)) << 16);
}

// Finds a RIFF sub-chunk by walking the chunk list; returns its body.
QByteArray riffChunk(const QByteArray& wav, const QByteArray& id)
{
    int at = 12;
    while (at + 8 <= wav.size()) {
        const quint32 size = le32(wav, at + 4);
        if (wav.mid(at, 4) == id)
            return wav.mid(at + 8, int(size));
        at += 8 + int(size) + int(size & 1);
    }
    return QByteArray();
}

double sampleAt(const QByteArray& data, int index)
{
    return qint16(le16(data, index * 2)) / 32768.0;
}

double peakLevel(const QByteArray& data, int from, int count)
{
    double peak = 0;
    for (int i = from; i < from + count; ++i)
        peak = qMax(peak, qAbs(sampleAt(data, i)));
    return peak;
}

int visiblePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

void addIconRows(const QStringList& names, int size)
{
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << QString(":/icon/" + name) << size;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void iconLoads_data();
    void iconLoads();
    void icoCarriesSmallSizes_data();
    void icoCarriesSmallSizes();
    void soundIsShortPcmWav_data();
    void soundIsShortPcmWav();
};

void TestResources::initTestCase()
{
    initVelmarixResources();
}

void TestResources::iconLoads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    addIconRows({"sell.png",
                 "buy.png",
                 "wnd_title.png",
                 "wnd_cascade.png",
                 "pending_order.png",
                 "check.png",
                 "zoom-out.png",
                 "zoom-in.png",
                 "vline.png",
                 "hline.png",
                 "trend line.png",
                 "opendemo.png",
                 "ohlc.png",
                 "new-order.png",
                 "logout.png",
                 "fr.png",
                 "finaldisconnect.png",
                 "disconnect.png",
                 "cursor.png",
                 "crosshair.png",
                 "copy_trade.png",
                 "connected-green.png",
                 "connect.png",
                 "chart.png",
                 "change_password.png",
                 "candlestick.png",
                 "Finalconnect.png"},
                32);
    addIconRows({"Quillon.png", "orvanta.ico"}, 128);
    addIconRows({"user.ico", "Close.ico"}, 64);
}

// Each icon decodes at its drawn size, keeps a transparent surround (it sits
// on toolbars, menus and table cells of any colour) and actually shows a shape.
void TestResources::iconLoads()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QVERIFY(visiblePixels(image) > size * size / 20);

    const QIcon icon(path);
    QVERIFY(!icon.isNull());
    const QPixmap toolbarPixmap = icon.pixmap(16, 16);
    QVERIFY(!toolbarPixmap.isNull());
    QCOMPARE(toolbarPixmap.size(), QSize(16, 16));
}

void TestResources::icoCarriesSmallSizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("orvanta") << ":/icon/orvanta.ico";
    QTest::newRow("user") << ":/icon/user.ico";
    QTest::newRow("Close") << ":/icon/Close.ico";
}

// The ICO files are multi-size containers: small users (table cells, the
// 12-40 px labels) get a drawn entry instead of a blurry downscale, and the
// alpha channel survives the DIB encoding.
void TestResources::icoCarriesSmallSizes()
{
    QFETCH(QString, path);
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("ico"));
    QVERIFY(reader.imageCount() >= 3);
    const QList<QSize> sizes = QIcon(path).availableSizes();
    QVERIFY2(sizes.contains(QSize(16, 16)), qPrintable(path));
    QVERIFY2(sizes.contains(QSize(32, 32)), qPrintable(path));

    bool sawSixteen = false;
    for (int i = 0; i < reader.imageCount(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage entry = reader.read();
        QVERIFY2(!entry.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(qAlpha(entry.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(entry.pixel(entry.width() / 2, entry.height() / 2)), 255);
        sawSixteen = sawSixteen || entry.size() == QSize(16, 16);
    }
    QVERIFY(sawSixteen);
}

void TestResources::soundIsShortPcmWav_data()
{
    QTest::addColumn<QString>("url");
    for (const char* name : {"login.wav", "disconnected.wav", "trade.wav", "error.wav"})
        QTest::newRow(name) << QString("qrc:/sound/") + name;
}

// What the media player is handed: 16-bit mono PCM at 44.1 kHz, a short
// sound, audible but not clipped, starting and ending in silence (no click).
void TestResources::soundIsShortPcmWav()
{
    QFETCH(QString, url);
    const QByteArray wav = readResource(":" + QUrl(url).path());
    QVERIFY2(wav.size() > 44, qPrintable(url));
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    QCOMPARE(wav.mid(8, 4), QByteArray("WAVE"));
    QCOMPARE(int(le32(wav, 4)), wav.size() - 8);

    const QByteArray format = riffChunk(wav, "fmt ");
    QVERIFY(format.size() >= 16);
    QCOMPARE(le16(format, 0), quint16(1)); // PCM
    QCOMPARE(le16(format, 2), quint16(1)); // mono
    QCOMPARE(le32(format, 4), quint32(44100));
    QCOMPARE(le32(format, 8), quint32(88200)); // byte rate
    QCOMPARE(le16(format, 12), quint16(2));    // block align
    QCOMPARE(le16(format, 14), quint16(16));

    const QByteArray data = riffChunk(wav, "data");
    QCOMPARE(data.size() % 2, 0);
    const int samples = data.size() / 2;
    const double seconds = samples / 44100.0;
    QVERIFY2(seconds >= 0.15 && seconds <= 0.6, qPrintable(QString::number(seconds)));

    const double peak = peakLevel(data, 0, samples);
    QVERIFY2(peak > 0.2 && peak < 0.99, qPrintable(QString::number(peak)));
    const int edge = 22; // half a millisecond
    QVERIFY2(peakLevel(data, 0, edge) < 0.25 * peak, "starts with a click");
    QVERIFY2(peakLevel(data, samples - edge, edge) < 0.25 * peak, "ends with a click");
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
