/*
 * Fuzzes FastJsonObject against QJsonDocument on mutated quote frames. QuoteMutator builds a
 * well-formed quote whose four numeric values come from a pool of random and edge-case numbers,
 * then applies up to four random byte or token edits. The test slot gives each frame to
 * FastJsonObject::read. A refused frame must leave the reader empty. A taken frame must also parse
 * with QJsonDocument to an object with the same members and value kinds, and must yield the same
 * TickData under tickDifference. The generator is seeded once, so every run sees the same sequence
 * of frames.
 */
#include "FastJsonObject.h"
#include "TickData.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>
#include <QVariant>
#include <cmath>

namespace {

// Quote frames as a server writes them, then mutated a byte or a token at
// a time: the reader must read each one exactly as QJsonDocument does, or
// refuse it.
class QuoteMutator
{
public:
    // A fixed seed makes next() repeat the same frames across runs, so a failing frame can be
    // reproduced.
    explicit QuoteMutator(quint32 seed)
        : rng(seed)
    {}

    // Each call returns a fresh quote with 0 to 4 mutations, each applied to the result of the one
    // before. About one frame in five is left unmutated.
    QByteArray next()
    {
        QByteArray frame = quote();
        const int mutations = int(rng.bounded(5));
        for (int i = 0; i < mutations; ++i)
            mutate(frame);
        return frame;
    }

private:
    // One call in three takes an entry from the odd list: zeros and signed zeros, subnormals and
    // values that round to zero, overflowing exponents, the qint64 limits and one past them,
    // malformed forms and bare words. Otherwise a double in [0,1) is scaled by 10^k, with k from
    // -8 to 15, and printed with 1 to 17 significant digits. For example, 0.25 with k = 3 and 2
    // digits prints as 2.5e+02.
    QByteArray number()
    {
        static const char* odd[] = {"0",
                                    "-0",
                                    "-0.0",
                                    "2e-324",
                                    "-2e-324",
                                    "4.9e-324",
                                    "1e-310",
                                    "1e308",
                                    "1e309",
                                    "1e400",
                                    "-1e400",
                                    "0e10",
                                    "0.0e-999",
                                    "00",
                                    "01",
                                    "1.",
                                    ".5",
                                    "+1",
                                    "1e",
                                    "1e+",
                                    "-",
                                    "9223372036854775807",
                                    "9223372036854775808",
                                    "-9223372036854775808",
                                    "-9223372036854775809",
                                    "18446744073709551616",
                                    "123456789012345678901234567890",
                                    "1E2",
                                    "1.5E-3",
                                    "0.1000000000000000055511151231257827",
                                    "NaN",
                                    "Infinity",
                                    "true",
                                    "null"};
        if (rng.bounded(3) == 0)
            return odd[rng.bounded(int(sizeof(odd) / sizeof(odd[0])))];
        return QByteArray::number(rng.generateDouble() * std::pow(10.0, int(rng.bounded(-8, 16))), 'g',
                                  int(rng.bounded(1, 18)));
    }

    // Keys and their order are fixed, so only bid, ask, bid_low and max_vol vary between unmutated
    // quotes.
    QByteArray quote()
    {
        QByteArray text = "{\"res_code\":2,\"symbol\":\"EURUSD\",\"timestamp\":1700000000,\"server_time\":1700010800,"
                          "\"tm_ms\":1700000000123,\"bid\":"
                          + number() + ",\"ask\":" + number()
                          + ",\"volume\":1000,\"digits\":5,\"bid_high\":1.3,\"bid_low\":" + number()
                          + ",\"ask_high\":1.4,\"ask_low\":1.05,\"min_vol\":100,\"max_vol\":" + number()
                          + ",\"step_vol\":100}";
        return text;
    }

    void mutate(QByteArray& frame)
    {
        static const char alphabet[] = "{}[]\":,.-+eE0123456789 \t\n\\/tfnulrsaxu\x01\x7f\xc3\xa9";
        static const char* tokens[] = {"\"bid\":1.1,", "\"res_code\":2,",
                                       ",\"x\":{}",    ",\"y\":[1]",
                                       "\\u0041",      "\\\"",
                                       "true",         "false",
                                       "null",         "\"\"",
                                       ",,",           "\xef\xbb\xbf",
                                       "\xff",         "\x00"};
        // at ranges from 0 to size inclusive, so edits can land after the last byte. A remove
        // there removes nothing, and case 2 skips it because there is no byte to overwrite.
        const int at = int(rng.bounded(frame.size() + 1));
        // Cases 0 to 3 edit at the random position. Case 5 and the default touch only the ends,
        // appending a blank or an extra brace, or prepending whitespace or a leading bracket.
        switch (rng.bounded(7)) {
        case 0:
            frame.remove(at, int(rng.bounded(1, 4)));
            break;
        case 1:
            frame.insert(at, alphabet[rng.bounded(int(sizeof(alphabet) - 1))]);
            break;
        case 2:
            if (at < frame.size())
                frame[at] = alphabet[rng.bounded(int(sizeof(alphabet) - 1))];
            break;
        case 3:
            frame.insert(at, tokens[rng.bounded(int(sizeof(tokens) / sizeof(tokens[0])))]);
            break;
        case 4: {
            // A repeated key, or a number swapped for an odd one.
            const int colon = frame.indexOf(':', at);
            // When no colon lies at or after at, this case leaves the frame unchanged.
            if (colon >= 0)
                frame.insert(colon + 1, number() + ",\"bid\":");
            break;
        }
        case 5:
            frame.append(rng.bounded(2) ? QByteArray(" ") : QByteArray("}"));
            break;
        default:
            frame.prepend(rng.bounded(2) ? QByteArray(" \n") : QByteArray("["));
            break;
        }
    }

    QRandomGenerator rng;
};

// NaN never equals itself, so two readings that both give NaN count as the same. -0 and 0 compare
// equal here.
bool sameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Every field of the two readings, compared as the program uses them.
QString tickDifference(const TickData& a, const TickData& b)
{
    // Groups are checked in this order, and the first one that differs is named. An empty string
    // means the two ticks agree.
    if (a.symbol != b.symbol)
        return QStringLiteral("symbol");
    if (a.timestamp != b.timestamp || a.serverTime != b.serverTime || a.timeMsc != b.timeMsc)
        return QStringLiteral("times");
    if (!sameNumber(a.bid, b.bid) || !sameNumber(a.ask, b.ask) || a.digits != b.digits)
        return QStringLiteral("bid, ask or digits");
    if (!sameNumber(a.volume, b.volume) || !sameNumber(a.minVolume, b.minVolume)
        || !sameNumber(a.maxVolume, b.maxVolume) || !sameNumber(a.stepVolume, b.stepVolume))
        return QStringLiteral("volumes");
    if (!sameNumber(a.bidHigh, b.bidHigh) || !sameNumber(a.bidLow, b.bidLow) || !sameNumber(a.askHigh, b.askHigh)
        || !sameNumber(a.askLow, b.askLow))
        return QStringLiteral("highs or lows");
    if (a.flaw() != b.flaw())
        return QStringLiteral("flaw");
    return QString();
}

// What the fast reader took, member by member against the document.
QString memberDifference(const FastJsonObject& fast, const QJsonObject& object)
{
    // The size check comes first so that members only the fast reader took are caught; the loop
    // over the document's keys alone would miss them.
    if (fast.size() != object.size())
        return QStringLiteral("%1 members, the document has %2").arg(fast.size()).arg(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QByteArray key = it.key().toLatin1();
        const QJsonValue value = fast.value(QLatin1String(key));
        // Comparing the variant type as well as the value catches a number read as an integer by
        // one side and as a double by the other.
        if (value != it.value() || value.toVariant().userType() != it.value().toVariant().userType())
            return QStringLiteral("member \"%1\"").arg(it.key());
    }
    return QString();
}

} // namespace

class TestQuoteReaderFuzz : public QObject
{
    Q_OBJECT

private slots:
    void fastReaderAgreesWithDocumentOrRefuses();
};

// Mutated quote frames from a fixed seed for a few seconds: whatever the
// fast reader takes, QJsonDocument reads too, to the same members of the
// same kinds and the same tick. A frame it refuses goes to QJsonDocument.
void TestQuoteReaderFuzz::fastReaderAgreesWithDocumentOrRefuses()
{
    QuoteMutator mutator(20261216);
    QElapsedTimer clock;
    clock.start();
    int frames = 0;
    int taken = 0;
    // At least 2000 frames are checked however slow the machine is. After that, frames continue
    // until 3 seconds pass or 2,000,000 are read. frames also counts refused frames, because
    // continue still runs ++frames.
    for (; frames < 2000 || (frames < 2000000 && clock.elapsed() < 3000); ++frames) {
        const QByteArray frame = mutator.next();
        // Invalid UTF-8 from the mutator is decoded here, and the document reads text.toUtf8(), so
        // both readers see the same decoded text rather than the raw bytes.
        const QString text = QString::fromUtf8(frame);
        FastJsonObject fast;
        if (!fast.read(text)) {
            // A refusal must leave no members behind, even for a frame cut off partway.
            QCOMPARE(fast.size(), 0);
            continue;
        }
        ++taken;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(),
                 qPrintable(QStringLiteral("taken, but the document refuses it: ") + text));
        const QString members = memberDifference(fast, document.object());
        QVERIFY2(members.isEmpty(), qPrintable(members + QStringLiteral(" differs in ") + text));
        // Each tick is built through its own fromJson overload, so a difference in how TickData
        // reads either source shows up even when the members match.
        const QString tick = tickDifference(TickData::fromJson(fast), TickData::fromJson(document.object()));
        QVERIFY2(tick.isEmpty(), qPrintable(tick + QStringLiteral(" differs in ") + text));
    }
    // The mutations leave many frames sound: the comparison saw real work.
    QVERIFY2(taken > frames / 20, qPrintable(QStringLiteral("%1 of %2 taken").arg(taken).arg(frames)));
    qInfo("%d frames, %d read by the fast reader", frames, taken);
}

// Runs the slot under a QCoreApplication with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestQuoteReaderFuzz)
#include "tst_quotereaderfuzz.moc"
