// The saving of an account's shown symbols off the GUI thread: the files
// end with the latest choice, a choice not yet written is known, what waits
// is written at destruction, and a reader never finds a file cut short.

#include "ShownSymbolsSaver.h"
#include "TestHelpers.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

using TestHelpers::waitUntil;

namespace {

QStringList names(int count, int round)
{
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("SYM%1.r%2").arg(i, 6, 10, QLatin1Char('0')).arg(round));
    return list;
}

// Nothing when the file holds no JSON array.
std::optional<QStringList> readChoice(const QString& folder)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(TestHelpers::readFileBytes(folder + QStringLiteral("/shown_symbols.json")));
    if (!document.isArray())
        return std::nullopt;
    return document.toVariant().toStringList();
}

QStringList readSymbols(const QString& folder)
{
    const QString text = QString::fromLocal8Bit(TestHelpers::readFileBytes(folder + QStringLiteral("/symbols")));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestShownSymbolsSaver : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void latestChoiceIsWritten_data();
    void latestChoiceIsWritten();
    void foldersKeepTheirOwnLists();
    void destructionWritesWhatWaits();
    void emptyMarketWatchLeavesTheSavedList();
    void readerNeverFindsAFileCutShort();

private:
    QString folder(const QString& name) const { return m_root.path() + QLatin1Char('/') + name; }
    QTemporaryDir m_root;
};

void TestShownSymbolsSaver::init()
{
    QVERIFY(m_root.isValid());
    QDir(m_root.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_root.path()));
}

void TestShownSymbolsSaver::latestChoiceIsWritten_data()
{
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("symbols");
    QTest::newRow("one change") << 1 << 10;
    QTest::newRow("a burst of changes") << 40 << 10;
    QTest::newRow("a burst over a long list") << 40 << 50000;
}

// Until it is written the latest choice is known as unsaved; then the file
// holds it, and nothing is unsaved.
void TestShownSymbolsSaver::latestChoiceIsWritten()
{
    QFETCH(int, changes);
    QFETCH(int, symbols);
    const QString account = folder("a");
    ShownSymbolsSaver saver;
    QCOMPARE(saver.unsavedSelection(account), std::nullopt);
    for (int round = 0; round < changes; ++round) {
        const QStringList choice = names(symbols - round % 2, round);
        saver.saveSelection(account, choice);
        saver.saveMarketWatch(account, choice);
        QCOMPARE(saver.unsavedSelection(account), std::optional<QStringList>(choice));
    }
    const QStringList last = names(symbols - (changes - 1) % 2, changes - 1);
    QVERIFY(waitUntil([&] { return !saver.unsavedSelection(account).has_value(); }, 30000));
    QCOMPARE(readChoice(account), std::optional<QStringList>(last));
    QCOMPARE(readSymbols(account), last);
}

void TestShownSymbolsSaver::foldersKeepTheirOwnLists()
{
    ShownSymbolsSaver saver;
    saver.saveSelection(folder("a"), {"A1"});
    saver.saveSelection(folder("b"), {"B1"});
    saver.saveMarketWatch(folder("a"), {"A2", "A3"});
    saver.saveSelection(folder("a"), {"A2"});
    QCOMPARE(saver.unsavedSelection(folder("a")), std::optional<QStringList>(QStringList{"A2"}));
    QCOMPARE(saver.unsavedSelection(folder("b")), std::optional<QStringList>(QStringList{"B1"}));
    saver.flush();
    QCOMPARE(saver.unsavedSelection(folder("a")), std::nullopt);
    QCOMPARE(saver.unsavedSelection(folder("b")), std::nullopt);
    QCOMPARE(readChoice(folder("a")), std::optional<QStringList>(QStringList{"A2"}));
    QCOMPARE(readSymbols(folder("a")), (QStringList{"A2", "A3"}));
    QCOMPARE(readChoice(folder("b")), std::optional<QStringList>(QStringList{"B1"}));
    QVERIFY(!QFile::exists(folder("b") + "/symbols"));
}

// At exit the window goes, and its saver with it: what waits is written then.
void TestShownSymbolsSaver::destructionWritesWhatWaits()
{
    const QStringList choice = names(20000, 1);
    {
        ShownSymbolsSaver saver;
        saver.saveSelection(folder("a"), names(20000, 0));
        saver.flush();
        saver.saveSelection(folder("a"), choice);
        saver.saveMarketWatch(folder("a"), choice);
    }
    QCOMPARE(readChoice(folder("a")), std::optional<QStringList>(choice));
    QCOMPARE(readSymbols(folder("a")), choice);
}

void TestShownSymbolsSaver::emptyMarketWatchLeavesTheSavedList()
{
    QVERIFY(TestHelpers::writeFileBytes(folder("a") + "/symbols", "EURUSD\n"));
    {
        ShownSymbolsSaver saver;
        saver.saveMarketWatch(folder("a"), {});
        saver.saveSelection(folder("a"), {});
    }
    QCOMPARE(TestHelpers::readFileBytes(folder("a") + "/symbols"), QByteArray("EURUSD\n"));
    QCOMPARE(readChoice(folder("a")), std::optional<QStringList>(QStringList()));
}

// Each file is replaced whole: a reader reading while the lists are
// written again and again finds the old list or the new one, never a
// part of one.
void TestShownSymbolsSaver::readerNeverFindsAFileCutShort()
{
    const QString account = folder("a");
    ShownSymbolsSaver saver;
    saver.saveSelection(account, names(20000, 0));
    saver.flush();
    QVERIFY(readChoice(account).has_value());

    std::atomic<bool> writing{true};
    std::atomic<int> reads{0};
    std::atomic<int> cut{0};
    std::thread reader([&] {
        while (writing) {
            const std::optional<QStringList> read = readChoice(account);
            if (!read || read->size() != 20000)
                ++cut;
            ++reads;
        }
    });
    for (int round = 1; round <= 30; ++round) {
        saver.saveSelection(account, names(20000, round));
        saver.flush();
    }
    QVERIFY(waitUntil([&] { return reads > 30; }, 30000));
    writing = false;
    reader.join();
    QCOMPARE(cut.load(), 0);
    QCOMPARE(readChoice(account), std::optional<QStringList>(names(20000, 30)));
}

QTEST_GUILESS_MAIN(TestShownSymbolsSaver)
#include "tst_shownsymbolssaver.moc"
