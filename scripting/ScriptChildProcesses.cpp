#include "ScriptChildProcesses.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#pragma push_macro("slots")
#undef slots
#include <pybind11/embed.h>
#pragma pop_macro("slots")

namespace py = pybind11;

namespace {

struct Descriptor
{
    int number = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

std::atomic<bool> forkedChild{false};
// The pipe that tells children the terminal is gone: every child inherits the
// read end; only the terminal keeps the write end, so the read end sees its
// end once the terminal's process ends, however it ends.
int lifeReadEnd = -1;
int lifeWriteEnd = -1;
// A child's own open file of that pipe: the kernel signals the owner of an
// open file, so each child needs one of its own.
int ownLifeWatch = -1;
// The process that forked last, seen from the child as its parent.
pid_t forkingProcess = 0;
// Taken under the interpreter's lock at each run's start; read in a child.
std::vector<Descriptor> terminalDescriptors;
// The interpreter's own functions, kept for the life of the process.
PyObject* originalExit = nullptr;
PyObject* originalAbort = nullptr;
PyObject* exitRefusedType = nullptr;
// Modules a child's set-up and end use, taken once: an import in a child
// runs the import machinery's Python code, and every object it touches costs
// the child a page of its own.
PyObject* sysModule = nullptr;
PyObject* signalModule = nullptr;
PyObject* threadingModule = nullptr;
// The script's live socket objects (a weak set: it keeps none alive), noted
// by an audit hook as each is made.
PyObject* scriptSocketObjects = nullptr;
// Sockets the script took out of their objects (multiprocessing's
// connections hold theirs so), by file identity: a number closed and taken
// again by the terminal is not the script's.
std::vector<Descriptor> scriptDetached;
std::size_t detachedKeptAfterPruning = 0;
// In a child, the thread that forked it: the child's main thread, whose end
// ends the child.
pthread_t childMainThread{};

// Read with the system call into a buffer on the stack: opendir's own
// buffer would be fresh memory, a page fault per page in a child.
std::vector<int> openDescriptors()
{
    std::vector<int> found;
    const int listing = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing >= 0) {
        alignas(8) char buffer[4096];
        long read = 0;
        while ((read = ::syscall(SYS_getdents64, listing, buffer, sizeof buffer)) > 0) {
            for (long at = 0; at < read;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                char* end = nullptr;
                const long number = std::strtol(entry->d_name, &end, 10);
                if (end != entry->d_name && *end == '\0' && number != listing)
                    found.push_back(int(number));
                at += entry->d_reclen;
            }
        }
        ::close(listing);
        if (read == 0)
            return found;
        found.clear();
    }
    // Without /proc: every number a process of this kind plausibly uses.
    for (int number = 0; number < 65536; ++number) {
        if (::fcntl(number, F_GETFD) != -1)
            found.push_back(number);
    }
    return found;
}

bool heldAtRunStart(int number, const struct stat& info)
{
    for (const Descriptor& held : terminalDescriptors) {
        if (held.number == number)
            return held.device == info.st_dev && held.inode == info.st_ino;
    }
    return false;
}

bool sameFile(const Descriptor& noted)
{
    struct stat info
    {};
    return ::fstat(noted.number, &info) == 0 && info.st_dev == noted.device && info.st_ino == noted.inode;
}

// Sockets the script's Python objects hold, and those it took out of them:
// read from what was noted as they were made, so the child's set-up costs
// the same however much the script keeps in memory.
std::vector<int> scriptSockets()
{
    std::vector<int> owned;
    for (const Descriptor& detached : scriptDetached) {
        if (sameFile(detached))
            owned.push_back(detached.number);
    }
    if (!scriptSocketObjects)
        return owned;
    try {
        for (const py::handle item : py::reinterpret_borrow<py::iterable>(scriptSocketObjects)) {
            const int number = py::getattr(item, "fileno")().cast<int>();
            if (number >= 0)
                owned.push_back(number);
        }
    } catch (const std::exception&) {
        PyErr_Clear(); // the rest are taken for the terminal's
    }
    return owned;
}

bool contains(const std::vector<int>& numbers, int number)
{
    for (int each : numbers) {
        if (each == number)
            return true;
    }
    return false;
}

// The child keeps the numbers (a copy of a terminal object that still uses
// one reaches /dev/null, never a file the script opens later under it) but
// not what they were: its copy of the trade-server connection is gone.
void releaseTerminalDescriptors()
{
    const std::vector<int> owned = scriptSockets();
    const int empty = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int number : openDescriptors()) {
        if (number <= 2 || number == empty || number == lifeReadEnd || number == ownLifeWatch)
            continue;
        struct stat info
        {};
        if (::fstat(number, &info) != 0)
            continue;
        const bool terminals = heldAtRunStart(number, info) || (S_ISSOCK(info.st_mode) && !contains(owned, number));
        if (terminals && (empty < 0 || ::dup3(empty, number, O_CLOEXEC) < 0))
            ::close(number);
    }
    if (empty >= 0)
        ::close(empty);
}

// Killed by the kernel once the terminal's write end is gone.
void watchTerminalLife()
{
    if (lifeWriteEnd >= 0)
        ::close(lifeWriteEnd);
    lifeWriteEnd = -1;
    if (ownLifeWatch >= 0)
        ::close(ownLifeWatch); // the forking child's, not this one's
    ownLifeWatch = -1;
    if (lifeReadEnd >= 0) {
        const std::string path = "/proc/self/fd/" + std::to_string(lifeReadEnd);
        ownLifeWatch = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    const bool watched = ownLifeWatch >= 0 && ::fcntl(ownLifeWatch, F_SETOWN, ::getpid()) == 0
                         && ::fcntl(ownLifeWatch, F_SETSIG, SIGKILL) == 0
                         && ::fcntl(ownLifeWatch, F_SETFL, O_RDONLY | O_NONBLOCK | O_ASYNC) == 0;
    if (!watched) {
        // Second best: tied to the forking thread rather than the terminal.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != forkingProcess)
            ::_exit(1);
    }
    // The terminal may have ended before the watch was set.
    pollfd life{lifeReadEnd, POLLIN, 0};
    if (lifeReadEnd >= 0 && ::poll(&life, 1, 0) > 0 && (life.revents & POLLHUP))
        ::kill(::getpid(), SIGKILL);
}

// Signals a child may be sent at once (multiprocessing's Pool terminates a
// worker it has just forked): held back from the fork until the child's
// handlers are its own, so none reaches the terminal's handler in the child,
// which would ask the terminal to close.
sigset_t heldSignals()
{
    sigset_t held;
    sigemptyset(&held);
    for (int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        sigaddset(&held, number);
    return held;
}

thread_local sigset_t maskBeforeFork;
// The forking thread's trace (the runner's Pause and Stop), off across the
// fork: with it on, the interpreter's own after-fork code in the child runs
// traced, and every frame it makes costs the child pages of its own.
thread_local Py_tracefunc traceBeforeFork = nullptr;
thread_local PyObject* traceObjectBeforeFork = nullptr;

void suspendTraceForFork()
{
    PyThreadState* state = PyThreadState_Get();
    traceBeforeFork = state->c_tracefunc;
    traceObjectBeforeFork = state->c_traceobj;
    Py_XINCREF(traceObjectBeforeFork);
    if (traceBeforeFork)
        PyEval_SetTrace(nullptr, nullptr);
}

void resumeTraceAfterFork()
{
    if (traceBeforeFork)
        PyEval_SetTrace(traceBeforeFork, traceObjectBeforeFork);
    Py_XDECREF(traceObjectBeforeFork);
    traceBeforeFork = nullptr;
    traceObjectBeforeFork = nullptr;
}

// Registered first, so it runs last of the hooks before a fork and first
// of those after it in the parent: the script's own hooks run traced.
void holdSignalsForFork()
{
    forkingProcess = ::getpid();
    const sigset_t held = heldSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, &maskBeforeFork);
    suspendTraceForFork();
}

void releaseSignalsAfterFork()
{
    ::pthread_sigmask(SIG_SETMASK, &maskBeforeFork, nullptr);
}

void resumeAfterForkInParent()
{
    releaseSignalsAfterFork();
    resumeTraceAfterFork();
}

// The terminal's handlers (its SIGTERM handler asks the terminal's window
// to close, through the terminal's pipe) give way to the defaults in a child;
// a handler the script set in Python stays.
const int DefaultedSignals[] = {SIGTERM, SIGHUP, SIGABRT, SIGSEGV, SIGILL, SIGFPE, SIGBUS};

void restoreDefaultSignals()
{
    struct sigaction standard
    {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int number : DefaultedSignals) {
        struct sigaction current
        {};
        if (::sigaction(number, nullptr, &current) != 0)
            continue;
        const bool function =
            (current.sa_flags & SA_SIGINFO) != 0 || (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
        if (!function)
            continue;
        bool scripts = false;
        try {
            scripts = PyCallable_Check(py::handle(signalModule).attr("getsignal")(number).ptr()) != 0;
        } catch (py::error_already_set&) {}
        if (!scripts)
            ::sigaction(number, &standard, nullptr);
    }
}

// Blocked in the thread that forked or not, they end the child by default.
void unblockDefaultedSignals()
{
    sigset_t defaulted;
    sigemptyset(&defaulted);
    for (int number : DefaultedSignals)
        sigaddset(&defaulted, number);
    ::pthread_sigmask(SIG_UNBLOCK, &defaulted, nullptr);
}

// What a child prints goes to the process's own standard streams, not to
// the terminal's run. os._exit and os.abort keep their guards, which let a
// child through: putting the originals back would free the guards, and
// that alone cost a child some thirty pages of its own.
void restoreStreams()
{
    try {
        const py::handle sys(sysModule);
        sys.attr("stdout") = sys.attr("__stdout__");
        sys.attr("stderr") = sys.attr("__stderr__");
    } catch (py::error_already_set&) {
        // A script that took these away keeps what it left.
    }
}

void flushStreams()
{
    for (const char* name : {"stdout", "stderr"}) {
        try {
            py::object stream = py::handle(sysModule).attr(name);
            if (!stream.is_none())
                stream.attr("flush")();
        } catch (py::error_already_set&) {}
    }
}

[[noreturn]] void endChild(int status)
{
    // As Python does at its end: the child's own threads finish first.
    try {
        py::handle(threadingModule).attr("_shutdown")();
    } catch (py::error_already_set&) {}
    flushStreams();
    ::_exit(status);
}

// As Python ends on SystemExit: no code is 0, a number is itself, anything
// else is printed and gives 1.
int systemExitStatus(const py::handle& error)
{
    const py::object code = error.attr("code");
    if (code.is_none())
        return 0;
    if (PyLong_Check(code.ptr())) {
        const long status = PyLong_AsLong(code.ptr());
        PyErr_Clear();
        return int(status);
    }
    try {
        py::print(code, py::arg("file") = py::handle(sysModule).attr("stderr"));
    } catch (py::error_already_set&) {}
    return 1;
}

int exitStatus(py::error_already_set& failure)
{
    if (failure.matches(PyExc_SystemExit))
        return systemExitStatus(failure.value());
    failure.restore();
    PyErr_Print();
    return 1;
}

py::cpp_function exitGuard(const char* name, const char* shownName, PyObject* original)
{
    return py::cpp_function(
        [shownName, original](py::args args, py::kwargs kwargs) -> py::object {
            if (forkedChild.load())
                return py::reinterpret_borrow<py::object>(original)(*args, **kwargs);
            PyErr_SetString(
                exitRefusedType,
                (std::string(shownName) + "() would end the whole terminal; the script was ended instead").c_str());
            throw py::error_already_set();
        },
        py::name(name));
}

// Notes each socket object made (its number is not known yet when made).
// Objects of a kind that cannot be weakly referred to are not noted: the
// child takes theirs for the terminal's.
int noteSocketObject(const char* event, PyObject* args, void*)
{
    if (std::strcmp(event, "socket.__new__") != 0 || !scriptSocketObjects || !PyTuple_Check(args)
        || PyTuple_GET_SIZE(args) < 1)
        return 0;
    PyObject* socket = PyTuple_GET_ITEM(args, 0);
    if (!PyType_SUPPORTS_WEAKREFS(Py_TYPE(socket)))
        return 0;
    PyObject* added = PyObject_CallMethod(scriptSocketObjects, "add", "O", socket);
    if (added)
        Py_DECREF(added);
    else
        PyErr_Clear();
    return 0;
}

// Noted by identity; numbers closed since are dropped now and then, so the
// list stays as long as what the script holds.
void noteDetached(int number)
{
    struct stat info
    {};
    if (number < 0 || ::fstat(number, &info) != 0)
        return;
    scriptDetached.push_back({number, info.st_dev, info.st_ino});
    if (scriptDetached.size() < std::max<std::size_t>(64, 2 * detachedKeptAfterPruning))
        return;
    std::vector<Descriptor> kept;
    for (const Descriptor& each : scriptDetached) {
        if (sameFile(each))
            kept.push_back(each);
    }
    scriptDetached.swap(kept);
    detachedKeptAfterPruning = scriptDetached.size();
}

// socket.socket.detach hands the number to whatever wraps it next
// (multiprocessing's connections): it stays the script's.
PyObject* installedDetach = nullptr;

void noteDetachedSockets()
{
    py::object socketClass = py::module_::import("socket").attr("socket");
    py::object current = socketClass.attr("__dict__").attr("get")("detach");
    if (current.is_none() || current.ptr() == installedDetach)
        return;
    py::cpp_function noting(
        [original = current](py::object socket) -> py::object {
            noteDetached(py::getattr(socket, "fileno")().cast<int>());
            return original(socket);
        },
        py::name("detach"), py::is_method(socketClass));
    socketClass.attr("detach") = noting;
    Py_XDECREF(installedDetach);
    installedDetach = noting.release().ptr();
}

// "spawn" and "forkserver" start a new Python program: the terminal has
// none, so they are refused where a script chooses them (and where a
// process of theirs is started) rather than failing later in a helper.
void refuseStartsOtherThanFork()
{
    struct OtherStart
    {
        const char* method;
        const char* contextClass;
        const char* processClass;
    };
    constexpr OtherStart otherStarts[] = {{"spawn", "SpawnContext", "SpawnProcess"},
                                          {"forkserver", "ForkServerContext", "ForkServerProcess"}};
    py::module_ context = py::module_::import("multiprocessing.context");
    for (const OtherStart& start : otherStarts) {
        const std::string text = std::string("multiprocessing's \"") + start.method
                                 + "\" start is not available in a script: it starts a new Python program, "
                                   "which the terminal does not have; only the \"fork\" start works";
        auto refuse = [text](const py::args&) -> py::object { throw py::value_error(text); };
        if (py::hasattr(context, start.contextClass)) {
            py::object contextClass = context.attr(start.contextClass);
            contextClass.attr("_check_available") =
                py::cpp_function(refuse, py::name("_check_available"), py::is_method(contextClass));
        }
        if (py::hasattr(context, start.processClass))
            context.attr(start.processClass).attr("_Popen") = py::cpp_function(refuse, py::name("_Popen"));
    }
}

bool onChildMainThread()
{
    return forkedChild.load() && ::pthread_equal(::pthread_self(), childMainThread);
}

// Whatever else ends a child through exit() (a thread started around the
// runner ending last, a library calling exit): the exit handlers belong to
// the terminal's process (its logger waits there for a thread the child does
// not have). The child writes out what Python holds and goes.
void endChildAtExit(int status, void*)
{
    if (Py_IsInitialized()) {
        const PyGILState_STATE state = PyGILState_Ensure();
        flushStreams();
        PyGILState_Release(state);
    }
    ::_exit(status);
}

} // namespace

void ScriptChildProcesses::install()
{
    py::module_ posix = py::module_::import("posix");
    originalExit = py::object(posix.attr("_exit")).release().ptr();
    originalAbort = py::object(posix.attr("abort")).release().ptr();
    exitRefusedType = PyErr_NewException("builtins.ScriptExitRefused", PyExc_BaseException, nullptr);
    if (!exitRefusedType)
        throw py::error_already_set();
    scriptSocketObjects = py::module_::import("weakref").attr("WeakSet")().release().ptr();
    if (PySys_AddAuditHook(&noteSocketObject, nullptr) != 0)
        PyErr_Clear();
    // threading's own after-fork work comes first (imported first, its hook
    // is added first): the child's thread is threading's main thread when
    // ours runs.
    sysModule = py::module_::import("sys").release().ptr();
    signalModule = py::module_::import("_signal").release().ptr();
    threadingModule = py::module_::import("threading").release().ptr();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
        lifeReadEnd = ends[0];
        lifeWriteEnd = ends[1];
    }
    py::module_::import("os").attr("register_at_fork")(
        py::arg("before") = py::cpp_function(&holdSignalsForFork),
        py::arg("after_in_parent") = py::cpp_function(&resumeAfterForkInParent),
        py::arg("after_in_child") = py::cpp_function(&ScriptChildProcesses::afterForkInChild));
}

void ScriptChildProcesses::prepareRun()
{
    guardProcessExits();
    noteTerminalDescriptors();
    noteDetachedSockets();
    refuseStartsOtherThanFork();
}

void ScriptChildProcesses::runScriptCode(const std::function<void()>& code)
{
    try {
        code();
    } catch (py::error_already_set& failure) {
        if (!inChild())
            throw;
        endChild(exitStatus(failure));
    } catch (...) {
        if (!inChild())
            throw;
        endChild(1);
    }
    if (inChild())
        endChild(0);
}

// A process whose last thread ends exits with 0, however that thread's code
// ended: threading reports a thread's error and ignores its SystemExit, and
// _thread does the same, so a child of a thread ends as plain Python's does.
void ScriptChildProcesses::runThreadCode(const std::function<void()>& code)
{
    try {
        code();
    } catch (py::error_already_set& failure) {
        if (!onChildMainThread())
            throw;
        if (!failure.matches(PyExc_SystemExit)) {
            failure.restore();
            PyErr_WriteUnraisable(nullptr);
        }
    } catch (...) {
        if (!onChildMainThread())
            throw;
    }
    if (onChildMainThread())
        endChild(0);
}

bool ScriptChildProcesses::inChild()
{
    return forkedChild.load();
}

QString ScriptChildProcesses::refusalText()
{
    return QStringLiteral("This process was forked by a script: the terminal refuses its calls (only the script's "
                          "run in the terminal may use them)");
}

// In the new child, its only thread, right after the interpreter's own
// after-fork work.
void ScriptChildProcesses::afterForkInChild()
{
    forkedChild.store(true);
    childMainThread = ::pthread_self();
    ::on_exit(&endChildAtExit, nullptr);
    restoreDefaultSignals();
    // Off already unless the fork skipped the hooks before it.
    PyEval_SetTrace(nullptr, nullptr); // the runner's Pause and Stop belong to the terminal's run
    watchTerminalLife();
    releaseTerminalDescriptors();
    restoreStreams();
    // A signal sent meanwhile arrives now, to the child's own handler.
    releaseSignalsAfterFork();
    unblockDefaultedSignals();
}

void ScriptChildProcesses::noteTerminalDescriptors()
{
    terminalDescriptors.clear();
    for (int number : openDescriptors()) {
        struct stat info
        {};
        if (number > 2 && ::fstat(number, &info) == 0)
            terminalDescriptors.push_back({number, info.st_dev, info.st_ino});
    }
}

// os._exit and os.abort would end the whole terminal, unsaved; in a script
// they end the script with an error instead (in a child they end the child).
void ScriptChildProcesses::guardProcessExits()
{
    for (const char* name : {"os", "posix"}) {
        py::module_ module = py::module_::import(name);
        module.attr("_exit") = exitGuard("_exit", "os._exit", originalExit);
        module.attr("abort") = exitGuard("abort", "os.abort", originalAbort);
    }
}
