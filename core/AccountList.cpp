/*
 * Reads and rewrites the account list as a JSON array of objects, matching entries by a login read
 * as a number plus the server name. read sorts the file into missing, unreadable, too large,
 * corrupt or ok. Each update (mergeEntry, markOnline, removeEntries) goes through readForUpdate,
 * builds a new array and hands it to write, which blanks password values before the file writer
 * stores it. A corrupt or oversized file is moved aside by keepFileAside before a fresh list
 * starts, while an unreadable one stops the update. Nothing but the path is kept between calls, so
 * each update reads the file again.
 */
#include "AccountList.h"

#include "AccountFileReader.h"
#include "AccountFileWriter.h"
#include "AccountPaths.h"
#include "Logger.h"

#include <QFile>
#include <QJsonDocument>

namespace {

const QString AccountKey = QStringLiteral("account");
const QString ServerNameKey = QStringLiteral("server_name");
const QString StatusKey = QStringLiteral("status");
const QString MasterPasswordKey = QStringLiteral("master_password");
const QString InvestorPasswordKey = QStringLiteral("investor_password");

// Whether `value` is an entry of that login and server, however the login
// was written.
bool isEntryOf(const QJsonValue& value, qint64 login, const QString& serverName)
{
    // The login > 0 test means a login of 0 or below matches no entry, so removeEntries then keeps
    // everything and markOnline marks every object offline. The server name must match exactly,
    // case included.
    return value.isObject() && login > 0 && AccountList::loginOf(value.toObject()) == login
           && value.toObject().value(ServerNameKey).toString() == serverName;
}

} // namespace

qint64 AccountList::loginOf(const QJsonObject& entry)
{
    const QJsonValue account = entry.value(AccountKey);
    if (account.isDouble()) {
        const double number = account.toDouble();
        // A JSON number counts only as a whole number from 1 to 9.0e15, a range a double holds
        // exactly. So 5001 gives 5001, while 5001.5, 0 and -3 give 0. The range test runs before
        // the cast, so an out-of-range value is never converted.
        return number >= 1 && number <= 9.0e15 && number == double(qint64(number)) ? qint64(number) : 0;
    }
    bool isNumber = false;
    const qint64 login = account.toString().toLongLong(&isNumber, 10);
    return isNumber && login > 0 ? login : 0;
}

AccountList::AccountList(const QString& path)
    : m_path(path)
{}

AccountList::AccountList()
    : AccountList(AccountPaths::accountsFile())
{}

AccountList::ReadResult AccountList::read() const
{
    ReadResult result;
    const AccountFileReader::Result file = AccountFileReader::read(m_path, MaxBytes);
    switch (file.status) {
    case AccountFileReader::Status::Missing:
        return result;
    case AccountFileReader::Status::Unreadable:
        result.status = Status::Unreadable;
        return result;
    case AccountFileReader::Status::TooLarge:
        result.status = Status::TooLarge;
        return result;
    case AccountFileReader::Status::Ok:
        break;
    }
    const QByteArray& content = file.content;
    // An empty file holds nothing worth keeping.
    if (content.trimmed().isEmpty()) {
        result.status = Status::Ok;
        return result;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    // Valid JSON that is not an array, such as a single object, is Corrupt too, so it is set aside
    // rather than overwritten.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        result.status = Status::Corrupt;
        return result;
    }
    result.entries = document.array();
    result.status = Status::Ok;
    return result;
}

QString AccountList::entryKey(const QJsonObject& entry)
{
    const qint64 login = loginOf(entry);
    const QString serverName = entry.value(ServerNameKey).toString();
    // With a usable login the key is numeric: {"account":"05001","server_name":"Demo"} gives
    // "5001@Demo". Without one the raw text is used: "abc" gives "abc@Demo". A non-integral number
    // has no text, so it gives "@Demo".
    return login > 0 ? entryKey(login, serverName) : entry.value(AccountKey).toString() + QLatin1Char('@') + serverName;
}

QString AccountList::entryKey(qint64 login, const QString& serverName)
{
    return QString::number(login) + QLatin1Char('@') + serverName;
}

bool AccountList::mergeEntry(const QJsonObject& entry, bool investor)
{
    QJsonArray entries;
    if (!readForUpdate(&entries))
        return false;
    const QString key = entryKey(entry);
    // Built anew in one pass: a list holding many copies of the account
    // costs no more than a list of as many others.
    QJsonArray merged;
    bool found = false;
    for (const QJsonValue& value : qAsConst(entries)) {
        if (!value.isObject() || entryKey(value.toObject()) != key) {
            merged.append(value);
            continue;
        }
        // One entry per account and server: a list that holds more
        // (written by hand, or by an older version) keeps the first.
        if (found)
            continue;
        found = true;
        QJsonObject element = value.toObject();
        // Only the key `investor` selects is set, and only to empty text. The password itself
        // never enters the list, and the other password key is left as the entry had it.
        if (entry.contains(MasterPasswordKey) || entry.contains(InvestorPasswordKey))
            element.insert(investor ? InvestorPasswordKey : MasterPasswordKey, QString());
        // The status always comes from the new entry. If the new entry has none, inserting the
        // undefined value removes the existing status key, since QJsonObject::insert removes a key
        // given Undefined.
        element.insert(StatusKey, entry.value(StatusKey));
        merged.append(element);
    }
    if (!found)
        merged.append(entry);
    return write(merged);
}

bool AccountList::markOnline(qint64 login, const QString& serverName)
{
    // This check comes first because readForUpdate treats a missing file as an empty list, and
    // marking would otherwise create a list that never existed.
    if (!QFile::exists(m_path))
        return false;
    QJsonArray entries;
    if (!readForUpdate(&entries))
        return false;
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).isObject())
            continue;
        QJsonObject element = entries.at(i).toObject();
        // Every object is rewritten, so exactly the matching entries become "online". Every other
        // object, including those without a usable login, becomes "offline".
        element.insert(StatusKey,
                       isEntryOf(element, login, serverName) ? QStringLiteral("online") : QStringLiteral("offline"));
        entries.replace(i, element);
    }
    return write(entries);
}

bool AccountList::removeEntries(qint64 login, const QString& serverName)
{
    QJsonArray entries;
    if (!readForUpdate(&entries))
        return false;
    QJsonArray kept;
    for (const QJsonValue& value : qAsConst(entries)) {
        // Every matching entry is dropped, not only the first. A missing list ends up written as
        // an empty array.
        if (!isEntryOf(value, login, serverName))
            kept.append(value);
    }
    return write(kept);
}

bool AccountList::write(const QJsonArray& entries) const
{
    const QByteArray content = QJsonDocument(withoutPasswords(entries)).toJson(QJsonDocument::Indented);
    return AccountFileWriter::write(m_path, content);
}

QJsonArray AccountList::withoutPasswords(const QJsonArray& entries)
{
    QJsonArray out;
    for (const QJsonValue& value : entries) {
        if (!value.isObject()) {
            out.append(value);
            continue;
        }
        QJsonObject element = value.toObject();
        // Only keys already present are blanked; an entry without a password key gets none added.
        for (const QString& key : {MasterPasswordKey, InvestorPasswordKey}) {
            if (element.contains(key))
                element.insert(key, QString());
        }
        out.append(element);
    }
    return out;
}

bool AccountList::readForUpdate(QJsonArray* entries) const
{
    const ReadResult current = read();
    switch (current.status) {
    case Status::Ok:
        *entries = current.entries;
        return true;
    case Status::Missing:
        *entries = QJsonArray();
        return true;
    case Status::Corrupt:
        *entries = QJsonArray();
        // The entries are emptied first. When setting the file aside succeeds, the update starts
        // from a fresh list; when it fails, false keeps the damaged file in place.
        return keepFileAside(QStringLiteral("corrupt"), QT_TRANSLATE_NOOP("Journal", "damaged"));
    case Status::TooLarge:
        *entries = QJsonArray();
        return keepFileAside(QStringLiteral("oversized"), QT_TRANSLATE_NOOP("Journal", "too large to read"));
    case Status::Unreadable:
        Logger::instance()->log(
            QStringLiteral("Terminal"),
            LogText(QT_TRANSLATE_NOOP("Journal", "The account list %1 cannot be read; it was left unchanged."),
                    {m_path}));
        return false;
    }
    return false;
}

bool AccountList::keepFileAside(const QString& tag, const char* what) const
{
    const QString aside = AccountFileReader::keepAside(m_path, tag);
    if (aside.isEmpty()) {
        Logger::instance()->log(
            QStringLiteral("Terminal"),
            LogText(QT_TRANSLATE_NOOP("Journal", "The account list %1 is %2 and could not be kept aside; "
                                                 "it was left unchanged."),
                    {m_path, QString::fromLatin1(what)})
                .withWordAt(1));
        return false;
    }
    Logger::instance()->log(
        QStringLiteral("Terminal"),
        LogText(QT_TRANSLATE_NOOP("Journal", "The account list was %1; it was kept as %2 and a new list "
                                             "was started."),
                {QString::fromLatin1(what), aside})
            .withWordAt(0));
    return true;
}
