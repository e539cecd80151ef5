#pragma once

#include "ChartColor.h"
#include "ChartObjectData.h"
#include "LogText.h"

#include <QDataStream>
#include <QList>
#include <QString>

// A chart-settings file (".csf"), in QDataStream encoding: the colour count
// and each colour's name, the object count and each object (x1, y1, x2, y2,
// name), the level count and each level.
//
// Reading is bounded: at most MaxColors colours, MaxObjects objects and
// MaxLevels levels, names of at most MaxNameLength characters, files of at
// most MaxFileBytes. Anything beyond, a negative count, a file cut short,
// a price that is not finite or an object id out of range makes the file
// damaged: the entries read whole are kept and `damage` says what was wrong.
class ChartSettingsFile
{
public:
    // Pinned so that any Qt 5 reads and writes the same bytes: 32-bit
    // counts, 64-bit doubles, UTF-16 strings, all big-endian.
    static constexpr QDataStream::Version StreamVersion = QDataStream::Qt_5_0;

    static constexpr int MaxColors = 64;
    // Far more than anyone draws by hand on one chart, few enough that a
    // chart window puts them back in well under a second.
    static constexpr int MaxObjects = 10000;
    static constexpr int MaxLevels = MaxObjects;
    static constexpr int MaxNameLength = 256;
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

    struct Content
    {
        QList<ChartColor> colors;
        QList<ChartObjectData> objects;
        QList<double> levels;
        // A section whose count could not be read is missing; a section cut
        // short holds the entries that were read whole.
        bool hasColors = false;
        bool hasObjects = false;
        bool hasLevels = false;
        // Empty for a whole file; else the first fault found, in English
        // and as a journal line of its own.
        QString damage;
        LogText damageLine;
        // Entries read but left out as unusable (not those past a cap).
        int skipped = 0;
    };

    // False when the file does not open. A file beyond MaxFileBytes opens
    // but is not read: it comes back damaged with nothing in it.
    static bool read(const QString& path, Content* content);
    // Replaces the file whole and atomically.
    static bool write(const QString& path, const Content& content);

private:
    // What a count is wrong for: journal lines of one section.
    struct CountFaults
    {
        const char* negative;
        const char* tooMany; // %1: the cap
    };
    static bool readCount(QDataStream& in, int cap, const CountFaults& faults, qint32* count, bool* capped,
                          Content* content);
    static bool readColors(QDataStream& in, Content* content);
    static bool readObjects(QDataStream& in, Content* content);
    static bool readLevels(QDataStream& in, Content* content);
    static bool cutShort(QDataStream& in, Content* content);
    static void markDamaged(Content* content, const LogText& why);
};
