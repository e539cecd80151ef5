#include "ScriptChildProcesses.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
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

std::vector<int> openDescriptors()
{
    std::vector<int> found;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        const int listing = ::dirfd(folder);
        while (const dirent* entry = ::readdir(folder)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && number != listing)
                found.push_back(int(number));
        }
        ::closedir(folder);
        return found;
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

// Sockets the script's Python objects hold: its own connections, and the
// descriptors multiprocessing's connections wrap.
std::vector<int> scriptSockets()
{
    std::vector<int> owned;
    try {
        const py::object socketType = py::module_::import("_socket").attr("socket");
        const py::object socketNumber = socketType.attr("fileno");
        py::object connectionType;
        const py::dict modules = py::module_::import("sys").attr("modules");
        if (modules.contains("multiprocessing.connection"))
            connectionType = modules["multiprocessing.connection"].attr("Connection");
        const py::list objects = py::module_::import("gc").attr("get_objects")();
        for (const py::handle item : objects) {
            try {
                if (PyObject_IsInstance(item.ptr(), socketType.ptr()) == 1)
                    owned.push_back(socketNumber(item).cast<int>());
                else if (connectionType && PyObject_IsInstance(item.ptr(), connectionType.ptr()) == 1)
                    owned.push_back(py::getattr(item, "_handle").cast<int>());
            } catch (const std::exception&) {
                PyErr_Clear(); // a closed one: its number is none
            }
            PyErr_Clear();
        }
    } catch (const std::exception&) {
        PyErr_Clear(); // none known: every socket since the run's start goes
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

void holdSignalsForFork()
{
    forkingProcess = ::getpid();
    const sigset_t held = heldSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, &maskBeforeFork);
}

void releaseSignalsAfterFork()
{
    ::pthread_sigmask(SIG_SETMASK, &maskBeforeFork, nullptr);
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
            scripts = PyCallable_Check(py::module_::import("_signal").attr("getsignal")(number).ptr()) != 0;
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

// A child ends as any Python process does; what it prints goes to the
// process's own standard streams, not to the terminal's run.
void restoreExitsAndStreams()
{
    try {
        for (const char* name : {"os", "posix"}) {
            py::module_ module = py::module_::import(name);
            module.attr("_exit") = py::handle(originalExit);
            module.attr("abort") = py::handle(originalAbort);
        }
        py::module_ sys = py::module_::import("sys");
        sys.attr("stdout") = sys.attr("__stdout__");
        sys.attr("stderr") = sys.attr("__stderr__");
    } catch (py::error_already_set&) {
        // A script that took these away keeps what it left; the exit
        // guards let a child through in any case.
    }
}

void flushStreams()
{
    for (const char* name : {"stdout", "stderr"}) {
        try {
            py::object stream = py::module_::import("sys").attr(name);
            if (!stream.is_none())
                stream.attr("flush")();
        } catch (py::error_already_set&) {}
    }
}

[[noreturn]] void endChild(int status)
{
    // As Python does at its end: the child's own threads finish first.
    try {
        py::module_::import("threading").attr("_shutdown")();
    } catch (py::error_already_set&) {}
    flushStreams();
    ::_exit(status);
}

int exitStatus(py::error_already_set& failure)
{
    if (failure.matches(PyExc_SystemExit)) {
        py::object code = failure.value().attr("code");
        if (code.is_none())
            return 0;
        if (PyLong_Check(code.ptr())) {
            const long status = PyLong_AsLong(code.ptr());
            PyErr_Clear();
            return int(status);
        }
        try {
            py::print(code, py::arg("file") = py::module_::import("sys").attr("stderr"));
        } catch (py::error_already_set&) {}
        return 1;
    }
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

} // namespace

void ScriptChildProcesses::install()
{
    py::module_ posix = py::module_::import("posix");
    originalExit = py::object(posix.attr("_exit")).release().ptr();
    originalAbort = py::object(posix.attr("abort")).release().ptr();
    exitRefusedType = PyErr_NewException("builtins.ScriptExitRefused", PyExc_BaseException, nullptr);
    if (!exitRefusedType)
        throw py::error_already_set();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
        lifeReadEnd = ends[0];
        lifeWriteEnd = ends[1];
    }
    py::module_::import("os").attr("register_at_fork")(
        py::arg("before") = py::cpp_function(&holdSignalsForFork),
        py::arg("after_in_parent") = py::cpp_function(&releaseSignalsAfterFork),
        py::arg("after_in_child") = py::cpp_function(&ScriptChildProcesses::afterForkInChild));
}

void ScriptChildProcesses::prepareRun()
{
    guardProcessExits();
    noteTerminalDescriptors();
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
    restoreDefaultSignals();
    PyEval_SetTrace(nullptr, nullptr); // the runner's Pause and Stop belong to the terminal's run
    watchTerminalLife();
    releaseTerminalDescriptors();
    restoreExitsAndStreams();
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
