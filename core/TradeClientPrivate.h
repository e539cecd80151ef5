#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QTimeZone>
#include <QUrl>
#include <atomic>

class PriceDataBuffer;
class TradeClient;
class TradeClientWorker;

// The trade client's state: its worker thread and a copy of the connection
// settings and flags that callers on any thread read without waiting.
class TradeClientPrivate
{
public:
    explicit TradeClientPrivate(TradeClient* client);
    ~TradeClientPrivate();

    // Runs `call` on the worker thread, queued, while the thread runs.
    template <typename Call>
    void post(Call call)
    {
        if (thread.isRunning())
            QMetaObject::invokeMethod(worker, std::move(call), Qt::QueuedConnection);
    }
    // Runs `call` on the worker thread and waits for it.
    template <typename Call>
    void runBlocking(Call call)
    {
        if (!thread.isRunning())
            return;
        if (QThread::currentThread() == &thread)
            call();
        else
            QMetaObject::invokeMethod(worker, std::move(call), Qt::BlockingQueuedConnection);
    }

    TradeClient* q;
    QThread thread;
    TradeClientWorker* worker;
    PriceDataBuffer* priceBuffer = nullptr;
    std::atomic<bool> socketOpened{false};
    std::atomic<bool> loginSucceeded{false};
    QUrl url;
    QString password;
    QString brokerName;
    std::atomic<qint64> login{0};
    QTimeZone timeZone;
    mutable QMutex mutex;

private:
    void connectWorker();
};
