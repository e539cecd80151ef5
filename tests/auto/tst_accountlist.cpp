/*
 * Tests AccountList against the accounts file under AccountPaths::configDir(). The tests cover
 * reading unusable content, merging and marking entries, removing them, setting corrupt or
 * oversized files aside with a journal message, keeping passwords out of the file, replacing the
 * file whole, and owner-only permissions. init() deletes the whole config folder before each test,
 * so every test starts without a file. Results are always checked as read back from the file
 * through entries() or read().
 */
#include "AccountList.h"
#include "AccountPaths.h"
#include "Logger.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QFileInfo>
#include <QTest>

namespace {

QJsonObject entry(const QString& account, const QString& serverName, const QString& status = "online")
{
    // Every entry shares one server address; the holder's name is built from the account, so
    // "5001" gives "Holder 5001". The status defaults to online.
    return QJsonObject{{"account", account},
                       {"server", "ws://10.0.0.5:9001"},
                       {"server_name", serverName},
                       {"name", "Holder " + account},
                       {"status", status}};
}

QStringList corruptCopies()
{
    // Corrupt copies are found by their name prefix, so the tests can count them and read them
    // back without knowing the suffix.
    return QDir(AccountPaths::configDir()).entryList({"ACCOUNTS.corrupt-*"}, QDir::Files);
}

} // namespace

class TestAccountList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsWhatItCannotUseAsEmpty_data();
    void readsWhatItCannotUseAsEmpty();
    void firstMergeCreatesListAndFolder();
    void mergeKeepsOneEntryPerAccountAndServer();
    void loggingInAgainUpdatesTheAccountsOneEntry_data();
    void loggingInAgainUpdatesTheAccountsOneEntry();
    void markOnlineMarksExactlyOne();
    void markOnlineWithoutListDoesNothing();
    void removeKeepsOtherServersAndUnknownValues();
    void corruptListIsKeptAsideAndReported_data();
    void corruptListIsKeptAsideAndReported();
    void readingNeverMovesACorruptList();
    void oversizedListIsNotReadAndKeptAside_data();
    void oversizedListIsNotReadAndKeptAside();
    void passwordsNeverReachTheFile();
    void rewriteReplacesTheFileWhole();
    void fileIsOwnerOnly();
};

void TestAccountList::init()
{
    // This runs before each test function, so no test sees another test's file.
    QDir(AccountPaths::configDir()).removeRecursively();
}

void TestAccountList::readsWhatItCannotUseAsEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    // Unparsable text and a JSON object that is not an array both count as Corrupt; an empty file
    // and an empty array are Ok. Every case yields no entries.
    QTest::newRow("not json") << QByteArray("[{\"account\": ") << int(AccountList::Status::Corrupt);
    QTest::newRow("object") << QByteArray("{\"account\": \"1\"}") << int(AccountList::Status::Corrupt);
    QTest::newRow("empty file") << QByteArray() << int(AccountList::Status::Ok);
    QTest::newRow("empty array") << QByteArray("[]") << int(AccountList::Status::Ok);
}

void TestAccountList::readsWhatItCannotUseAsEmpty()
{
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountsFile(), content));
    const AccountList::ReadResult result = AccountList().read();
    QCOMPARE(int(result.status), status);
    QVERIFY(result.entries.isEmpty());
}

void TestAccountList::firstMergeCreatesListAndFolder()
{
    // The folder is absent at first, so a merge must create both the folder and the file.
    QVERIFY(!QFile::exists(AccountPaths::configDir()));
    QVERIFY(AccountList().mergeEntry(entry("5001", "Live"), false));
    const QJsonArray entries = AccountList().entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).toObject().value("status").toString(), QString("online"));
    QVERIFY(QJsonDocument::fromJson(TestHelpers::readFileBytes(AccountPaths::accountsFile())).isArray());
}

void TestAccountList::mergeKeepsOneEntryPerAccountAndServer()
{
    AccountList list;
    QVERIFY(list.mergeEntry(entry("5001", "Live"), false));
    QJsonObject again = entry("5001", "Live", "offline");
    again["name"] = "Someone Else";
    again["server"] = "ws://10.9.9.9:9001";
    again["master_password"] = "secret";
    // The second merge is for the same account and server name, so it must update the first entry
    // rather than add a new one.
    QVERIFY(list.mergeEntry(again, false));
    QVERIFY(list.mergeEntry(entry("5001", "Demo"), false));

    const QJsonArray entries = list.entries();
    QCOMPARE(entries.size(), 2);
    const QJsonObject first = entries.at(0).toObject();
    // The merged entry keeps the earlier name and server but takes the new status. The password
    // key is kept, with an empty value; the "Demo" entry is the second of the two.
    QCOMPARE(first.value("name").toString(), QString("Holder 5001"));
    QCOMPARE(first.value("server").toString(), QString("ws://10.0.0.5:9001"));
    QCOMPARE(first.value("status").toString(), QString("offline"));
    // The key says a password was saved; the password itself is elsewhere.
    QVERIFY(first.contains("master_password"));
    QCOMPARE(first.value("master_password").toString(), QString());
}

void TestAccountList::loggingInAgainUpdatesTheAccountsOneEntry_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("entries");
    // Entries of the given account and server name parts, in order.
    const auto listOf = [](const QList<QByteArray>& accounts) {
        QByteArrayList entries;
        for (const QByteArray& account : accounts)
            entries << "{" + account + R"(, "server": "ws://10.0.0.5:9001", "name": "Holder", "status": "offline"})";
        return "[" + entries.join(", ") + "]";
    };
    QTest::newRow("none yet") << listOf({}) << 1;
    QTest::newRow("its entry") << listOf({R"("account": "5001", "server_name": "Live")"}) << 1;
    // A leading zero or a JSON number still names account 5001, so that entry is updated and the
    // count stays 1.
    QTest::newRow("login with a leading zero") << listOf({R"("account": "05001", "server_name": "Live")"}) << 1;
    QTest::newRow("login as a JSON number") << listOf({R"("account": 5001, "server_name": "Live")"}) << 1;
    // Two entries of the same account and server collapse into the single entry the login writes.
    QTest::newRow("two entries of it") << listOf(
        {R"("account": "5001", "server_name": "Live")", R"("account": "05001", "server_name": "Live")"})
                                       << 1;
    QTest::newRow("another server's") << listOf({R"("account": "5001", "server_name": "Live 2")"}) << 2;
    QTest::newRow("another login's") << listOf({R"("account": "5002", "server_name": "Live")"}) << 2;
    // "5001x" is not read as the number 5001, so it stays as a separate entry beside the new one.
    QTest::newRow("a login that is no number") << listOf({R"("account": "5001x", "server_name": "Live")"}) << 2;
}

// A login writes its account's entry and marks it online (as the session
// does): whatever the list held, the account has one entry, and it is the
// one marked online.
void TestAccountList::loggingInAgainUpdatesTheAccountsOneEntry()
{
    QFETCH(QByteArray, list);
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountsFile(), list));
    AccountList accounts;
    QVERIFY(accounts.mergeEntry(entry("5001", "Live"), false));
    QVERIFY(accounts.markOnline(5001, "Live"));
    const QJsonArray entries = accounts.entries();
    QTEST(int(entries.size()), "entries");
    int online = 0;
    int ofTheAccount = 0;
    for (const QJsonValue& value : entries) {
        const QJsonObject object = value.toObject();
        const bool itsOwn = object.value("server_name") == QJsonValue("Live")
                            && object.value("account").toVariant().toString().toLongLong() == 5001;
        ofTheAccount += itsOwn;
        online += object.value("status") == QJsonValue("online");
        // Every entry other than the account's own must end up offline.
        QCOMPARE(object.value("status").toString(), QString(itsOwn ? "online" : "offline"));
    }
    QCOMPARE(ofTheAccount, 1);
    QCOMPARE(online, 1);
}

void TestAccountList::markOnlineMarksExactlyOne()
{
    AccountList list;
    // The array mixes entries with a bare number, 7, that is not an object.
    QVERIFY(list.write(QJsonArray{entry("1", "Live"), entry("2", "Live"), entry("1", "Demo"), QJsonValue(7)}));
    // Only the entry matching both account 1 and "Demo" goes online. Account 1 on "Live" and
    // account 2 become offline, and the non-object value stays where it was.
    QVERIFY(list.markOnline(1, "Demo"));
    const QJsonArray entries = list.entries();
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries.at(0).toObject().value("status").toString(), QString("offline"));
    QCOMPARE(entries.at(1).toObject().value("status").toString(), QString("offline"));
    QCOMPARE(entries.at(2).toObject().value("status").toString(), QString("online"));
    QCOMPARE(entries.at(3), QJsonValue(7));
}

void TestAccountList::markOnlineWithoutListDoesNothing()
{
    // Without a file, marking reports false and creates no file.
    QVERIFY(!AccountList().markOnline(1, "Live"));
    QVERIFY(!QFile::exists(AccountPaths::accountsFile()));
}

void TestAccountList::removeKeepsOtherServersAndUnknownValues()
{
    AccountList list;
    QJsonObject extra = entry("5001", "B");
    extra["custom"] = "kept";
    // The list mixes two matching entries ("5001" and "05001" on A), the same account on B with an
    // extra key, another account, and a bare string.
    QVERIFY(
        list.write(QJsonArray{entry("5001", "A"), extra, entry("05001", "A"), entry("5002", "A"), QJsonValue("odd")}));
    // Both A entries of 5001 go; the B entry with its extra key, account 5002 and the string stay,
    // in their original order.
    QVERIFY(list.removeEntries(5001, "A"));
    const QJsonArray entries = list.entries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).toObject(), extra);
    QCOMPARE(entries.at(1).toObject().value("account").toString(), QString("5002"));
    QCOMPARE(entries.at(2), QJsonValue("odd"));
}

void TestAccountList::corruptListIsKeptAsideAndReported_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("merge") << 0;
    QTest::newRow("mark online") << 1;
    QTest::newRow("remove") << 2;
}

void TestAccountList::corruptListIsKeptAsideAndReported()
{
    QFETCH(int, operation);
    // A JSON array cut off in the middle, which reads as Corrupt.
    const QByteArray damaged = "[{\"account\": \"5001\", \"server_name\": \"Live\"";
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountsFile(), damaged));
    // The journal must receive exactly one message. Its second argument must be the source
    // "Terminal", and its third must name the corrupt copy.
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);

    AccountList list;
    bool done = false;
    if (operation == 0)
        done = list.mergeEntry(entry("7", "Live"), false);
    else if (operation == 1)
        done = list.markOnline(7, "Live");
    else
        done = list.removeEntries(7, "Live");
    // Each writing operation succeeds despite the damaged file. The damaged bytes move to a single
    // corrupt copy, and a fresh list is written in their place.
    QVERIFY(done);

    const QStringList copies = corruptCopies();
    QCOMPARE(copies.size(), 1);
    QCOMPARE(TestHelpers::readFileBytes(AccountPaths::configDir() + "/" + copies.first()), damaged);
    QCOMPARE(AccountList().read().status, AccountList::Status::Ok);
    // Only the merge adds an entry; marking and removing find nothing to change in the fresh list.
    QCOMPARE(AccountList().entries().size(), operation == 0 ? 1 : 0);

    QCOMPARE(journal.count(), 1);
    QCOMPARE(journal.at(0).at(1).toString(), QString("Terminal"));
    QVERIFY(journal.at(0).at(2).toString().contains(copies.first()));
}

void TestAccountList::readingNeverMovesACorruptList()
{
    // Merely reading a corrupt list leaves it in place with no copy made; only a write sets it
    // aside.
    QVERIFY(TestHelpers::writeFileBytes(AccountPaths::accountsFile(), "not json"));
    QVERIFY(AccountList().entries().isEmpty());
    QCOMPARE(TestHelpers::readFileBytes(AccountPaths::accountsFile()), QByteArray("not json"));
    QVERIFY(corruptCopies().isEmpty());
}

void TestAccountList::oversizedListIsNotReadAndKeptAside_data()
{
    QTest::addColumn<qint64>("size");
    // One row is far beyond the limit and one is a single byte past AccountList::MaxBytes.
    QTest::newRow("3 GiB") << qint64(3) * 1024 * 1024 * 1024;
    QTest::newRow("just over the limit") << AccountList::MaxBytes + 1;
}

// A list of absurd size (sparse here) is never read whole on the GUI
// thread; reading leaves it as it is, and the next save keeps it aside
// whole rather than replacing it with a fresh list.
void TestAccountList::oversizedListIsNotReadAndKeptAside()
{
    QFETCH(qint64, size);
    const QString path = AccountPaths::accountsFile();
    QVERIFY(AccountList().write(QJsonArray{entry("5001", "Live")}));
    // A valid list is written first and then grown to the row's size, so only the size makes it
    // unusable.
    QVERIFY(QFile::resize(path, size));
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);

    const AccountList::ReadResult read = AccountList().read();
    // A read reports TooLarge with no entries, leaves the size untouched, and logs one message.
    QCOMPARE(read.status, AccountList::Status::TooLarge);
    QVERIFY(read.entries.isEmpty());
    QCOMPARE(QFileInfo(path).size(), size);
    QCOMPARE(journal.count(), 1);
    QCOMPARE(journal.at(0).at(1).toString(), QString("Terminal"));

    QVERIFY(AccountList().mergeEntry(entry("7", "Live"), false));
    const QStringList aside = QDir(AccountPaths::configDir()).entryList({"ACCOUNTS.oversized-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    // The next merge moves the file aside whole, at its full size, to an oversized copy. It then
    // writes a new list holding only the merged entry, and the last journal message names the
    // copy.
    QCOMPARE(QFileInfo(AccountPaths::configDir() + "/" + aside.first()).size(), size);
    QCOMPARE(AccountList().entries().size(), 1);
    QVERIFY(journal.last().at(2).toString().contains(aside.first()));
}

void TestAccountList::passwordsNeverReachTheFile()
{
    QJsonObject investor = entry("8", "Live");
    investor["investor_password"] = "inv-Secret-1";
    AccountList list;
    // Both password values share a marker word that must never appear in the file bytes, even
    // though entries() still reports the password keys.
    QVERIFY(list.write(
        QJsonArray{QJsonObject{{"account", "1"}, {"server_name", "Live"}, {"master_password", "mst-Secret-2"}}}));
    QVERIFY(list.mergeEntry(investor, true));
    const QByteArray content = TestHelpers::readFileBytes(AccountPaths::accountsFile());
    QVERIFY(!content.contains("Secret"));
    const QJsonArray entries = list.entries();
    QVERIFY(entries.at(0).toObject().contains("master_password"));
    QVERIFY(entries.at(1).toObject().contains("investor_password"));
}

void TestAccountList::rewriteReplacesTheFileWhole()
{
    AccountList list;
    QVERIFY(list.write(QJsonArray{entry("1", "Live"), entry("2", "Live")}));
    const QByteArray before = TestHelpers::readFileBytes(AccountPaths::accountsFile());
    // A reader that opened the list before the rewrite still reads the old
    // list whole: the new content arrives as a new file, not by truncating.
    QFile reader(AccountPaths::accountsFile());
    // The reader opens the file before the removal rewrites it.
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QVERIFY(list.removeEntries(1, "Live"));
    QCOMPARE(reader.readAll(), before);
    QCOMPARE(list.entries().size(), 1);
    // Hidden files are listed too, so a temporary file left behind by the rewrite would show up;
    // only ACCOUNTS may remain.
    const QStringList leftovers = QDir(AccountPaths::configDir()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(leftovers, QStringList{"ACCOUNTS"});
}

void TestAccountList::fileIsOwnerOnly()
{
    QVERIFY(AccountList().mergeEntry(entry("1", "Live"), false));
    // ReadUser and WriteUser are masked out because they describe the current user's access rather
    // than the file's mode. What remains must be exactly owner read and write, with no group,
    // other or execute bits.
    QCOMPARE(QFile::permissions(AccountPaths::accountsFile()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The list needs no widgets, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestAccountList)
#include "tst_accountlist.moc"
