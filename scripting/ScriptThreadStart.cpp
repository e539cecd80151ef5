#include "ScriptThreadStart.h"

#include "ScriptChildProcesses.h"
#include "ScriptThreadRuns.h"

#pragma push_macro("slots")
#undef slots
#include <pybind11/embed.h>
#pragma pop_macro("slots")

namespace py = pybind11;

namespace {

// The interpreter's own start, taken before any script ran; kept for the
// life of the process (never released: the interpreter outlives the runner).
PyObject* originalStart = nullptr;

// Runs `function` on the new thread once the thread carries its starter's mark.
py::cpp_function markedEntry(std::shared_ptr<ScriptThreadRuns::Inheritance> inherited, py::object function)
{
    return py::cpp_function([inherited, function](py::args args, py::kwargs kwargs) -> py::object {
        if (inherited)
            inherited->adoptOnCallingThread();
        py::object result;
        // A process forked from this thread ends where the thread's code ends.
        ScriptChildProcesses::runThreadCode([&] { result = function(*args, **kwargs); });
        return result;
    });
}

// _thread.start_new_thread(function, args[, kwargs]) with the starter's run
// handed on. Arguments the original would refuse reach it unchanged.
py::object startMarkedThread(py::args args, py::kwargs kwargs)
{
    py::object start = py::reinterpret_borrow<py::object>(originalStart);
    if (args.size() == 0 || !PyCallable_Check(args[0].ptr()))
        return start(*args, **kwargs);
    py::list forwarded(args);
    forwarded[0] = markedEntry(ScriptThreadRuns::inheritFromCallingThread(), args[0]);
    return start(*forwarded, **kwargs);
}

} // namespace

namespace ScriptThreadStart {

void install()
{
    py::module_ threadModule = py::module_::import("_thread");
    if (!originalStart)
        originalStart = py::object(threadModule.attr("start_new_thread")).release().ptr();
    const py::cpp_function start(&startMarkedThread, py::name("start_new_thread"),
                                 py::doc("Starts a thread that belongs to the script run of the thread starting it."));
    threadModule.attr("start_new_thread") = start;
    threadModule.attr("start_new") = start;
    // threading keeps its own reference, taken when it was imported.
    py::module_::import("threading").attr("_start_new_thread") = start;
}

} // namespace ScriptThreadStart
