#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The system ping command as the latency display uses it.
namespace PingReply {

// The local ping's options for the latency reading: on Linux one ping left
// running, an echo every 3 s, reporting a reply missed before the next one;
// elsewhere one echo request with a one-second wait per run.
QStringList defaultArguments();

// The options of a ping that must end by itself: one echo request, a reply
// awaited for at most one second.
QStringList singleArguments();

// A host is handed to ping as one argument; one that would read as an
// option is refused.
bool isAcceptableHost(const QString& host);

// The reply time in whole milliseconds from ping's output ("time=12ms",
// "time<1ms", or "time=0.140 ms"), read up to the first zero byte.
std::optional<int> milliseconds(const QByteArray& output);

// A line of a running ping that says a reply did not come in time.
bool isMissedReply(const QByteArray& line);

// The label colour for a reply time.
QString colourFor(int milliseconds);

} // namespace PingReply
