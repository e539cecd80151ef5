#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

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

    // This line followed by a second template (its %1, %2, ... are
    // `tailArgs`), as a throttled line gains the count held back.
    LogText followedBy(const char* tail, const QStringList& tailArgs) const;

    // Marks args[index] as one of the program's own words (a text marked
    // with QT_TRANSLATE_NOOP("Journal", ...)): shown translated too.
    LogText withWordAt(int index) const;

    // The line as the log file keeps it.
    QString english() const;
    // The line in the language installed now.
    QString translated() const;

    const char* source() const { return m_source; }
    const char* tail() const { return m_tail; }
    const QStringList& args() const { return m_args; }
    int tailFirstArg() const { return m_tailFirstArg; }
    quint16 wordArgs() const { return m_wordArgs; } // bit i: args[i] is a word

    // Each value capped to `maxChars` (see ShownText).
    LogText withArgsCapped(int maxChars) const;
    // A line rebuilt from its parts, as the journal keeps them apart.
    static LogText fromParts(const char* source, const char* tail, QStringList args, int tailFirstArg,
                             quint16 wordArgs);

    // Puts args[first + N - 1] in place of each %N of `pattern` in one pass:
    // a value holding "%1" itself is left as it is.
    static QString fill(const QString& pattern, const QStringList& args, int first = 0);

private:
    QString text(const QString& main, const QString& tail, const QStringList& args) const;

    const char* m_source = nullptr; // nullptr: m_args[0] is the whole text
    const char* m_tail = nullptr;
    QStringList m_args;
    int m_tailFirstArg = 0;
    quint16 m_wordArgs = 0;
};

Q_DECLARE_METATYPE(LogText)
