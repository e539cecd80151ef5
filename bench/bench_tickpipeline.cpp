// Tick throughput: a loopback peer pushes price frames as fast as it can;
// the worker reads them off the socket, parses each, turns it into a
// TickData and hands it to the buffer. Compared, in the same run, with bare
// QJsonDocument parsing of the same frames: after a warm-up round of each,
// the two are timed alternately, so a change in the machine's load touches
// both alike. Also: the cost of one flush of the buffer holding 1,000
// pending symbols, and the reading of one quote frame (text to TickData) by
// the fast reader and by QJsonDocument, alternately in rounds.

#include "FastJsonObject.h"
#include "MetaTypes.h"
#include "PriceDataBuffer.h"
#include "RawWebSocketPeer.h"
#include "TickData.h"
#include "TradeClientWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>

namespace {

constexpr int FrameCount = 300000;
constexpr int Rounds = 3; // timed rounds after the warm-up
constexpr int SymbolCount = 100;
constexpr int Variants = 100; // distinct frames per symbol
constexpr int FramesPerChunk = 2000;
constexpr qint64 MaxUnwrittenBytes = 4 << 20;
constexpr int FlushSymbols = 1000;
constexpr int FlushRounds = 200;

QByteArray priceFrame(int symbol, int variant)
{
    const double bid = 1.0 + symbol * 0.01 + variant * 0.00001;
    const qint64 ms = 1700000000000LL + variant * 137;
    const QJsonObject price{{"res_code", 2},
                            {"symbol", QStringLiteral("SYM%1").arg(symbol, 3, 10, QLatin1Char('0'))},
                            {"timestamp", ms / 1000},
                            {"server_time", ms / 1000},
                            {"tm_ms", ms},
                            {"bid", bid},
                            {"ask", bid + 0.00012},
                            {"volume", 1000 + variant},
                            {"digits", 5},
                            {"bid_high", bid + 0.001},
                            {"bid_low", bid - 0.001},
                            {"ask_high", bid + 0.0011},
                            {"ask_low", bid - 0.0009},
                            {"min_vol", 100},
                            {"max_vol", 1000000},
                            {"step_vol", 100}};
    return QJsonDocument(price).toJson(QJsonDocument::Compact);
}

// The payloads, cycled to make up FrameCount frames, symbols interleaved.
QList<QByteArray> makePayloads()
{
    QList<QByteArray> payloads;
    for (int v = 0; v < Variants; ++v) {
        for (int s = 0; s < SymbolCount; ++s)
            payloads.append(priceFrame(s, v));
    }
    return payloads;
}

// Streams FrameCount frames to the peer's client once it has logged in,
// keeping at most a few megabytes unwritten. Lives on the peer's thread.
class Streamer : public QObject
{
public:
    Streamer(RawWebSocketPeer* peer, const QList<QByteArray>& payloads, QElapsedTimer* clock)
        : m_peer(peer)
        , m_clock(clock)
    {
        for (const QByteArray& payload : payloads)
            m_frames.append(RawWebSocketPeer::textFrame(payload));
        connect(peer, &RawWebSocketPeer::eventRecorded, this, [this](const QString& event) {
            if (event.startsWith(QLatin1String("text ")) && !m_started)
                start();
        });
    }

private:
    void start()
    {
        m_started = true;
        QTcpSocket* socket = m_peer->client();
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { fill(socket); });
        m_clock->start();
        fill(socket);
    }

    void fill(QTcpSocket* socket)
    {
        while (m_sent < FrameCount && socket->bytesToWrite() < MaxUnwrittenBytes) {
            QByteArray chunk;
            const int end = qMin(FrameCount, m_sent + FramesPerChunk);
            for (; m_sent < end; ++m_sent)
                chunk.append(m_frames.at(m_sent % m_frames.size()));
            socket->write(chunk);
        }
    }

    RawWebSocketPeer* m_peer;
    QElapsedTimer* m_clock;
    QList<QByteArray> m_frames;
    int m_sent = 0;
    bool m_started = false;
};

double pipelineRate(const QList<QByteArray>& payloads, PriceDataBuffer* buffer)
{
    QThread peerThread;
    peerThread.setObjectName(QStringLiteral("peer"));
    auto* peer = new RawWebSocketPeer;
    QElapsedTimer clock;
    auto* streamer = new Streamer(peer, payloads, &clock);
    peer->moveToThread(&peerThread);
    streamer->moveToThread(&peerThread);
    peerThread.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        peer, [&] { listening = peer->listen(); }, Qt::BlockingQueuedConnection);
    if (!listening)
        return 0;

    QThread workerThread;
    workerThread.setObjectName(QStringLiteral("TradeClientWorkerThread"));
    auto* worker = new TradeClientWorker;
    worker->moveToThread(&workerThread);
    std::atomic<int> received{0};
    std::atomic<qint64> doneAt{0};
    QObject::connect(
        worker, &TradeClientWorker::symbolPriceReceived, worker,
        [&] {
            if (++received == FrameCount)
                doneAt = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    workerThread.start();
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(peer->port()));
    QMetaObject::invokeMethod(
        worker,
        [=] {
            worker->setPriceDataBuffer(buffer);
            worker->startConnection(url, 77, QStringLiteral("pw"), QStringLiteral("Bench"));
        },
        Qt::QueuedConnection);

    // The buffer's flushes run on this thread meanwhile.
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer limit;
    limit.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (doneAt != 0 || limit.elapsed() > 120000)
            loop.quit();
    });
    poll.start(10);
    loop.exec();

    QMetaObject::invokeMethod(
        worker,
        [=] {
            worker->releasePriceDataBuffer(buffer);
            worker->stopConnection();
            delete worker;
        },
        Qt::BlockingQueuedConnection);
    workerThread.quit();
    workerThread.wait();
    QMetaObject::invokeMethod(
        peer,
        [=] {
            delete streamer;
            delete peer;
        },
        Qt::BlockingQueuedConnection);
    peerThread.quit();
    peerThread.wait();
    if (doneAt == 0) {
        std::printf("pipeline did not finish: %d of %d frames\n", received.load(), FrameCount);
        return 0;
    }
    return FrameCount / (doneAt / 1e9);
}

double bareParseRate(const QList<QByteArray>& payloads)
{
    QElapsedTimer clock;
    clock.start();
    qint64 checksum = 0;
    for (int i = 0; i < FrameCount; ++i)
        checksum += QJsonDocument::fromJson(payloads.at(i % payloads.size())).object().size();
    const qint64 ns = clock.nsecsElapsed();
    if (checksum == 0)
        std::printf("(no keys parsed)\n");
    return FrameCount / (ns / 1e9);
}

// Mean time of one flush with FlushSymbols pending symbols, with a receiver.
double flushMicroseconds()
{
    PriceDataBuffer buffer;
    buffer.setInterval(3600000); // flushed by hand below
    qint64 delivered = 0;
    QObject::connect(&buffer, &PriceDataBuffer::tickUpdated, &buffer,
                     [&](const QList<TickData>& ticks) { delivered += ticks.size(); });
    buffer.beginTimer();
    QList<TickData> ticks;
    for (int s = 0; s < FlushSymbols; ++s)
        ticks.append(TickData::fromJson(QJsonDocument::fromJson(priceFrame(s, 0)).object()));
    qint64 total = 0;
    for (int round = 0; round < FlushRounds; ++round) {
        for (const TickData& tick : qAsConst(ticks))
            buffer.addTick(tick);
        QElapsedTimer clock;
        clock.start();
        buffer.onTimerTriggered();
        total += clock.nsecsElapsed();
    }
    if (delivered != qint64(FlushSymbols) * FlushRounds)
        std::printf("flush delivered %lld ticks, expected %lld\n", delivered, qint64(FlushSymbols) * FlushRounds);
    return total / 1000.0 / FlushRounds;
}

// Nanoseconds to read one quote frame, from its text to a TickData, with
// the fast reader or with QJsonDocument.
double quoteReadNs(const QList<QByteArray>& payloads, bool fast)
{
    QStringList texts;
    for (const QByteArray& payload : payloads)
        texts.append(QString::fromUtf8(payload));
    QElapsedTimer clock;
    clock.start();
    double checksum = 0;
    FastJsonObject object;
    for (int i = 0; i < FrameCount; ++i) {
        const QString& text = texts.at(i % texts.size());
        if (fast) {
            object.read(text);
            checksum += TickData::fromJson(object).bid;
        } else {
            checksum += TickData::fromJson(QJsonDocument::fromJson(text.toUtf8()).object()).bid;
        }
    }
    const qint64 ns = clock.nsecsElapsed();
    if (checksum == 0)
        std::printf("(no quotes read)\n");
    return double(ns) / FrameCount;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    registerMetaTypes();
    const QList<QByteArray> payloads = makePayloads();

    qint64 bytes = 0;
    for (const QByteArray& payload : payloads)
        bytes += payload.size();

    PriceDataBuffer buffer;
    buffer.setInterval(100);
    buffer.beginTimer();
    pipelineRate(payloads, &buffer); // warm-up round of each
    bareParseRate(payloads);
    double pipeline = 0;
    double bare = 0;
    for (int round = 0; round < Rounds; ++round) {
        const double pipelineRound = pipelineRate(payloads, &buffer);
        const double bareRound = bareParseRate(payloads);
        std::printf("round %d: pipeline %.0f ticks/s, bare parse %.0f frames/s, ratio %.2f\n", round + 1, pipelineRound,
                    bareRound, bareRound > 0 ? pipelineRound / bareRound : 0.0);
        pipeline += pipelineRound / Rounds;
        bare += bareRound / Rounds;
    }
    const double flush = flushMicroseconds();
    double fastNs = 1e9;
    double documentNs = 1e9;
    for (int round = 0; round <= Rounds; ++round) { // the first is a warm-up; the best round counts
        const double fastRound = quoteReadNs(payloads, true);
        const double documentRound = quoteReadNs(payloads, false);
        if (round > 0) {
            fastNs = qMin(fastNs, fastRound);
            documentNs = qMin(documentNs, documentRound);
        }
    }

    std::printf("frames: %d per round over %d symbols, %.1f bytes per frame on average (%d distinct)\n", FrameCount,
                SymbolCount, double(bytes) / payloads.size(), int(payloads.size()));
    std::printf("pipeline (socket, parse, TickData, buffer): %.0f ticks/s (mean of %d rounds)\n", pipeline, Rounds);
    std::printf("bare QJsonDocument parse:                   %.0f frames/s (mean of %d rounds)\n", bare, Rounds);
    std::printf("ratio pipeline / bare parse: %.2f (target >= 0.50)\n", bare > 0 ? pipeline / bare : 0.0);
    std::printf("one flush with %d pending symbols: %.1f us\n", FlushSymbols, flush);
    std::printf("one quote frame, text to TickData: fast reader %.0f ns, QJsonDocument %.0f ns (%.2f x)\n", fastNs,
                documentNs, fastNs > 0 ? documentNs / fastNs : 0.0);
    return pipeline > 0 ? 0 : 1;
}
