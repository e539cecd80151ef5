#pragma once

#include <QSignalSpy>
#include <QString>
#include <functional>

// Waiting helpers with a time-out, so a test never hangs on a missing event.
namespace TestHelpers {

// A wait's time-out as this build needs it (longer under the sanitizers).
int scaledTimeout(int timeoutMs);
// Runs the event loop until `condition` holds or `timeoutMs` passes.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// Until the spy has seen at least `count` signals.
bool waitForSignals(QSignalSpy& spy, int count = 1, int timeoutMs = 5000);
// Until a file exists (and, with minSize, holds at least that many bytes).
bool waitForFile(const QString& path, int timeoutMs = 5000, qint64 minSize = 0);
// Reads a whole text file as UTF-8; empty when it cannot be read.
QString readTextFile(const QString& path);
// A whole file's bytes; empty when it cannot be read.
QByteArray readFileBytes(const QString& path);
// Replaces a file's content, creating its folder; false when it failed.
bool writeFileBytes(const QString& path, const QByteArray& content);

} // namespace TestHelpers
