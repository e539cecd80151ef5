#pragma once

#include <QString>
#include <functional>

// Processes a script forks (os.fork, multiprocessing) carry a copy of the
// whole terminal: its sockets, its files, its signal handlers, its runner.
// In such a child only the script lives on: the terminal's descriptors are
// pointed at /dev/null, the terminal's signal handlers give way to the
// defaults, os._exit and os.abort end the child as in any Python, the
// script's end ends the child instead of returning into the runner, and every
// call into the terminal is refused. A child ends when the terminal ends: it
// holds the read end of a pipe whose only writer is the terminal, and the
// kernel kills the child once that writer is gone (crash included).
//
// The descriptors taken for the terminal's are those open when the run began
// (matched by file identity, so a number the terminal gave up and the script
// took again stays the script's) and every socket opened since that no Python
// socket object holds and that was not taken out of one (multiprocessing's
// connections hold such). Descriptors the script opened since its run began
// (multiprocessing's pipes, its files and sockets) stay open in the child.
// Socket objects are noted as they are made, so a child's set-up reads no
// more than the script's sockets, whatever else the script holds.
//
// Every call with the interpreter's lock held, on the runner's thread
// (runThreadCode on the script's thread it runs).
class ScriptChildProcesses
{
public:
    // Once per process, right after the interpreter starts and before any
    // script ran: keeps the real exits, makes the pipe, adds the fork hook.
    static void install();
    // Before every run: puts the exit guards in place (a script may have put
    // the originals back), notes the descriptors the terminal holds now, and
    // refuses multiprocessing's starts that need a Python program.
    static void prepareRun();
    // Runs the script's code. In a child the code forked, the code's end, by
    // an exception or not, ends the child with the status Python would give.
    static void runScriptCode(const std::function<void()>& code);
    // Runs the code a Python thread was started with. In a child forked from
    // that thread, the code's end ends the child, once the child's own
    // threads end, with status 0 as plain Python gives (a thread's error is
    // reported, its SystemExit ignored).
    static void runThreadCode(const std::function<void()>& code);

    // True in a process a script forked. Any thread may call it.
    static bool inChild();
    // What a child is told when it calls into the terminal.
    static QString refusalText();

private:
    static void afterForkInChild();
    static void noteTerminalDescriptors();
    static void guardProcessExits();
};
