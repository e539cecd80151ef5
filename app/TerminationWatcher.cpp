/*
 * Turns the byte the SIGTERM handler writes into the termination pipe into terminationRequested on
 * this object's thread, through a socket notifier on the pipe's read end.
 */
#include "TerminationWatcher.h"

#include "CrashLog.h"

#include <QSocketNotifier>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

TerminationWatcher::TerminationWatcher(QObject* parent)
    : QObject(parent)
{
    // Negative when no pipe exists (always on Windows): then no notifier is made and the signal
    // never fires.
    const int fd = terminationRequestDescriptor();
    if (fd < 0)
        return;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatcher::onReadable);
}

void TerminationWatcher::onReadable()
{
#ifndef Q_OS_WIN
    char drained[16];
    if (::read(m_notifier->socket(), drained, sizeof drained) <= 0)
        return;
#endif
    emit terminationRequested();
}
