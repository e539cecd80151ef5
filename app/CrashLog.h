#pragma once

#include <QString>
#include <QtGlobal>

// Crash logs: "Logs/crash" below the executable's folder, one small file per
// fatal event with the lines "timestamp=", "kind=" and "details=".

// The folder of the executable; empty until installCrashHandlers runs.
extern QString appDirectory;

// Remembers the executable's folder (from argv[0]) and installs the terminate
// handler, the signal handler, the Windows exception filter (on Windows only)
// and the Qt message handler. Everything the signal handler needs is prepared
// here, since it may only make async-signal-safe calls.
void installCrashHandlers(const char* argv0);

// Writes one crash log. Never fails loudly.
void writeCrashLog(const QString& kind, const QString& details);

// Keeps fatal messages as a crash log; every other message is discarded.
void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// One handler for SIGABRT, SIGSEGV, SIGILL, SIGFPE and SIGTERM. A crash signal
// leaves a log and ends the process with 128 + the signal number; SIGTERM is
// the normal stop request and only wakes the event loop (see TerminationWatcher).
void crashSignalHandler(int signalNumber);

// Logs the exception in flight and ends the process with status 1.
void terminateHandler();

// Read end of the pipe through which the signal handler reports SIGTERM;
// -1 before installCrashHandlers.
int terminationRequestDescriptor();
