/*
 * Tests how AccountPaths turns server names into folder names under the config folder and back,
 * and how AccountAddress normalizes and compares server addresses. Ordinary names must map to
 * themselves. Names that could leave the folder, hide it or break on some file system must become
 * one safe folder name that still decodes to the exact original. Other tests cover the refusal of
 * empty and oversized names, owner-only permissions on created folders, and links that point out
 * of the config folder. Each test begins with the config folder deleted.
 */
#include "AccountAddress.h"
#include "AccountPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestAccountPaths : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void ordinaryNamesKeepTheirFolder_data();
    void ordinaryNamesKeepTheirFolder();
    void hostileNamesStayOneFolderInsideConfig_data();
    void hostileNamesStayOneFolderInsideConfig();
    void unusableNamesAreRefused();
    void foldersAreCreatedOwnerOnly();
    void linkOutOfConfigIsNotInside();
    void normalizedAddress_data();
    void normalizedAddress();
    void sameServer_data();
    void sameServer();
};

void TestAccountPaths::init()
{
    // A fresh config folder per test, so permissions and links from one test never carry over.
    QDir(AccountPaths::configDir()).removeRecursively();
}

void TestAccountPaths::ordinaryNamesKeepTheirFolder_data()
{
    // Blanks and dots inside a name and non-Latin letters are all kept unchanged.
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Live";
    QTest::newRow("dash and digits") << "Velmarix-Demo2";
    QTest::newRow("inner blank") << "Live Server 1";
    QTest::newRow("inner dots") << "trade.example.com";
    QTest::newRow("non-latin") << QString::fromUtf8("Dünya Canlı");
}

void TestAccountPaths::ordinaryNamesKeepTheirFolder()
{
    QFETCH(QString, name);
    QCOMPARE(AccountPaths::serverFolderName(name), name);
    // Account folders sit at config/<folder>/<login>, with the login written in decimal.
    QCOMPARE(AccountPaths::accountFolder(name, 5001), AccountPaths::configDir() + "/" + name + "/5001");
    QCOMPARE(AccountPaths::serverNameFromFolder(name), name);
}

void TestAccountPaths::hostileNamesStayOneFolderInsideConfig_data()
{
    QTest::addColumn<QString>("name");
    // Each row breaks at least one of the rules checked below: climbing or absolute paths, either
    // separator, a drive letter, a leading or trailing dot or blank, reserved or control
    // characters, reserved device names, and a percent sequence.
    QTest::newRow("parent") << "..";
    QTest::newRow("self") << ".";
    QTest::newRow("climbing") << "../../../etc";
    QTest::newRow("absolute") << "/tmp/x";
    QTest::newRow("backslash") << "..\\..\\x";
    QTest::newRow("drive") << "C:\\Windows";
    QTest::newRow("hidden") << ".hidden";
    QTest::newRow("reserved chars") << "a<b>c|d?e*f\"g";
    QTest::newRow("control") << QStringLiteral("line\nbreak\tand\x01");
    QTest::newRow("trailing dot") << "Live.";
    QTest::newRow("trailing blank") << "Live ";
    QTest::newRow("device name") << "CON";
    QTest::newRow("device with extension") << "lpt1.txt";
    QTest::newRow("percent") << "50%2F..";
}

void TestAccountPaths::hostileNamesStayOneFolderInsideConfig()
{
    QFETCH(QString, name);
    // The encoded name must be non-empty, hold no separator, not start with a dot, not end with a
    // dot or blank, and contain no control character and none of <>:"|?*.
    const QString folder = AccountPaths::serverFolderName(name);
    QVERIFY(!folder.isEmpty());
    QVERIFY(!folder.contains('/'));
    QVERIFY(!folder.contains('\\'));
    QVERIFY(!folder.startsWith('.'));
    QVERIFY(!folder.endsWith('.') && !folder.endsWith(' '));
    for (QChar c : folder)
        QVERIFY2(c.unicode() >= 0x20 && !QStringLiteral("<>:\"|?*").contains(c), qPrintable(folder));
    // Back to the very same name: the folder stands for this server only.
    QCOMPARE(AccountPaths::serverNameFromFolder(folder), name);

    const QString account = AccountPaths::accountFolder(name, 42);
    QCOMPARE(account, AccountPaths::configDir() + "/" + folder + "/42");
    // The folder is created for real and links are resolved: the account folder's parent's parent
    // must be the config folder itself, so the name added exactly one level.
    QVERIFY(QDir().mkpath(account));
    QVERIFY(AccountPaths::isInsideConfigDir(account));
    QCOMPARE(QFileInfo(QFileInfo(account).canonicalPath()).canonicalPath(),
             QFileInfo(AccountPaths::configDir()).canonicalFilePath());
}

void TestAccountPaths::unusableNamesAreRefused()
{
    // An empty result is the refusal: an empty name, or one of 300 characters, gives an empty
    // folder name and an empty account path instead of a path.
    QVERIFY(AccountPaths::serverFolderName(QString()).isEmpty());
    QVERIFY(AccountPaths::accountFolder(QString(), 5).isEmpty());
    const QString huge(300, QLatin1Char('x'));
    QVERIFY(AccountPaths::serverFolderName(huge).isEmpty());
    QVERIFY(AccountPaths::accountFolder(huge, 5).isEmpty());
}

void TestAccountPaths::foldersAreCreatedOwnerOnly()
{
    const QString account = AccountPaths::accountFolder("Live", 7);
    // The config, server and account folders must all carry no group or other bits and at least
    // one owner bit; each level is checked, not only the deepest.
    QVERIFY(AccountPaths::ensurePrivateFolder(account));
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString& path : {account, QFileInfo(account).path(), AccountPaths::configDir()}) {
        const QFileDevice::Permissions others =
            QFile::permissions(path)
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
               | QFileDevice::WriteOther | QFileDevice::ExeOther);
        QVERIFY2(others == 0, qPrintable(path));
        QVERIFY(QFile::permissions(path) & ownerOnly);
    }
}

void TestAccountPaths::linkOutOfConfigIsNotInside()
{
    QVERIFY(QDir().mkpath(AccountPaths::configDir() + "/Live"));
    const QString outside = QDir::currentPath() + "/outside";
    QVERIFY(QDir().mkpath(outside));
    // Account folder 9 is a link to a folder outside config; resolving it leaves the config
    // folder, so it is not inside.
    QVERIFY(QFile::link(outside, AccountPaths::configDir() + "/Live/9"));
    QVERIFY(!AccountPaths::isInsideConfigDir(AccountPaths::accountFolder("Live", 9)));
    // The config folder itself is not counted as inside, nor is a sibling reached through "..".
    QVERIFY(!AccountPaths::isInsideConfigDir(AccountPaths::configDir()));
    QVERIFY(!AccountPaths::isInsideConfigDir(AccountPaths::configDir() + "/../config2"));
}

void TestAccountPaths::normalizedAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("normalized");
    // A missing scheme becomes ws and a missing port 9001; blanks are trimmed, the host
    // lower-cased, a trailing slash dropped, wss and IPv6 brackets kept. Blank input gives an
    // empty string, and text that is not an address is only trimmed and lower-cased.
    QTest::newRow("bare host") << "10.0.0.5"
                               << "ws://10.0.0.5:9001";
    QTest::newRow("host and port") << "10.0.0.5:9001"
                                   << "ws://10.0.0.5:9001";
    QTest::newRow("saved url") << "ws://10.0.0.5:9001"
                               << "ws://10.0.0.5:9001";
    QTest::newRow("url without port") << "ws://10.0.0.5"
                                      << "ws://10.0.0.5:9001";
    QTest::newRow("other port") << " 10.0.0.5:9002 "
                                << "ws://10.0.0.5:9002";
    QTest::newRow("name in capitals") << "Trade.Example.COM"
                                      << "ws://trade.example.com:9001";
    QTest::newRow("trailing slash") << "ws://h:9001/"
                                    << "ws://h:9001";
    QTest::newRow("secure scheme kept") << "wss://h"
                                        << "wss://h:9001";
    QTest::newRow("ipv6") << "[::1]:9005"
                          << "ws://[::1]:9005";
    QTest::newRow("empty") << "  "
                           << "";
    QTest::newRow("not an address") << "Bad Address"
                                    << "bad address";
}

void TestAccountPaths::normalizedAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, normalized);
    QCOMPARE(AccountAddress::normalized(address), normalized);
}

void TestAccountPaths::sameServer_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("saved url vs directory host") << "ws://10.0.0.5:9001"
                                                 << "10.0.0.5" << true;
    QTest::newRow("saved url vs directory host:port") << "ws://10.0.0.5:9001"
                                                      << "10.0.0.5:9001" << true;
    QTest::newRow("other port") << "ws://10.0.0.5:9001"
                                << "10.0.0.5:9002" << false;
    QTest::newRow("longer host") << "10.0.0.5"
                                 << "10.0.0.55" << false;
    QTest::newRow("prefix of a host") << "10.0.0"
                                      << "10.0.0.5" << false;
    QTest::newRow("case") << "WS://Host:9001"
                          << "host" << true;
    // Two empty addresses are not the same server, so blank entries never match each other.
    QTest::newRow("both empty") << ""
                                << "" << false;
}

void TestAccountPaths::sameServer()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(AccountAddress::sameServer(a, b), same);
    // Checked in both orders: the comparison must be symmetric.
    QCOMPARE(AccountAddress::sameServer(b, a), same);
}

// No widgets here, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestAccountPaths)
#include "tst_accountpaths.moc"
