#pragma once

// A thread belongs to the script run of the thread that started it, however
// it was started. Every Python thread starts through _thread.start_new_thread
// (threading.Thread too); the runner puts a function of its own in its place,
// which hands the starting thread's run mark (ScriptThreadRuns) to the new
// thread before the thread runs anything. A thread started around it (by a
// module loaded afresh, or from C) gets no mark, and a thread of no run is
// refused by the bridge.
namespace ScriptThreadStart {

// Puts the marking start in place in "_thread" and "threading"; with the
// interpreter's lock held, before every run (a script may have put the
// original back).
void install();

} // namespace ScriptThreadStart
