/*
 * Turns a LogText into its English or current-language text and into a compact byte array and
 * back. english() and translated() both go through text() and fill(), which swap each %N for a
 * value, so main and tail templates, word values and nested lines render the same way in either
 * language. packed() runs write() twice through a Writer: the first pass only counts bytes, then
 * the array is sized and the second pass copies. unpacked() walks the same layout with a Reader
 * that checks every read against the end, and gives an empty plain line if any read fails.
 */
#include "LogText.h"

#include "ShownText.h"

#include <QCoreApplication>
#include <cstring>

namespace {

// Only '0' to '9': QChar::isDigit also accepts digits of other scripts, which fill() must not read
// as placeholder numbers.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Bits of the first byte of every packed record.
enum Flag : char { Template = 1, Utf16 = 2 };

constexpr int MaxDepth = 4; // lines put into lines: a bound for a damaged array

} // namespace

// Appends to an array sized ahead: the first pass only counts.
class LogText::Writer
{
public:
    explicit Writer(bool utf16)
        : m_utf16(utf16)
    {}

    void start() { m_out = m_bytes.data(); }
    bool utf16() const { return m_utf16; }
    QByteArray take() { return m_bytes; }
    void reserve() { m_bytes = QByteArray(m_size, Qt::Uninitialized); }

    template <typename T>
    void value(const T& value)
    {
        raw(&value, sizeof value);
    }

    void text(const QString& text, bool withLength = true)
    {
        const QByteArray utf8 = m_utf16 ? QByteArray() : text.toUtf8();
        const void* data = m_utf16 ? static_cast<const void*>(text.utf16()) : utf8.constData();
        // The length is in bytes: a UTF-16 text of 3 QChars gives 6.
        const qint32 length = m_utf16 ? text.size() * qint32(sizeof(QChar)) : utf8.size();
        if (withLength)
            value(length);
        raw(data, size_t(length));
    }

private:
    // While m_out is null (before start()) this only adds to m_size. After reserve() and start()
    // it copies, so both passes must write the same sequence.
    void raw(const void* data, size_t length)
    {
        if (m_out) {
            std::memcpy(m_out, data, length);
            m_out += length;
        } else {
            m_size += int(length);
        }
    }

    const bool m_utf16;
    QByteArray m_bytes;
    char* m_out = nullptr;
    int m_size = 0;
};

class LogText::Reader
{
public:
    Reader(const QByteArray& bytes, bool utf16)
        : m_in(bytes.constData())
        , m_end(bytes.constData() + bytes.size())
        , m_utf16(utf16)
    {}

    bool ok() const { return m_ok; }

    template <typename T>
    T value()
    {
        // If too few bytes remain, this returns a zero T, clears m_ok and leaves the position
        // unchanged.
        T read{};
        if (m_end - m_in < qint64(sizeof read)) {
            m_ok = false;
            return read;
        }
        std::memcpy(&read, m_in, sizeof read);
        m_in += sizeof read;
        return read;
    }

    QString text(qint32 length)
    {
        // A negative length or one past the end clears m_ok.
        if (length < 0 || m_end - m_in < length) {
            m_ok = false;
            return QString();
        }
        const char* data = m_in;
        m_in += length;
        if (m_utf16)
            return QString(reinterpret_cast<const QChar*>(data), length / int(sizeof(QChar)));
        return QString::fromUtf8(data, length);
    }

    QString rest() { return text(qint32(m_end - m_in)); }

private:
    const char* m_in;
    const char* const m_end;
    const bool m_utf16;
    bool m_ok = true;
};

LogText::LogText(const char* source, QStringList args)
    : m_source(source)
    , m_args(std::move(args))
{}

// With m_source null, english(), translated() and packed() all take m_args[0] as the whole text.
LogText LogText::plain(const QString& text)
{
    LogText line;
    line.m_args = QStringList{text};
    return line;
}

LogText LogText::textDate(const QDate& date)
{
    static const char* const days[] = {
        QT_TRANSLATE_NOOP("Journal", "Mon"), QT_TRANSLATE_NOOP("Journal", "Tue"), QT_TRANSLATE_NOOP("Journal", "Wed"),
        QT_TRANSLATE_NOOP("Journal", "Thu"), QT_TRANSLATE_NOOP("Journal", "Fri"), QT_TRANSLATE_NOOP("Journal", "Sat"),
        QT_TRANSLATE_NOOP("Journal", "Sun"),
    };
    static const char* const months[] = {
        QT_TRANSLATE_NOOP("Journal", "Jan"), QT_TRANSLATE_NOOP("Journal", "Feb"), QT_TRANSLATE_NOOP("Journal", "Mar"),
        QT_TRANSLATE_NOOP("Journal", "Apr"), QT_TRANSLATE_NOOP("Journal", "May"), QT_TRANSLATE_NOOP("Journal", "Jun"),
        QT_TRANSLATE_NOOP("Journal", "Jul"), QT_TRANSLATE_NOOP("Journal", "Aug"), QT_TRANSLATE_NOOP("Journal", "Sep"),
        QT_TRANSLATE_NOOP("Journal", "Oct"), QT_TRANSLATE_NOOP("Journal", "Nov"), QT_TRANSLATE_NOOP("Journal", "Dec"),
    };
    const QString written = date.toString(Qt::TextDate);
    // An invalid date keeps whatever toString() wrote, with nothing to translate.
    if (!date.isValid())
        return plain(written);
    // The week day, the month, the day and the year, in each language's order.
    const LogText line =
        LogText(QT_TRANSLATE_NOOP("Journal", "%1 %2 %3 %4"),
                {QString::fromLatin1(days[date.dayOfWeek() - 1]), QString::fromLatin1(months[date.month() - 1]),
                 QString::number(date.day()), QString::number(date.year())})
            .withWordAt(0)
            .withWordAt(1);
    // Under a system locale of other names the file keeps those, as shown.
    return line.english() == written ? line : plain(written);
}

LogText LogText::followedBy(const char* tail, const QStringList& tailArgs) const
{
    LogText line = *this;
    if (!m_source) {
        // A plain text gains its tail as a template of its own.
        line.m_source = "%1";
    }
    line.m_tail = tail;
    // The tail's values follow the main ones. With 2 main args and tailArgs {"5"}, m_tailFirstArg
    // is 2, so the tail's %1 reads args[2].
    line.m_tailFirstArg = quint16(line.m_args.size());
    line.m_args += tailArgs;
    return line;
}

LogText LogText::withWordAt(int index) const
{
    LogText line = *this;
    // m_wordArgs has 16 bits, so indices outside 0 to 15 are ignored.
    if (index >= 0 && index < 16)
        line.m_wordArgs |= quint16(1u << index);
    return line;
}

LogText LogText::withLineAt(int index, const LogText& inner) const
{
    LogText line = *this;
    if (index < 0 || index >= line.m_args.size())
        return line;
    // The inner line's English goes into args, so english() never needs m_lines. A plain inner
    // line is not kept because it has nothing to translate.
    line.m_args[index] = inner.english();
    if (inner.m_source)
        line.m_lines.append({index, inner});
    return line;
}

LogText LogText::withArgsCapped(int maxChars) const
{
    LogText line = *this;
    for (QString& arg : line.m_args) {
        if (arg.size() > maxChars)
            arg = ShownText::capped(arg, maxChars);
    }
    for (auto& inner : line.m_lines)
        inner.second = inner.second.withArgsCapped(maxChars);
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
    // A word value is translated using its own text as the key.
    for (int i = 0; i < args.size() && i < 16; ++i) {
        if (m_wordArgs & (1u << i))
            args[i] = QCoreApplication::translate(Context, args.at(i).toUtf8().constData());
    }
    // Nested lines take their slot's place after the word pass, in the current language.
    for (const auto& inner : m_lines)
        args[inner.first] = inner.second.translated();
    return text(QCoreApplication::translate(Context, m_source),
                m_tail ? QCoreApplication::translate(Context, m_tail) : QString(), args);
}

QString LogText::text(const QString& main, const QString& tail, const QStringList& args) const
{
    if (!m_tail)
        return fill(main, args);
    // The main template sees only its own values, so a %3 in a main part with 2 values stays
    // literal instead of reaching the tail's.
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
        // At most two digits are read: "%123" is read as %12 followed by a literal '3'.
        while (end < size && end < i + 3 && isAsciiDigit(pattern.at(end)))
            number = number * 10 + (pattern.at(end++).unicode() - '0');
        const int index = first + number - 1;
        // %0, or a number past the values (%9 with 2 values), is copied literally.
        if (number > 0 && index < args.size())
            result += args.at(index);
        else
            result += pattern.midRef(i, end - i);
        i = end;
    }
    return result;
}

// UTF-8 would not keep a lone surrogate: such a line keeps UTF-16 units.
bool LogText::hasInvalidUtf16() const
{
    for (const QString& arg : m_args) {
        if (!QStringView(arg).isValidUtf16())
            return true;
    }
    for (const auto& inner : m_lines) {
        if (inner.second.hasInvalidUtf16())
            return true;
    }
    return false;
}

QByteArray LogText::packed() const
{
    if (!m_source) {
        // The common line (a script's print): one pass, nothing spare kept.
        const QString& text = m_args.isEmpty() ? QString() : m_args.first();
        if (!QStringView(text).isValidUtf16()) {
            // The Utf16 flag, then the raw UTF-16 units, with no length prefix since the text runs
            // to the end.
            QByteArray bytes(1, char(Utf16));
            bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * int(sizeof(QChar)));
            return QByteArray(bytes.constData(), bytes.size());
        }
        const QByteArray utf8 = text.toUtf8();
        QByteArray bytes(1 + utf8.size(), Qt::Uninitialized);
        bytes[0] = 0;
        std::memcpy(bytes.data() + 1, utf8.constData(), size_t(utf8.size()));
        return bytes;
    }
    // One encoding serves the whole tree, chosen by whether any value anywhere is invalid UTF-16.
    Writer out(hasInvalidUtf16());
    write(out);
    out.reserve();
    out.start();
    write(out);
    return out.take();
}

void LogText::write(Writer& out) const
{
    // Nested records carry the outer writer's Utf16 bit, because the Reader takes its mode from
    // the first byte only.
    const char flags = char((m_source ? Template : 0) | (out.utf16() ? Utf16 : 0));
    out.value(flags);
    if (!m_source) {
        out.text(m_args.value(0), false);
        return;
    }
    // The template addresses are written as pointer bytes, so they only make sense within the same
    // running process, where the literals live.
    out.value(m_source);
    out.value(m_tail);
    out.value(m_tailFirstArg);
    out.value(m_wordArgs);
    out.value(quint16(m_args.size()));
    for (const QString& arg : m_args)
        out.text(arg);
    out.value(quint16(m_lines.size()));
    // Each nested line is its slot index followed by a full record; withLineAt keeps only template
    // lines.
    for (const auto& inner : m_lines) {
        out.value(quint16(inner.first));
        inner.second.write(out);
    }
}

LogText LogText::unpacked(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return plain(QString());
    // The mode is read from the first byte and applied to the whole tree.
    Reader in(bytes, bytes.at(0) & Utf16);
    const LogText line = read(in, 0);
    return in.ok() ? line : plain(QString());
}

LogText LogText::read(Reader& in, int depth)
{
    const char flags = in.value<char>();
    if (!(flags & Template))
        return plain(in.rest());
    LogText line(in.value<const char*>());
    line.m_tail = in.value<const char*>();
    line.m_tailFirstArg = in.value<quint16>();
    line.m_wordArgs = in.value<quint16>();
    const quint16 count = in.value<quint16>();
    // Each value is preceded by its qint32 byte length; the loop stops at the first failed read.
    for (int i = 0; i < count && in.ok(); ++i)
        line.m_args << in.text(in.value<qint32>());
    const quint16 lines = in.value<quint16>();
    // Past MaxDepth levels, nested lines are no longer read.
    for (int i = 0; i < lines && in.ok() && depth < MaxDepth; ++i) {
        const int index = in.value<quint16>();
        const LogText inner = read(in, depth + 1);
        // A nested record with an out-of-range slot is read through but dropped.
        if (index < line.m_args.size())
            line.m_lines.append({index, inner});
    }
    return line;
}
