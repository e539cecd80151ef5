/*
 * Reads and writes a chart's colours, drawn objects and levels as three counted sections in a
 * pinned QDataStream version, and keeps what can be trusted from a damaged file. read checks the
 * size, then runs readColors, readObjects and readLevels in file order. Each takes its count
 * through readCount and stops at the first section that cannot be followed, and only the first
 * fault is recorded in the shared Content. write puts the sections out in the same order through
 * QSaveFile.
 */
#include "ChartSettingsFile.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>

bool ChartSettingsFile::read(const QString& path, Content* content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The size is checked before any byte is read, so an oversized file returns true with damage
    // set and every section missing.
    if (file.size() > MaxFileBytes) {
        markDamaged(content,
                    LogText(QT_TRANSLATE_NOOP("Journal", "larger than %1 bytes"), {QString::number(MaxFileBytes)}));
        return true;
    }
    QDataStream in(&file);
    in.setVersion(StreamVersion);
    // A section that ends the reading leaves the later ones missing.
    if (readColors(in, content) && readObjects(in, content))
        readLevels(in, content);
    return true;
}

void ChartSettingsFile::markDamaged(Content* content, const LogText& why)
{
    // Only the first fault is kept, so a later one never hides what went wrong first.
    if (!content->damage.isEmpty())
        return;
    content->damage = why.english();
    content->damageLine = why;
}

bool ChartSettingsFile::cutShort(QDataStream& in, Content* content)
{
    // Any status other than Ok counts as the file cut short, whether the stream read past the end
    // or found corrupt data.
    if (in.status() == QDataStream::Ok)
        return false;
    markDamaged(content, LogText(QT_TRANSLATE_NOOP("Journal", "cut short")));
    return true;
}

// False when the section cannot be read at all. A count beyond `cap` is
// read up to the cap (*capped), and what follows it is left unread.
bool ChartSettingsFile::readCount(QDataStream& in, int cap, const CountFaults& faults, qint32* count, bool* capped,
                                  Content* content)
{
    *capped = false;
    in >> *count;
    if (cutShort(in, content))
        return false;
    // A negative count returns false with the count zeroed, so the section stays missing and no
    // later section is read.
    if (*count < 0) {
        markDamaged(content, LogText(faults.negative));
        *count = 0;
        return false;
    }
    // Over the cap, the count is cut to it and the caller reads that many, then stops. With 70
    // colours, 64 are kept, and objects and levels stay missing because their bytes lie beyond the
    // 6 colours left unread.
    if (*count > cap) {
        markDamaged(content, LogText(faults.tooMany, {QString::number(cap)}));
        *count = cap;
        *capped = true;
    }
    return true;
}

// Each reader returns whether reading may go on to the next section.
bool ChartSettingsFile::readColors(QDataStream& in, Content* content)
{
    qint32 count = 0;
    bool capped = false;
    if (!readCount(in, MaxColors,
                   {QT_TRANSLATE_NOOP("Journal", "a negative colours count"),
                    QT_TRANSLATE_NOOP("Journal", "more than %1 colours")},
                   &count, &capped, content))
        return false;
    // This is set as soon as the count is read, so a section cut short inside its entries still
    // counts as present with what was read whole.
    content->hasColors = true;
    for (qint32 i = 0; i < count; ++i) {
        QString name;
        in >> name;
        if (cutShort(in, content))
            return false;
        // A long colour name is cut to MaxNameLength without marking the file damaged.
        content->colors.append(ChartColor::fromName(name.left(MaxNameLength)));
    }
    return !capped;
}

bool ChartSettingsFile::readObjects(QDataStream& in, Content* content)
{
    qint32 count = 0;
    bool capped = false;
    if (!readCount(in, MaxObjects,
                   {QT_TRANSLATE_NOOP("Journal", "a negative objects count"),
                    QT_TRANSLATE_NOOP("Journal", "more than %1 objects")},
                   &count, &capped, content))
        return false;
    content->hasObjects = true;
    for (qint32 i = 0; i < count; ++i) {
        ChartObjectData object;
        in >> object.x1 >> object.y1 >> object.x2 >> object.y2 >> object.name;
        if (cutShort(in, content))
            return false;
        int id = 0;
        LogText fault;
        // The checks run in this order and only the first failing one is named. The object is then
        // skipped and counted, and reading goes on with the next one.
        if (!object.hasFinitePrices())
            fault = LogText(QT_TRANSLATE_NOOP("Journal", "an object price that is not a number"));
        else if (object.name.size() > MaxNameLength)
            fault = LogText(QT_TRANSLATE_NOOP("Journal", "an object name longer than %1 characters"),
                            {QString::number(MaxNameLength)});
        else if (object.nameId(&id) == ChartObjectData::IdState::OutOfRange)
            fault = LogText(QT_TRANSLATE_NOOP("Journal", "an object id outside 1..%1"),
                            {QString::number(ChartObjectData::MaxId)});
        if (fault.source()) {
            markDamaged(content, fault);
            ++content->skipped;
            continue;
        }
        content->objects.append(object);
    }
    return !capped;
}

bool ChartSettingsFile::readLevels(QDataStream& in, Content* content)
{
    qint32 count = 0;
    bool capped = false;
    if (!readCount(in, MaxLevels,
                   {QT_TRANSLATE_NOOP("Journal", "a negative levels count"),
                    QT_TRANSLATE_NOOP("Journal", "more than %1 levels")},
                   &count, &capped, content))
        return false;
    content->hasLevels = true;
    for (qint32 i = 0; i < count; ++i) {
        double level = 0.0;
        in >> level;
        if (cutShort(in, content))
            return false;
        if (!std::isfinite(level)) {
            markDamaged(content, LogText(QT_TRANSLATE_NOOP("Journal", "a level that is not a number")));
            ++content->skipped;
            continue;
        }
        content->levels.append(level);
    }
    return !capped;
}

bool ChartSettingsFile::write(const QString& path, const Content& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setVersion(StreamVersion);
    // The sections go out in the order read takes them back: each count first, then its entries.
    out << qint32(content.colors.size());
    for (const ChartColor& color : content.colors)
        out << color.name();
    out << qint32(content.objects.size());
    for (const ChartObjectData& object : content.objects)
        out << qint32(object.x1) << object.y1 << qint32(object.x2) << object.y2 << object.name;
    out << qint32(content.levels.size());
    for (const double level : content.levels)
        out << level;
    // On a failed stream the temporary file is discarded and the old file stays as it was. Only
    // commit replaces it.
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
