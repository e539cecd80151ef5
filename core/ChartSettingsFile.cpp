#include "ChartSettingsFile.h"

#include <QFile>
#include <QSaveFile>

bool ChartSettingsFile::read(const QString& path, Content* content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setVersion(StreamVersion);
    readColors(in, content);
    readObjects(in, content);
    readLevels(in, content);
    return true;
}

bool ChartSettingsFile::readCount(QDataStream& in, qint32* count)
{
    in >> *count;
    return in.status() == QDataStream::Ok;
}

// Each loop stops at the end of the data, whatever the count claims.
void ChartSettingsFile::readColors(QDataStream& in, Content* content)
{
    qint32 count = 0;
    if (!readCount(in, &count))
        return;
    content->hasColors = true;
    for (qint32 i = 0; i < count; ++i) {
        QString name;
        in >> name;
        if (in.status() != QDataStream::Ok)
            return;
        content->colors.append(ChartColor::fromName(name));
    }
}

void ChartSettingsFile::readObjects(QDataStream& in, Content* content)
{
    qint32 count = 0;
    if (!readCount(in, &count))
        return;
    content->hasObjects = true;
    for (qint32 i = 0; i < count; ++i) {
        ChartObjectData object;
        in >> object.x1 >> object.y1 >> object.x2 >> object.y2 >> object.name;
        if (in.status() != QDataStream::Ok)
            return;
        content->objects.append(object);
    }
}

void ChartSettingsFile::readLevels(QDataStream& in, Content* content)
{
    qint32 count = 0;
    if (!readCount(in, &count))
        return;
    content->hasLevels = true;
    for (qint32 i = 0; i < count; ++i) {
        double level = 0.0;
        in >> level;
        if (in.status() != QDataStream::Ok)
            return;
        content->levels.append(level);
    }
}

bool ChartSettingsFile::write(const QString& path, const Content& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setVersion(StreamVersion);
    out << qint32(content.colors.size());
    for (const ChartColor& color : content.colors)
        out << color.name();
    out << qint32(content.objects.size());
    for (const ChartObjectData& object : content.objects)
        out << qint32(object.x1) << object.y1 << qint32(object.x2) << object.y2 << object.name;
    out << qint32(content.levels.size());
    for (const double level : content.levels)
        out << level;
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
