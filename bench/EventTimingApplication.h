#pragma once

#include "ThreadCpu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QString>
#include <QThread>

// The application, timing the events the GUI thread handles while asked
// to: the longest is the longest time the window answered nothing, and its
// CPU time tells the thread's own work from a lateness the machine's load
// adds (the thread waiting for a core).
class EventTimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    void startTiming()
    {
        longestWallMs = 0;
        longestCpuMs = 0;
        timing = true;
    }
    void stopTiming() { timing = false; }
    double longestWallMs = 0; // of one event handled from the event loop, what it sent included
    double longestCpuMs = 0;  // the GUI thread's CPU time in that event
    QString longestWhat;      // that event's type and receiver

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Every thread's events pass here: only the GUI thread's count, as
        // another thread's work does not keep the window from answering.
        if (!timing || depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        // Read before: the event may delete its receiver (a deferred delete).
        const Described described = describe(receiver, event);
        QElapsedTimer wall;
        wall.start();
        const qint64 cpu = threadCpuNs();
        ++depth;
        const bool handled = QApplication::notify(receiver, event);
        --depth;
        const double wallMs = wall.nsecsElapsed() / 1e6;
        if (wallMs > longestWallMs) {
            longestWallMs = wallMs;
            longestCpuMs = (threadCpuNs() - cpu) / 1e6;
            longestWhat = described.text();
        }
        return handled;
    }

private:
    // Cheap to take for every event: the text is only made for a longest.
    struct Described
    {
        int type;
        const char* receiverClass;
        QString receiverName;
        const char* parentClass;

        QString text() const
        {
            return QStringLiteral("event %1 to a %2 %3 of a %4")
                .arg(type)
                .arg(QLatin1String(receiverClass), receiverName, QLatin1String(parentClass));
        }
    };

    static Described describe(const QObject* receiver, const QEvent* event)
    {
        const QObject* parent = receiver->parent();
        return {int(event->type()), receiver->metaObject()->className(), receiver->objectName(),
                parent ? parent->metaObject()->className() : "nothing"};
    }

    bool timing = false;
    int depth = 0;
};
