#pragma once

#include <QFile>
#include <QStringList>
#include <QTextStream>

// The log file of one script run: every output chunk as one line, in order.
// Its size is bounded, as every log of the terminal is: the first HeadChars
// characters are written as they come; past them only the newest TailChars
// are kept, and written at the end of the run after one line that says how
// many lines and characters were left out there. One writer at a time (the
// script thread while its run lasts, the GUI thread between runs).
class ScriptRunLog
{
public:
    static constexpr qint64 HeadChars = 16 * 1024 * 1024;
    static constexpr qint64 TailChars = 1024 * 1024;

    // Closes the last file and opens `path` afresh; false when it cannot be
    // opened (the run then goes on without a file).
    bool open(const QString& path);
    bool isOpen() const { return file.isOpen(); }
    // Lines of output, each ending in a line feed.
    void write(const QStringList& lines);
    // Writes what was kept of the end, and closes the file.
    void close();

private:
    void keepInTail(const QString& line);
    void leaveOut(const QStringRef& text);

    QFile file;
    QTextStream stream;
    qint64 headWritten = 0;
    bool headFull = false;
    QStringList tail;
    qint64 tailChars = 0;
    qint64 leftOutLines = 0;
    qint64 leftOutChars = 0;
};
