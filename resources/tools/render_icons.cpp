// Renders the SVG icon sources into the PNG and ICO files compiled into the
// terminal. Run it after changing a source (see resources/README.md); the
// rendered files are committed so that a normal build needs no rendering.
//
//   velmarix_render_icons <svg source dir> <output dir> [--sheet <file.png>]
//
// --sheet also writes a contact sheet of every rendered file, read back from
// disk, on a light and a dark background and at toolbar size.

#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QVector>
#include <cstdio>

namespace {

struct IconJob
{
    const char* source; // base name of the .svg
    const char* output; // file name in the output dir (.png or .ico)
    QVector<int> sizes; // PNG: one size; ICO: every entry, largest first
};

// Toolbar and table icons are drawn at 32 px: crisp at 16 px on a normal
// screen and at 32 px on a 2x screen. The ICO files carry several sizes so
// that each user (40 and 60 px labels, table cells) gets a close match.
const QVector<int> kToolbarSize{32};
const QVector<int> kIcoSizes{64, 48, 32, 24, 16};
const QVector<int> kAppIcoSizes{128, 64, 48, 32, 24, 16};

const QVector<IconJob>& iconJobs()
{
    static const QVector<IconJob> jobs{
        {"buy", "buy.png", kToolbarSize},
        {"sell", "sell.png", kToolbarSize},
        {"pending_order", "pending_order.png", kToolbarSize},
        {"check", "check.png", kToolbarSize},
        {"zoom-in", "zoom-in.png", kToolbarSize},
        {"zoom-out", "zoom-out.png", kToolbarSize},
        {"vline", "vline.png", kToolbarSize},
        {"hline", "hline.png", kToolbarSize},
        {"trend line", "trend line.png", kToolbarSize},
        {"fr", "fr.png", kToolbarSize},
        {"cursor", "cursor.png", kToolbarSize},
        {"crosshair", "crosshair.png", kToolbarSize},
        {"ohlc", "ohlc.png", kToolbarSize},
        {"candlestick", "candlestick.png", kToolbarSize},
        {"chart", "chart.png", kToolbarSize},
        {"new-order", "new-order.png", kToolbarSize},
        {"logout", "logout.png", kToolbarSize},
        {"connect", "connect.png", kToolbarSize},
        {"disconnect", "disconnect.png", kToolbarSize},
        {"connected-green", "connected-green.png", kToolbarSize},
        {"Finalconnect", "Finalconnect.png", kToolbarSize},
        {"finaldisconnect", "finaldisconnect.png", kToolbarSize},
        {"opendemo", "opendemo.png", kToolbarSize},
        {"change_password", "change_password.png", kToolbarSize},
        {"copy_trade", "copy_trade.png", kToolbarSize},
        {"wnd_cascade", "wnd_cascade.png", kToolbarSize},
        {"wnd_title", "wnd_title.png", kToolbarSize},
        {"Quillon", "Quillon.png", {128}},
        {"Close", "Close.ico", kIcoSizes},
        {"user", "user.ico", kIcoSizes},
        {"orvanta", "orvanta.ico", kAppIcoSizes},
    };
    return jobs;
}

QImage renderSvg(QSvgRenderer& renderer, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// One ICO entry as a 32-bit DIB: BITMAPINFOHEADER with doubled height,
// bottom-up BGRA rows, then the 1-bit AND mask (set where fully transparent).
QByteArray dibEntry(const QImage& argb)
{
    const int size = argb.width();
    const int maskStride = ((size + 31) / 32) * 4;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(40) << qint32(size) << qint32(size * 2) << quint16(1) << quint16(32) << quint32(0)
        << quint32(size * size * 4 + maskStride * size) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    for (int y = size - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < size; ++x)
            out << quint8(qBlue(row[x])) << quint8(qGreen(row[x])) << quint8(qRed(row[x])) << quint8(qAlpha(row[x]));
    }
    for (int y = size - 1; y >= 0; --y) {
        QByteArray mask(maskStride, '\0');
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < size; ++x)
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        out.writeRawData(mask.constData(), mask.size());
    }
    return bytes;
}

QByteArray icoFile(const QVector<QImage>& images)
{
    QVector<QByteArray> entries;
    for (const QImage& image : images)
        entries << dibEntry(image);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    quint32 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        const int size = images[i].width();
        out << quint8(size >= 256 ? 0 : size) << quint8(size >= 256 ? 0 : size) << quint8(0) << quint8(0) << quint16(1)
            << quint16(32) << quint32(entries[i].size()) << offset;
        offset += entries[i].size();
    }
    for (const QByteArray& entry : entries)
        out.writeRawData(entry.constData(), entry.size());
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool renderJob(const IconJob& job, const QDir& sourceDir, const QDir& outputDir)
{
    QSvgRenderer renderer(sourceDir.filePath(QString::fromUtf8(job.source) + ".svg"));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s.svg\n", job.source);
        return false;
    }
    QVector<QImage> images;
    for (int size : job.sizes)
        images << renderSvg(renderer, size);
    const QString target = outputDir.filePath(QString::fromUtf8(job.output));
    if (target.endsWith(".ico"))
        return writeFile(target, icoFile(images));
    return images.first().save(target, "PNG");
}

void drawTile(QPainter& painter, const QImage& icon, int x, int y, int cell)
{
    painter.drawImage(QRect(x + 4, y + 4, cell - 8, cell - 8), icon);
    painter.drawImage(QRect(x + cell + 8, y + (cell - 16) / 2, 16, 16),
                      icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Every rendered file read back from disk: 64 px and 16 px on white, the same
// on a dark panel, with the file name below.
bool writeContactSheet(const QDir& outputDir, const QString& sheetPath)
{
    const int cell = 64, columnWidth = 2 * (cell + 40), rowHeight = cell + 22, columns = 4;
    const QVector<IconJob>& jobs = iconJobs();
    const int rows = (jobs.size() + columns - 1) / columns;
    QImage sheet(columns * columnWidth, rows * rowHeight, QImage::Format_ARGB32);
    sheet.fill(QColor("#FFFFFF"));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    bool allRead = true;
    for (int i = 0; i < jobs.size(); ++i) {
        const QString name = QString::fromUtf8(jobs[i].output);
        const QImage icon(outputDir.filePath(name));
        allRead = allRead && !icon.isNull();
        const int x = (i % columns) * columnWidth, y = (i / columns) * rowHeight;
        painter.fillRect(x + columnWidth / 2, y, columnWidth / 2 - 4, cell, QColor("#2B2F33"));
        drawTile(painter, icon, x, y, cell);
        drawTile(painter, icon, x + columnWidth / 2, y, cell);
        painter.setPen(Qt::black);
        painter.drawText(QRect(x, y + cell, columnWidth, 20), Qt::AlignCenter,
                         QString("%1 (%2x%3)").arg(name).arg(icon.width()).arg(icon.height()));
    }
    painter.end();
    return sheet.save(sheetPath, "PNG") && allRead;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString sheetPath;
    const int sheetFlag = args.indexOf("--sheet");
    if (sheetFlag >= 0 && sheetFlag + 1 < args.size()) {
        sheetPath = args.at(sheetFlag + 1);
        args.erase(args.begin() + sheetFlag, args.begin() + sheetFlag + 2);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: velmarix_render_icons <svg dir> <output dir> [--sheet file.png]\n");
        return 2;
    }
    const QDir sourceDir(args.at(0)), outputDir(args.at(1));
    QDir().mkpath(outputDir.absolutePath());
    bool ok = true;
    for (const IconJob& job : iconJobs())
        ok = renderJob(job, sourceDir, outputDir) && ok;
    if (!sheetPath.isEmpty())
        ok = writeContactSheet(outputDir, sheetPath) && ok;
    return ok ? 0 : 1;
}
