#include "LogText.h"

#include "ShownText.h"

#include <QCoreApplication>

namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

} // namespace

LogText::LogText(const char* source, QStringList args)
    : m_source(source)
    , m_args(std::move(args))
{
}

LogText LogText::plain(const QString& text)
{
    LogText line;
    line.m_args = QStringList{text};
    return line;
}

LogText LogText::fromParts(const char* source, const char* tail, QStringList args, int tailFirstArg,
                           quint16 wordArgs)
{
    LogText line(source, std::move(args));
    line.m_tail = tail;
    line.m_tailFirstArg = tailFirstArg;
    line.m_wordArgs = wordArgs;
    return line;
}

LogText LogText::withWordAt(int index) const
{
    LogText line = *this;
    if (index >= 0 && index < 16)
        line.m_wordArgs |= quint16(1u << index);
    return line;
}

LogText LogText::followedBy(const char* tail, const QStringList& tailArgs) const
{
    LogText line = *this;
    if (!m_source) {
        // A plain text gains its tail as a template of its own.
        line.m_source = "%1";
    }
    line.m_tail = tail;
    line.m_tailFirstArg = line.m_args.size();
    line.m_args += tailArgs;
    return line;
}

LogText LogText::withArgsCapped(int maxChars) const
{
    LogText line = *this;
    for (QString& arg : line.m_args) {
        if (arg.size() > maxChars)
            arg = ShownText::capped(arg, maxChars);
    }
    return line;
}

QString LogText::english() const
{
    if (!m_source)
        return m_args.value(0);
    return text(QString::fromUtf8(m_source), m_tail ? QString::fromUtf8(m_tail) : QString(), m_args);
}

QString LogText::translated() const
{
    if (!m_source)
        return m_args.value(0);
    QStringList args = m_args;
    for (int i = 0; i < args.size() && i < 16; ++i) {
        if (m_wordArgs & (1u << i))
            args[i] = QCoreApplication::translate(Context, args.at(i).toUtf8().constData());
    }
    return text(QCoreApplication::translate(Context, m_source),
                m_tail ? QCoreApplication::translate(Context, m_tail) : QString(), args);
}

QString LogText::text(const QString& main, const QString& tail, const QStringList& args) const
{
    if (!m_tail)
        return fill(main, args);
    return fill(main, args.mid(0, m_tailFirstArg)) + fill(tail, args, m_tailFirstArg);
}

QString LogText::fill(const QString& pattern, const QStringList& args, int first)
{
    QString result;
    result.reserve(pattern.size());
    const int size = pattern.size();
    int i = 0;
    while (i < size) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%') || i + 1 >= size || !isAsciiDigit(pattern.at(i + 1))) {
            result += c;
            ++i;
            continue;
        }
        int end = i + 1;
        int number = 0;
        while (end < size && end < i + 3 && isAsciiDigit(pattern.at(end)))
            number = number * 10 + (pattern.at(end++).unicode() - '0');
        const int index = first + number - 1;
        if (number > 0 && index < args.size())
            result += args.at(index);
        else
            result += pattern.midRef(i, end - i);
        i = end;
    }
    return result;
}
