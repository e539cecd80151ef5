/*
 * Builds the system ping command's arguments for each platform and reads its output for the reply
 * time, missed replies and a colour that fits the time.
 */
#include "PingReply.h"

#include <QRegularExpression>
#include <cmath>

namespace PingReply {

QStringList defaultArguments()
{
#ifdef Q_OS_WIN
    return {QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-w"), QStringLiteral("1000")};
#else
    return {QStringLiteral("-O"), QStringLiteral("-i"), QStringLiteral("3")};
#endif
}

QStringList singleArguments()
{
#ifdef Q_OS_WIN
    return {QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-w"), QStringLiteral("1000")};
#else
    return {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("1")};
#endif
}

bool isAcceptableHost(const QString& host)
{
    // A blank host would give ping no host, and a leading '-' would make it an option.
    return !host.trimmed().isEmpty() && !host.startsWith(QLatin1Char('-'));
}

std::optional<int> milliseconds(const QByteArray& output)
{
    const int end = output.indexOf('\0');
    const QString text = QString::fromLatin1(end < 0 ? output : output.left(end));
    // Windows prints "time=12ms" or "time<1ms"; Linux prints "time=0.140 ms".
    static const QRegularExpression pattern(QStringLiteral("time[=<]([0-9]+(?:\\.[0-9]+)?) ?ms"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    // Values above 1e9 are refused so the rounded result fits an int; "time<1ms" reads as 1 and
    // "0.140 ms" rounds to 0.
    if (!ok || value > 1e9)
        return std::nullopt;
    return int(std::lround(value));
}

bool isMissedReply(const QByteArray& line)
{
    return line.startsWith("no answer yet") || line.contains("Unreachable");
}

QString colourFor(int milliseconds)
{
    // Replies under 80 ms, from 80 to 199 ms, and at 200 ms or more each get their own colour;
    // 150, for example, takes the middle one.
    if (milliseconds < 80)
        return QStringLiteral("#1dbf4e");
    if (milliseconds <= 199)
        return QStringLiteral("#e6b800");
    return QStringLiteral("#d32f2f");
}

} // namespace PingReply
