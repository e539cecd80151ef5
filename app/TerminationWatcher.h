#pragma once

#include <QObject>

class QSocketNotifier;

// Turns a SIGTERM, reported by the signal handler through a pipe, into a
// signal on the GUI thread, so the program stops as on a window close.
class TerminationWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TerminationWatcher(QObject* parent = nullptr);

signals:
    void terminationRequested();

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};
