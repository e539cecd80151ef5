/*
 * Maps each file name to a path in one account folder and sends every read and write through
 * AccountFileReader and AccountFileWriter, choosing text or binary mode and a size limit per name.
 * writeFile sets an oversized file aside before replacing it, so nothing unread is lost; readFile
 * turns any reader status but Ok into nothing. The typed pairs turn lists, chart lines, JSON and
 * raw bytes into file content and back. The window state travels with a separate checksum file,
 * written after it and checked on every read. An empty folder makes every read answer nothing and
 * every write return false.
 */
#include "WorkspaceFiles.h"

#include "AccountFileReader.h"
#include "AccountFileWriter.h"
#include "AccountPaths.h"
#include "Logger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// The file names inside the account folder; filePath joins each to the folder with a '/'.
const QString LoginName = QStringLiteral("login");
const QString SymbolsName = QStringLiteral("symbols");
const QString ChartsName = QStringLiteral("charts");
const QString LayoutName = QStringLiteral("layout");
const QString WindowStateName = QStringLiteral("windowState");
const QString WindowStateSumName = QStringLiteral("windowState.sha256");
const QString ShownSymbolsName = QStringLiteral("shown_symbols.json");

// How much each file may sensibly hold; the layout and window state are a
// few kilobytes, a very long market watch a few hundred.
constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;

// Names not listed here, the checksum file among them, get the largest limit, 8 MiB.
qint64 sizeLimit(const QString& name)
{
    if (name == LoginName)
        return 64 * KiB;
    if (name == LayoutName || name == WindowStateName)
        return 4 * MiB;
    return 8 * MiB; // "symbols", "charts", "shown_symbols.json"
}

// The first line of a text file, without its line end.
QString firstLine(const QByteArray& content)
{
    // Decoded as local 8-bit text; only a '\n' ends the line, so section returns the whole text
    // when there is none.
    const QString text = QString::fromLocal8Bit(content);
    return text.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

WorkspaceFiles::WorkspaceFiles(const QString& folder)
    : m_folder(folder)
{}

WorkspaceFiles WorkspaceFiles::forAccount(const QString& serverName, qint64 login)
{
    return WorkspaceFiles(AccountPaths::accountFolder(serverName, login));
}

bool WorkspaceFiles::exists() const
{
    // Checked first because a QDir of an empty path names the current directory.
    return isValid() && QDir(m_folder).exists();
}

QString WorkspaceFiles::filePath(const QString& name) const
{
    return m_folder + QLatin1Char('/') + name;
}

std::optional<QByteArray> WorkspaceFiles::readFile(const QString& name, bool text) const
{
    if (!isValid())
        return std::nullopt;
    // The reader applies this name's limit; any status but Ok, too large or unopened alike, reads
    // as nothing, so callers cannot tell a missing file from a refused one.
    const AccountFileReader::Result file = AccountFileReader::read(
        filePath(name), sizeLimit(name), text ? AccountFileReader::Mode::Text : AccountFileReader::Mode::Binary);
    if (file.status != AccountFileReader::Status::Ok)
        return std::nullopt;
    return file.content;
}

// A file refused for its size was never read, so replacing it would lose
// whatever it holds: it is kept aside first, or nothing is written.
bool WorkspaceFiles::writeFile(const QString& name, const QByteArray& content, bool text) const
{
    if (!isValid())
        return false;
    const QString path = filePath(name);
    // Checked before every write: a file over this name's limit is renamed with an "oversized"
    // tag, and the journal records either outcome; if the rename failed, false is returned and the
    // file stays as it was.
    if (AccountFileReader::isTooLarge(path, sizeLimit(name))) {
        const QString aside = AccountFileReader::keepAside(path, QStringLiteral("oversized"));
        Logger::instance()->log(
            QStringLiteral("Terminal"),
            aside.isEmpty()
                ? LogText(QT_TRANSLATE_NOOP(
                              "Journal",
                              "The file %1 is too large to read and could not be kept aside; it was left unchanged."),
                          {path})
                : LogText(QT_TRANSLATE_NOOP("Journal", "The file %1 was too large to read; it was kept as %2."),
                          {path, aside}));
        if (aside.isEmpty())
            return false;
    }
    return AccountFileWriter::write(path, content,
                                    text ? AccountFileWriter::Mode::Text : AccountFileWriter::Mode::Binary);
}

bool WorkspaceFiles::writeTextLines(const QString& name, const QStringList& lines) const
{
    QByteArray content;
    // Each line ends in '\n', the last one too, so an empty list writes an empty file.
    for (const QString& line : lines)
        content += line.toLocal8Bit() + '\n';
    return writeFile(name, content, true);
}

bool WorkspaceFiles::writeLogin(qint64 login, const QString& serverUrl) const
{
    // Example: login 42 and URL u give "42;;u", three fields with an empty middle one, which
    // readLogin parses back.
    const QString line = QStringLiteral("%1;;%2").arg(login).arg(serverUrl);
    return writeFile(LoginName, line.toLocal8Bit(), true);
}

WorkspaceFiles::LoginFile WorkspaceFiles::readLogin() const
{
    LoginFile result;
    const std::optional<QByteArray> content = readFile(LoginName, true);
    if (!content)
        return result;
    // Opened is set even when the first line does not split into exactly three fields; password
    // and server address then stay empty.
    result.opened = true;
    const QStringList fields = firstLine(*content).split(QLatin1Char(';'));
    if (fields.size() == 3) {
        result.password = fields.at(1);
        result.serverAddress = fields.at(2);
    }
    return result;
}

bool WorkspaceFiles::blankLoginPassword() const
{
    const std::optional<QByteArray> content = readFile(LoginName, true);
    if (!content)
        return false;
    // Only the first line is read, and only it is written back once its middle field is emptied; a
    // line of other than three fields leaves the file untouched and returns false.
    QStringList fields = firstLine(*content).split(QLatin1Char(';'));
    if (fields.size() != 3)
        return false;
    fields[1].clear();
    return writeFile(LoginName, fields.join(QLatin1Char(';')).toLocal8Bit(), true);
}

bool WorkspaceFiles::writeSymbols(const QStringList& symbols) const
{
    return writeTextLines(SymbolsName, symbols);
}

std::optional<QStringList> WorkspaceFiles::readSymbols() const
{
    const std::optional<QByteArray> content = readFile(SymbolsName, true);
    if (!content)
        return std::nullopt;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Any run of spaces, tabs or line ends separates names and empty pieces are dropped, so an
    // empty file gives an empty list rather than nothing.
    return QString::fromLocal8Bit(*content).split(blanks, Qt::SkipEmptyParts);
}

bool WorkspaceFiles::writeCharts(const QList<WorkspaceChart>& charts) const
{
    QStringList lines;
    for (const WorkspaceChart& chart : charts) {
        // A chart without a symbol is left out; fromLine would reject its line anyway.
        if (!chart.symbol.isEmpty())
            lines.append(chart.toLine());
    }
    return writeTextLines(ChartsName, lines);
}

std::optional<QList<WorkspaceChart>> WorkspaceFiles::readCharts() const
{
    const std::optional<QByteArray> content = readFile(ChartsName, true);
    if (!content)
        return std::nullopt;
    QList<WorkspaceChart> charts;
    // Lines that fromLine rejects, the empty piece after the final line end among them, are
    // skipped without a count.
    for (const QString& line : QString::fromLocal8Bit(*content).split(QLatin1Char('\n'))) {
        if (const std::optional<WorkspaceChart> chart = WorkspaceChart::fromLine(line))
            charts.append(*chart);
    }
    return charts;
}

bool WorkspaceFiles::writeLayout(const QByteArray& geometry) const
{
    // Binary mode: the geometry bytes are stored as they are.
    return writeFile(LayoutName, geometry, false);
}

std::optional<QByteArray> WorkspaceFiles::readLayout() const
{
    return readFile(LayoutName, false);
}

namespace {

QByteArray stateChecksum(const QByteArray& state)
{
    // SHA-256 as lower-case hex, 64 characters, the form written to the checksum file.
    return QCryptographicHash::hash(state, QCryptographicHash::Sha256).toHex();
}

} // namespace

// The checksum goes straight to AccountFileWriter in its default mode, not through writeFile, and
// only after the state write succeeded.
bool WorkspaceFiles::writeWindowState(const QByteArray& state) const
{
    // State first: a write cut short between the two leaves a mismatch,
    // which is skipped, never a checksum that vouches for other bytes.
    return writeFile(WindowStateName, state, false)
           && AccountFileWriter::write(filePath(WindowStateSumName), stateChecksum(state) + '\n');
}

std::optional<QByteArray> WorkspaceFiles::readWindowState(QString* problem) const
{
    // A missing or unreadable state file gives nothing without touching problem; only a checksum
    // that is missing or wrong fills it.
    const std::optional<QByteArray> state = readFile(WindowStateName, false);
    if (!state)
        return std::nullopt;
    const std::optional<QByteArray> sum = readFile(WindowStateSumName, false);
    QString why;
    // The stored sum is trimmed and lower-cased before the comparison, so a trailing line end or
    // upper-case hex still matches; the reasons are untranslated journal source text.
    if (!sum)
        why = QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "it has no checksum"));
    else if (sum->trimmed().toLower() != stateChecksum(*state))
        why = QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "it does not match its checksum"));
    if (why.isEmpty())
        return state;
    if (problem)
        *problem = why;
    return std::nullopt;
}

bool WorkspaceFiles::writeShownSymbols(const QStringList& symbols) const
{
    // Indented so the file stays readable by hand; the names keep their order.
    const QJsonDocument document(QJsonArray::fromStringList(symbols));
    return writeFile(ShownSymbolsName, document.toJson(QJsonDocument::Indented), false);
}

QStringList WorkspaceFiles::readShownSymbols() const
{
    // Folds "nothing saved" into an empty list, for callers that need no difference.
    return readShownSymbolSelection().value_or(QStringList());
}

std::optional<QStringList> WorkspaceFiles::readShownSymbolSelection() const
{
    const std::optional<QByteArray> content = readFile(ShownSymbolsName, false);
    if (!content)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*content);
    if (!document.isArray())
        return std::nullopt;
    QStringList symbols;
    // An element that is not a string becomes an empty name rather than failing the read.
    for (const QJsonValue& value : document.array())
        symbols.append(value.toString());
    return symbols;
}
