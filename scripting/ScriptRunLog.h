#pragma once

#include <QFile>
#include <QMutex>
#include <QStringList>
#include <QTextStream>

// The log file of one script run: every output chunk as one line, in order.
// Its size is bounded, as every log of the terminal is: the first HeadChars
// characters are written as they come; past them only the newest TailChars
// are kept, and written at the end of the run after one line that says how
// many lines and characters were left out there.
//
// Thread-safe, one call at a time: a thread an ended run left behind may
// still write while the GUI thread opens the next run's file. Each file is
// opened for a run the caller numbers; writing or closing for another number
// does nothing, so an ended run never writes into a later run's file.
class ScriptRunLog
{
public:
    static constexpr qint64 HeadChars = 16 * 1024 * 1024;
    static constexpr qint64 TailChars = 1024 * 1024;

    // Closes the last file and opens `path` afresh for `run`; false when it
    // cannot be opened (the run then goes on without a file).
    bool open(const QString& path, quint64 run);
    bool isOpen() const;
    // Lines of output of `run`, each ending in a line feed.
    void write(quint64 run, const QStringList& lines);
    // Writes what was kept of the end of `run`'s file, and closes it.
    void close(quint64 run);

private:
    void closeLocked();
    void keepInTail(const QString& line);
    void leaveOut(const QStringRef& text);

    mutable QMutex mutex; // guards everything below
    quint64 openRun = 0;
    QFile file;
    QTextStream stream;
    qint64 headWritten = 0;
    bool headFull = false;
    QStringList tail;
    qint64 tailChars = 0;
    qint64 leftOutLines = 0;
    qint64 leftOutChars = 0;
};
