#pragma once

#include <QEventLoop>
#include <QTimer>

// Runs the event loop for `ms`, as the program's own loop runs it.
inline void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
