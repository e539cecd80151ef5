#pragma once

#include "ChartColor.h"
#include "ChartObjectData.h"

#include <QDataStream>
#include <QList>
#include <QString>

// A chart-settings file (".csf"), in QDataStream encoding: the colour count
// and each colour's name, the object count and each object (x1, y1, x2, y2,
// name), the level count and each level.
class ChartSettingsFile
{
public:
    // Pinned so that any Qt 5 reads and writes the same bytes: 32-bit
    // counts, 64-bit doubles, UTF-16 strings, all big-endian.
    static constexpr QDataStream::Version StreamVersion = QDataStream::Qt_5_0;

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
    };

    // False when the file does not open.
    static bool read(const QString& path, Content* content);
    // Replaces the file whole and atomically.
    static bool write(const QString& path, const Content& content);

private:
    static bool readCount(QDataStream& in, qint32* count);
    static void readColors(QDataStream& in, Content* content);
    static void readObjects(QDataStream& in, Content* content);
    static void readLevels(QDataStream& in, Content* content);
};
