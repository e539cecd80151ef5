#pragma once

// Every run shares one interpreter, and a run can leave in it things that
// call its code later, on whatever thread is running then: the next run's
// own thread, which trades as that run. The runner puts these back before
// each run, as they were before the first one: the signal handlers a script
// set through the signal module (the terminal's own handlers included, put
// back as the terminal had them, not reset to the default), the interval
// timers, the runner thread's signal mask, the wake-up descriptor,
// gc.callbacks, the trace and profile hooks (sys and threading), the
// asynchronous-generator hooks, sys.excepthook, threading.excepthook,
// sys.unraisablehook and the other sys hooks, and sys.stdin/stdout/stderr.
//
// What stays: attributes a script changed in a module (a patched
// time.sleep, an audit hook, an import hook, a logging handler, objects
// whose finaliser runs later) belong to the interpreter every run shares;
// only a restart of the terminal clears them.
namespace ScriptInterpreterReset {

// Notes the state to put back. Once, with the interpreter's lock held, on
// the interpreter's main thread (the runner's), before the first run.
void takeSnapshot();

// Puts the noted state back. With the interpreter's lock held, on the
// runner's thread, before each run and before the signals pending from the
// last one are handled. Does nothing before takeSnapshot().
void restore();

} // namespace ScriptInterpreterReset
