/*
 * Maps server names and logins to folders under the configuration folder and back.
 * serverFolderName percent-encodes, as UTF-8 bytes, each character a file system could refuse or
 * misread, and serverNameFromFolder decodes those escapes, so accountFolder and accountFolders
 * agree on names. Path checks resolve links before comparing. ensurePrivateFolder creates a folder
 * and limits it and its parents up to the product folder to the owner.
 */
#include "AccountPaths.h"

#include "AppConstants.h"

#include <QDir>
#include <QFileInfo>

namespace {

// File names longer than this (in UTF-8 bytes) are refused; common file
// systems stop at 255.
constexpr int MaxFolderNameBytes = 200;

QString percentEncoded(QChar c)
{
    QString out;
    // Each UTF-8 byte becomes %XX in upper-case hex: ':' gives "%3A" and 'é' gives "%C3%A9".
    for (char byte : QString(c).toUtf8())
        out += QStringLiteral("%%1").arg(static_cast<uchar>(byte), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

// Names Windows keeps for devices, whatever the extension.
bool isReservedDeviceName(const QString& name)
{
    // Only the part before the first dot counts, with blanks trimmed and case ignored, so
    // "con.txt" and "Com1.example" are reserved but "console" is not.
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
    if (fixed.contains(base))
        return true;
    // COM and LPT are reserved only with a single digit from 1 to 9: "COM1" is reserved, while
    // "COM0" and "COM10" are not.
    if (base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return base.at(3) >= QLatin1Char('1') && base.at(3) <= QLatin1Char('9');
    return false;
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QVector<AccountPaths::AccountFolder> AccountPaths::accountFolders()
{
    const auto subFolders = [](const QString& path) {
        // QDir lists hidden entries only when asked to, so a folder whose name starts with a dot
        // is skipped.
        return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    };
    QVector<AccountFolder> folders;
    const QString root = configDir();
    for (const QString& serverFolder : subFolders(root)) {
        const QString serverPath = root + QLatin1Char('/') + serverFolder;
        for (const QString& loginFolder : subFolders(serverPath)) {
            bool isNumber = false;
            const qint64 login = loginFolder.toLongLong(&isNumber, 10);
            // Only a folder name that parses as a non-zero base-10 number counts as a login; other
            // folders are skipped.
            if (isNumber && login != 0)
                folders.append(
                    {serverNameFromFolder(serverFolder), login, serverPath + QLatin1Char('/') + loginFolder});
        }
    }
    return folders;
}

QString AccountPaths::productDir()
{
    return QStringLiteral("%1/%2").arg(appDataPath, productName);
}

bool AccountPaths::mustEncode(QChar c)
{
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return true;
    switch (c.unicode()) {
    case '%':
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return false;
    }
}

QString AccountPaths::configDir()
{
    return productDir() + QStringLiteral("/config");
}

QString AccountPaths::accountsFile()
{
    return configDir() + QStringLiteral("/ACCOUNTS");
}

QString AccountPaths::serverFolderName(const QString& serverName)
{
    if (serverName.isEmpty())
        return {};
    QString out;
    for (int i = 0; i < serverName.size(); ++i) {
        const QChar c = serverName.at(i);
        const bool first = i == 0;
        const bool last = i == serverName.size() - 1;
        // A leading dot would hide the folder (and makes "." and ".."); a
        // trailing dot or blank is dropped by Windows; a device name is
        // refused there: encoding the first character keeps it apart.
        const bool encode = mustEncode(c) || (first && c == QLatin1Char('.'))
                            || (last && (c == QLatin1Char('.') || c == QLatin1Char(' ')))
                            || (first && isReservedDeviceName(serverName));
        // Examples: "a/b" gives "a%2Fb", ".srv." gives "%2Esrv%2E", and "CON" gives "%43ON", whose
        // base no longer matches a device name.
        out += encode ? percentEncoded(c) : QString(c);
    }
    // The limit applies after encoding, where each encoded byte takes three: 70 colons make 210
    // bytes and are refused.
    if (out.toUtf8().size() > MaxFolderNameBytes)
        return {};
    return out;
}

QString AccountPaths::serverNameFromFolder(const QString& folderName)
{
    QByteArray bytes;
    const QByteArray utf8 = folderName.toUtf8();
    for (int i = 0; i < utf8.size(); ++i) {
        // A "%" is an escape only when two hex digits follow. Otherwise it is copied as is, so a
        // folder named "100%" keeps its name.
        if (utf8.at(i) == '%' && i + 2 < utf8.size()) {
            const int high = hexValue(QLatin1Char(utf8.at(i + 1)));
            const int low = hexValue(QLatin1Char(utf8.at(i + 2)));
            if (high >= 0 && low >= 0) {
                // Bytes are collected before UTF-8 is rebuilt, so "%C3%A9" gives back 'é'.
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        bytes += utf8.at(i);
    }
    return QString::fromUtf8(bytes);
}

QString AccountPaths::accountFolder(const QString& serverName, qint64 login)
{
    const QString folder = serverFolderName(serverName);
    if (folder.isEmpty())
        return {};
    // Joined, not formatted: an encoded name holds "%".
    return configDir() + QLatin1Char('/') + folder + QLatin1Char('/') + QString::number(login);
}

bool AccountPaths::isInsideConfigDir(const QString& path)
{
    // canonicalFilePath follows links and is empty for a path that does not exist, so a missing
    // folder or target is never inside.
    const QString root = QFileInfo(configDir()).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    if (root.isEmpty() || target.isEmpty())
        return false;
    // The added "/" keeps the configuration folder itself and a sibling such as "config2" out.
    return target.startsWith(root + QLatin1Char('/'));
}

bool AccountPaths::ensurePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    const QString top = QDir::cleanPath(productDir());
    QString current = QDir::cleanPath(path);
    // Walks from `path` up through each parent, ending with the product folder. A path outside it
    // gets no permission change, and folders above the product folder are left as they are.
    while (current.startsWith(top)) {
        QFile::setPermissions(current, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (current == top)
            break;
        current = QFileInfo(current).path();
    }
    return true;
}
