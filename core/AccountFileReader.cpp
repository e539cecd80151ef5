/*
 * Reads an account file up to a byte limit, refusing and logging a larger one, and renames a file
 * aside under a time-stamped name. read checks the reported size before opening. It then reads one
 * byte past the limit, so a file larger than its reported size is still refused.
 */
#include "AccountFileReader.h"

#include "Logger.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

void logRefused(const QString& path, qint64 limit)
{
    Logger::instance()->log(
        QStringLiteral("Terminal"),
        LogText(
            QT_TRANSLATE_NOOP("Journal", "The file %1 is larger than %2 bytes; it was not read and is left as it is."),
            {path, QString::number(limit)}));
}

} // namespace

bool AccountFileReader::isTooLarge(const QString& path, qint64 limit)
{
    const QFileInfo info(path);
    return info.exists() && info.size() > limit;
}

AccountFileReader::Result AccountFileReader::read(const QString& path, qint64 limit, Mode mode)
{
    Result result;
    QFile file(path);
    // A missing file keeps the default status Missing and empty content, with no journal line.
    if (!file.exists())
        return result;
    if (file.size() > limit) {
        result.status = Status::TooLarge;
        logRefused(path, limit);
        return result;
    }
    QIODevice::OpenMode openMode = QIODevice::ReadOnly;
    if (mode == Mode::Text)
        openMode |= QIODevice::Text;
    if (!file.open(openMode)) {
        result.status = Status::Unreadable;
        return result;
    }
    // A special file may report no size at all: read one byte past the limit
    // to tell it from a file that fits.
    QByteArray content = file.read(limit + 1);
    if (content.size() > limit) {
        result.status = Status::TooLarge;
        logRefused(path, limit);
        return result;
    }
    result.status = Status::Ok;
    result.content = std::move(content);
    return result;
}

QString AccountFileReader::keepAside(const QString& path, const QString& tag)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QLatin1Char('.') + tag + QLatin1Char('-') + stamp;
    QString aside = base;
    // When the stamped name is taken, tries it with -2, then -3, until a name is free.
    for (int n = 2; QFile::exists(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    // On a failed rename the file stays at path and the caller gets an empty string.
    if (!QFile::rename(path, aside))
        return QString();
    return aside;
}
