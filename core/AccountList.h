#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The account list "ACCOUNTS": a JSON array with one object per account,
// identified by its login and "server_name"; the login is read as a number
// ("5001", "05001" and 5001 are one account). Every rewrite replaces the
// file atomically and carries no password: the keys "master_password" and
// "investor_password" keep their place but hold empty text (the passwords
// themselves live in the secret store). A list that exists but does not
// parse as an array is never overwritten: before the first rewrite it is
// kept aside as "ACCOUNTS.corrupt-<time>" and the journal says so. A list
// beyond MaxBytes is not read at all and is kept aside the same way, as
// "ACCOUNTS.oversized-<time>".
class AccountList
{
public:
    enum class Status { Ok, Missing, Unreadable, Corrupt, TooLarge };
    static constexpr qint64 MaxBytes = 16 * 1024 * 1024;
    struct ReadResult
    {
        QJsonArray entries;
        Status status = Status::Missing;
    };

    explicit AccountList(const QString& path);
    // The list of the configuration folder.
    AccountList();

    QString path() const { return m_path; }

    // Reads without changing anything; entries are empty unless Ok.
    ReadResult read() const;
    QJsonArray entries() const { return read().entries; }

    // The entry's login as a number; 0 when it has none.
    static qint64 loginOf(const QJsonObject& entry);
    // The account an entry is of: its login (as a number, when it is one)
    // "@" its server name.
    static QString entryKey(const QJsonObject& entry);
    static QString entryKey(qint64 login, const QString& serverName);

    // Adds the entry, or updates the entry of the same account (the same
    // entryKey). It updates its status and, when the new entry carries a
    // password key, that key under the name `investor` selects. Other keys
    // of an existing entry stay. Further entries of the account (a list
    // edited by hand) go: one entry per account and server.
    bool mergeEntry(const QJsonObject& entry, bool investor);
    // Marks the entry of the account (its login read as a number) "online"
    // and every other "offline". Does nothing when the list does not exist.
    bool markOnline(qint64 login, const QString& serverName);
    // Drops every entry of that login (read as a number) and server name.
    bool removeEntries(qint64 login, const QString& serverName);
    // Replaces the whole list (passwords blanked).
    bool write(const QJsonArray& entries) const;

    // Copies of the entries with every password emptied.
    static QJsonArray withoutPasswords(const QJsonArray& entries);

private:
    // The current entries for a rewrite; false when the file must not be
    // replaced (unreadable, or a corrupt file that could not be kept aside).
    bool readForUpdate(QJsonArray* entries) const;
    bool keepFileAside(const QString& tag, const char* what) const; // `what`: a word of the journal

    QString m_path;
};
