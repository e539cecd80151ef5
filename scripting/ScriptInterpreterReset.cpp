#include "ScriptInterpreterReset.h"

#include <array>
#include <climits>
#include <memory>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <utility>
#include <vector>

#pragma push_macro("slots")
#undef slots
#include <pybind11/embed.h>
#pragma pop_macro("slots")

namespace py = pybind11;

namespace {

// The sys attributes the interpreter calls on its own, or writes to.
constexpr std::array<const char*, 10> sysNames{"excepthook", "unraisablehook", "displayhook", "breakpointhook",
                                               "stdin",      "stdout",         "stderr",      "__stdin__",
                                               "__stdout__", "__stderr__"};
// Hooks threading calls on every thread it starts, and on its errors.
constexpr std::array<const char*, 3> threadingNames{"_trace_hook", "_profile_hook", "excepthook"};
constexpr std::array<int, 3> intervalTimers{ITIMER_REAL, ITIMER_VIRTUAL, ITIMER_PROF};
// The signal each of them sends.
constexpr std::array<int, 3> timerSignals{SIGALRM, SIGVTALRM, SIGPROF};

struct SignalState
{
    int number = 0;
    py::object handler; // as the signal module had it; None: set outside it (by the terminal)
    struct sigaction action
    {}; // as the system had it
};

// What a run may change, as it was before the first run. The functions that
// put it back are taken here too, not looked up in modules a script may
// have patched since.
struct Snapshot
{
    py::object getSignal, setSignal, setWakeupFd, defaultHandler, ignoreHandler;
    std::vector<SignalState> signals;
    sigset_t mask{};
    std::array<itimerval, intervalTimers.size()> timers{};
    int wakeupFd = -1;
    py::module_ gc;
    py::list gcCallbacks; // the list the collector calls, not a copy
    py::list gcSaved;
    py::dict threadingGlobals;
    std::vector<std::pair<const char*, py::object>> threadingValues;
    py::object setAsyncgenHooks;
    py::tuple asyncgenHooks;
    std::vector<std::pair<const char*, py::object>> sysValues;
};

// Never freed: its objects belong to the interpreter, which outlives every
// runner (and is never finalised while the process lives).
Snapshot* snapshot = nullptr;

// A repeating timer whose signal waits to be taken reads 0 until then: the
// taking arms it again.
bool isArmed(const itimerval& timer)
{
    return timer.it_value.tv_sec != 0 || timer.it_value.tv_usec != 0 || timer.it_interval.tv_sec != 0
           || timer.it_interval.tv_usec != 0;
}

void takeSignals(Snapshot& taken)
{
    py::module_ module = py::module_::import("_signal");
    taken.getSignal = module.attr("getsignal");
    taken.setSignal = module.attr("signal");
    taken.setWakeupFd = module.attr("set_wakeup_fd");
    taken.defaultHandler = module.attr("SIG_DFL");
    taken.ignoreHandler = module.attr("SIG_IGN");
    for (py::handle number : py::iter(module.attr("valid_signals")())) {
        SignalState state;
        state.number = number.cast<int>();
        if (::sigaction(state.number, nullptr, &state.action) != 0)
            continue;
        state.handler = taken.getSignal(number);
        taken.signals.push_back(std::move(state));
    }
    pthread_sigmask(SIG_SETMASK, nullptr, &taken.mask);
    for (size_t i = 0; i < intervalTimers.size(); ++i)
        getitimer(intervalTimers[i], &taken.timers[i]);
    taken.wakeupFd = taken.setWakeupFd(-1).cast<int>();
    taken.setWakeupFd(taken.wakeupFd);
}

void takeHooks(Snapshot& taken)
{
    taken.gc = py::module_::import("gc");
    taken.gcCallbacks = taken.gc.attr("callbacks");
    // A copy: py::list of a list is that list itself.
    taken.gcSaved = py::reinterpret_steal<py::list>(PySequence_List(taken.gcCallbacks.ptr()));
    if (!taken.gcSaved)
        throw py::error_already_set();
    py::module_ threading = py::module_::import("threading");
    taken.threadingGlobals = threading.attr("__dict__");
    for (const char* name : threadingNames)
        taken.threadingValues.emplace_back(name, taken.threadingGlobals[name]);
    py::module_ sys = py::module_::import("sys");
    taken.setAsyncgenHooks = sys.attr("set_asyncgen_hooks");
    taken.asyncgenHooks = sys.attr("get_asyncgen_hooks")();
    for (const char* name : sysNames) {
        if (PyObject* value = PySys_GetObject(name))
            taken.sysValues.emplace_back(name, py::reinterpret_borrow<py::object>(value));
    }
}

// Timers first: a timer that fires once its handler is gone would end the
// terminal. Only timers the terminal did not have are stopped. A signal one
// of them sent just before, that no thread has taken yet, is taken here:
// taken once its handler is back, it too would end the terminal.
void restoreTimers()
{
    sigset_t sent;
    sigemptyset(&sent);
    for (size_t i = 0; i < intervalTimers.size(); ++i) {
        if (isArmed(snapshot->timers[i]))
            continue;
        const itimerval stopped{};
        setitimer(intervalTimers[i], &stopped, nullptr);
        sigaddset(&sent, timerSignals[i]);
    }
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, &sent, &mask);
    const timespec now{};
    while (sigtimedwait(&sent, nullptr, &now) > 0) {}
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

// A handler of the terminal's own (set outside the signal module) is put
// back as the system had it: the signal module is first made to forget the
// script's function, so a signal already caught for it calls nothing.
void restoreSignal(const SignalState& state)
{
    try {
        if (snapshot->getSignal(state.number).is(state.handler))
            return;
        const bool outsidePython = state.handler.is_none();
        snapshot->setSignal(state.number, outsidePython ? snapshot->ignoreHandler : state.handler);
        if (outsidePython || state.handler.is(snapshot->defaultHandler) || state.handler.is(snapshot->ignoreHandler))
            ::sigaction(state.number, &state.action, nullptr);
    } catch (py::error_already_set&) {
        // A signal the module does not take; nothing of the script's is there.
    }
}

void restoreSignals()
{
    pthread_sigmask(SIG_SETMASK, &snapshot->mask, nullptr);
    restoreTimers();
    for (const SignalState& state : snapshot->signals)
        restoreSignal(state);
    try {
        snapshot->setWakeupFd(snapshot->wakeupFd);
    } catch (py::error_already_set&) {}
}

void restoreHooks()
{
    // The profile hook of this thread; the trace hook is the runner's own,
    // set for each run.
    PyEval_SetProfile(nullptr, nullptr);
    try {
        PyList_SetSlice(snapshot->gcCallbacks.ptr(), 0, PY_SSIZE_T_MAX, snapshot->gcSaved.ptr());
        snapshot->gc.attr("callbacks") = snapshot->gcCallbacks;
        for (const auto& [name, value] : snapshot->threadingValues)
            snapshot->threadingGlobals[name] = value;
        snapshot->setAsyncgenHooks(snapshot->asyncgenHooks[0], snapshot->asyncgenHooks[1]);
    } catch (py::error_already_set&) {}
    for (const auto& [name, value] : snapshot->sysValues) {
        if (PySys_SetObject(name, value.ptr()) != 0)
            PyErr_Clear();
    }
    PyErr_Clear();
}

} // namespace

namespace ScriptInterpreterReset {

void takeSnapshot()
{
    if (snapshot)
        return;
    // A snapshot that cannot be taken leaves runs as they were, never the
    // interpreter's set-up half done.
    try {
        auto taken = std::make_unique<Snapshot>();
        takeSignals(*taken);
        takeHooks(*taken);
        snapshot = taken.release();
    } catch (py::error_already_set&) {
    } catch (const std::exception&) {}
    PyErr_Clear();
}

void restore()
{
    if (!snapshot)
        return;
    restoreSignals();
    restoreHooks();
}

} // namespace ScriptInterpreterReset
