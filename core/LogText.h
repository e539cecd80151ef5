#pragma once

#include <QByteArray>
#include <QDate>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// A log line kept as the program's own English template and the values put
// into it, so the journal can show it in whatever language is chosen later
// while the log file keeps the English. Templates are string literals marked
// with QT_TRANSLATE_NOOP("Journal", ...) (kept by address, never copied).
// Values from outside (a server's text, a path, a symbol name, a script's
// print) are put in as they are and never translated.
class LogText
{
public:
    static constexpr const char* Context = "Journal";

    LogText() = default;
    // `source` has placeholders %1, %2, ... for `args`.
    explicit LogText(const char* source, QStringList args = {});
    // A text from outside, shown as it is in every language.
    static LogText plain(const QString& text);
    // `date` as date.toString(Qt::TextDate) writes it ("Mon Dec 14 2026"
    // in English), the names shown in the chosen language.
    static LogText textDate(const QDate& date);

    // This line followed by a second template (its %1, %2, ... are
    // `tailArgs`), as a throttled line gains the count held back.
    LogText followedBy(const char* tail, const QStringList& tailArgs) const;
    // Marks args[index] as one of the program's own words (a text marked
    // with QT_TRANSLATE_NOOP("Journal", ...)): shown translated too.
    LogText withWordAt(int index) const;
    // Puts a line of the program's own (a reason with values of its own)
    // in place of args[index].
    LogText withLineAt(int index, const LogText& line) const;

    // The line as the log file keeps it.
    QString english() const;
    // The line in the language installed now.
    QString translated() const;

    const char* source() const { return m_source; }
    const QStringList& args() const { return m_args; }

    // Each value capped to `maxChars` (see ShownText).
    LogText withArgsCapped(int maxChars) const;

    // The line in one exact-sized array, as the journal keeps its rows: a
    // plain text costs one byte more than its UTF-8, a template its
    // addresses and values. unpacked() reads what packed() wrote.
    QByteArray packed() const;
    static LogText unpacked(const QByteArray& bytes);

    // Puts args[first + N - 1] in place of each %N of `pattern` in one pass:
    // a value holding "%1" itself is left as it is.
    static QString fill(const QString& pattern, const QStringList& args, int first = 0);

private:
    class Writer;
    class Reader;

    QString text(const QString& main, const QString& tail, const QStringList& args) const;
    bool hasInvalidUtf16() const;
    void write(Writer& out) const;
    static LogText read(Reader& in, int depth);

    const char* m_source = nullptr; // nullptr: m_args[0] is the whole text
    const char* m_tail = nullptr;
    QStringList m_args;
    quint16 m_tailFirstArg = 0;
    quint16 m_wordArgs = 0;               // bit i: args[i] is a word
    QVector<QPair<int, LogText>> m_lines; // lines put in place of args
};

Q_DECLARE_METATYPE(LogText)
