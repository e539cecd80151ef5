#pragma once

#include "CandleSeries.h"
#include "CandleStick.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// A candle-history file: no header, then 40-byte records until the end of
// the file, each the bar's open time (qint64) and open, high, low and close
// (doubles), big-endian: exactly what a QDataStream of version Qt_5_0 or
// later writes for these values at its default settings. The codec works on
// whole buffers because a per-value stream is several times slower on files
// of a million bars.
class CandleHistoryFile
{
public:
    static constexpr int RecordSize = 40;
    // More bars than any chart needs, and few enough that a series of them
    // and its merges stay far within what one vector can hold.
    static constexpr qint64 MaxRecords = 20000000;

    // Whether the file is absent or small enough to be read: a larger one is
    // neither read nor rewritten, so it costs nothing but stays as it is.
    static bool fits(const QString& path);

    // The records in file order. A cut-short final record is not a bar and is
    // left out. A file that does not open or does not fit gives none.
    static QVector<CandleStick> readRecords(const QString& path);
    // The file as a series: later records replace earlier ones of the same time.
    static CandleSeries read(const QString& path);
    // The last `count` whole records, in file order; reads only those.
    static QVector<CandleStick> readNewest(const QString& path, int count);
    // Replaces the file whole and atomically: the old file stays intact until
    // the new one is complete. An empty list leaves the file as it was.
    static bool write(const QString& path, const QVector<CandleStick>& bars);
    // Adds one record at the end. A cut-short record left by an interrupted
    // write is cut off first, so the new record starts on a record boundary.
    static bool append(const QString& path, const CandleStick& bar);

    static void encode(const CandleStick& bar, char* record);
    static CandleStick decode(const char* record);
};
