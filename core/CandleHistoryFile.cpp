/*
 * Reads and writes candle-history files as fixed 40-byte big-endian records, encoding whole
 * buffers at a time. Reading checks the size cap first and seeks straight to the wanted records.
 * write replaces the file through QSaveFile, and append trims a torn tail before adding one
 * record.
 */
#include "CandleHistoryFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {
// Chunks of 65536 records (2,621,440 bytes) bound the size of each read or write buffer.
constexpr qint64 RecordsPerChunk = 65536;

void putDouble(double value, char* out)
{
    // memcpy takes the double's 64-bit pattern without breaking aliasing rules, and that pattern
    // is then stored big-endian.
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToBigEndian(bits, out);
}

double takeDouble(const char* in)
{
    const quint64 bits = qFromBigEndian<quint64>(in);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace

void CandleHistoryFile::encode(const CandleStick& bar, char* record)
{
    qToBigEndian(bar.time, record);
    putDouble(bar.open, record + 8);
    putDouble(bar.high, record + 16);
    putDouble(bar.low, record + 24);
    putDouble(bar.close, record + 32);
}

CandleStick CandleHistoryFile::decode(const char* record)
{
    CandleStick bar;
    bar.time = qFromBigEndian<qint64>(record);
    bar.open = takeDouble(record + 8);
    bar.high = takeDouble(record + 16);
    bar.low = takeDouble(record + 24);
    bar.close = takeDouble(record + 32);
    return bar;
}

bool CandleHistoryFile::fits(const QString& path)
{
    // An absent file has size 0, so it fits. Only whole records are counted, so 20000000 records
    // followed by a partial one still fit.
    return QFileInfo(path).size() / RecordSize <= MaxRecords;
}

QVector<CandleStick> CandleHistoryFile::readRecords(const QString& path)
{
    return readNewest(path, int(MaxRecords));
}

QVector<CandleStick> CandleHistoryFile::readNewest(const QString& path, int count)
{
    QVector<CandleStick> bars;
    QFile file(path);
    if (count <= 0 || !file.open(QIODevice::ReadOnly) || file.size() / RecordSize > MaxRecords)
        return bars;
    // Whole records only: a cut-short final record is no bar.
    const qint64 records = file.size() / RecordSize;
    // With 10 records and count 3, skipped is 7 and reading starts at byte 280. With a count above
    // the record count, nothing is skipped.
    const qint64 skipped = std::max<qint64>(0, records - count);
    if (!file.seek(skipped * RecordSize))
        return bars;
    bars.reserve(int(records - skipped));
    QByteArray pending; // at most one partial record
    for (;;) {
        QByteArray data = file.read(RecordsPerChunk * RecordSize);
        if (data.isEmpty())
            break;
        if (!pending.isEmpty())
            data.prepend(pending);
        const int whole = data.size() / RecordSize;
        for (int i = 0; i < whole; ++i)
            bars.append(decode(data.constData() + i * RecordSize));
        // Leftover bytes carry into the next chunk, and a leftover at the end of the file is
        // dropped.
        pending = data.mid(whole * RecordSize);
    }
    return bars;
}

CandleSeries CandleHistoryFile::read(const QString& path)
{
    return CandleSeries(readRecords(path));
}

bool CandleHistoryFile::write(const QString& path, const QVector<CandleStick>& bars)
{
    if (bars.isEmpty())
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(int(RecordsPerChunk * RecordSize), Qt::Uninitialized);
    for (int from = 0; from < bars.size(); from += int(RecordsPerChunk)) {
        const int count = qMin(int(RecordsPerChunk), bars.size() - from);
        for (int i = 0; i < count; ++i)
            encode(bars.at(from + i), chunk.data() + i * RecordSize);
        if (file.write(chunk.constData(), qint64(count) * RecordSize) != qint64(count) * RecordSize) {
            // After cancelWriting, commit fails and discards the temporary file, so the old file
            // stays and false is returned.
            file.cancelWriting();
            break;
        }
    }
    return file.commit();
}

bool CandleHistoryFile::append(const QString& path, const CandleStick& bar)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 whole = file.size() - file.size() % RecordSize;
    // Without this trim, a partial record from an interrupted write would shift every later record
    // off the 40-byte grid.
    if (whole != file.size() && !file.resize(whole))
        return false;
    char record[RecordSize];
    encode(bar, record);
    return file.seek(whole) && file.write(record, RecordSize) == RecordSize && file.flush();
}
