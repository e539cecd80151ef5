/*
 * open() resets every counter and truncates the file for a run. write() streams lines until the
 * head budget is spent; after that keepInTail() holds the newest in memory and leaveOut() counts
 * what it drops. closeLocked() writes the notice and the tail, then closes. Each public method
 * holds the mutex for its whole body.
 */
#include "ScriptRunLog.h"

bool ScriptRunLog::open(const QString& path, quint64 run)
{
    QMutexLocker lock(&mutex);
    closeLocked();
    openRun = run;
    headWritten = 0;
    headFull = false;
    tail.clear();
    tailChars = leftOutLines = leftOutChars = 0;
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return false;
    stream.setDevice(&file);
    return true;
}

bool ScriptRunLog::isOpen() const
{
    QMutexLocker lock(&mutex);
    return file.isOpen();
}

void ScriptRunLog::write(quint64 run, const QStringList& lines)
{
    QMutexLocker lock(&mutex);
    if (run != openRun || !file.isOpen())
        return;
    for (const QString& line : lines) {
        // Once a line did not fit, the rest goes to the tail: the file keeps its order.
        if (!headFull && headWritten + line.size() <= HeadChars) {
            stream << line;
            headWritten += line.size();
        } else {
            headFull = true;
            keepInTail(line);
        }
    }
}

// The newest output only: older lines make room, and a single line longer
// than the whole tail keeps its end.
void ScriptRunLog::keepInTail(const QString& line)
{
    tail << line;
    tailChars += line.size();
    // Keeps at least the newest line.
    while (tailChars > TailChars && tail.size() > 1) {
        const QString oldest = tail.takeFirst();
        tailChars -= oldest.size();
        leaveOut(QStringRef(&oldest));
    }
    if (tailChars > TailChars) {
        QString& only = tail.first();
        // Example: a lone tail line of TailChars + 500 characters loses its first 500, counted as
        // left out.
        const int cut = int(tailChars - TailChars);
        leaveOut(only.leftRef(cut));
        only.remove(0, cut);
        tailChars = only.size();
    }
}

void ScriptRunLog::leaveOut(const QStringRef& text)
{
    leftOutChars += text.size();
    // Lines end in a line feed, so a whole dropped line counts as one.
    leftOutLines += text.count(QLatin1Char('\n'));
}

void ScriptRunLog::close(quint64 run)
{
    QMutexLocker lock(&mutex);
    if (run == openRun)
        closeLocked();
}

void ScriptRunLog::closeLocked()
{
    if (!file.isOpen())
        return;
    // The notice appears only when something was dropped.
    if (leftOutChars > 0) {
        stream << QStringLiteral("[... %1 lines (%2 characters) of output left out here: a run log keeps its "
                                 "first %3 and last %4 characters ...]\n")
                      .arg(leftOutLines)
                      .arg(leftOutChars)
                      .arg(HeadChars)
                      .arg(TailChars);
    }
    for (const QString& line : qAsConst(tail))
        stream << line;
    tail.clear();
    tailChars = 0;
    stream.flush();
    file.close();
}
