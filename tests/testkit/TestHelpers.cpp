/*
 * Provides polling waits bounded by a time-out, plus helpers that read and write whole files.
 * Every wait goes through waitUntil, which stretches its time-out by scaledTimeout.
 */
#include "TestHelpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace TestHelpers {

// Sanitized builds run several times slower: waits last longer there, so a
// wait only fails when the awaited thing really does not come.
int scaledTimeout(int timeoutMs)
{
#ifdef VELMARIX_TEST_TIME_SCALE
    // With a scale of 3, a 5000 ms wait becomes 15000 ms.
    return timeoutMs * VELMARIX_TEST_TIME_SCALE;
#else
    return timeoutMs;
#endif
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(scaledTimeout(timeoutMs));
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // zero time-out; qWait keeps events flowing between checks 5 ms apart.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

bool waitForSignals(QSignalSpy& spy, int count, int timeoutMs)
{
    return waitUntil([&] { return spy.count() >= count; }, timeoutMs);
}

bool waitForFile(const QString& path, int timeoutMs, qint64 minSize)
{
    return waitUntil(
        [&] {
            QFileInfo info(path);
            // With minSize 0, existence alone is enough.
            return info.exists() && info.size() >= minSize;
        },
        timeoutMs);
}

QString readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFileBytes(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write also counts as a failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace TestHelpers
