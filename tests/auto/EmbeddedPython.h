#pragma once

// The interpreter as the script runner drives it: started once in the test
// process, its lock given up by the GUI thread, and every piece of Python
// run on a thread of its own that takes the lock, while the GUI thread
// keeps its event loop turning (bridge calls that need it must be served).

#include "QStringCaster.h"
#include "QuillonModule.h"
#include "ScriptBridge.h"
#include "TestHelpers.h"

#include <QThread>
#include <functional>
#include <memory>
// Python names a struct member "slots", which Qt defines as a keyword.
#pragma push_macro("slots")
#undef slots
#include <pybind11/embed.h>
#pragma pop_macro("slots")

class EmbeddedPython
{
public:
    struct Run
    {
        bool finished = false;
        QString error;  // the Python error text, empty on success
        QString result; // json.dumps of the script's global "result", if set
    };

    EmbeddedPython()
        : interpreter(std::make_unique<pybind11::scoped_interpreter>())
        , unlocked(std::make_unique<pybind11::gil_scoped_release>())
    {}

    ~EmbeddedPython()
    {
        unlocked.reset();
        if (pybind11::module_::import("sys").attr("modules").contains("quillon"))
            QuillonModule::setModuleBridge(quillon(), nullptr);
        interpreter.reset();
    }

    static pybind11::module_ quillon() { return pybind11::module_::import("quillon"); }

    // Runs `work` holding the interpreter lock on a new thread; true when it
    // ended within the time-out.
    static bool onScriptThread(const std::function<void()>& work, int timeoutMs = 30000)
    {
        std::unique_ptr<QThread> thread(QThread::create([work] {
            pybind11::gil_scoped_acquire locked;
            work();
        }));
        thread->start();
        const bool ended = TestHelpers::waitUntil([&] { return thread->isFinished(); }, timeoutMs);
        if (!ended)
            thread->wait(); // never leave a thread running behind the test
        return ended;
    }

    // Runs script text with "quillon" and "bridge" in its globals.
    static Run run(const QString& code, ScriptBridge* bridge, int timeoutMs = 30000)
    {
        Run outcome;
        outcome.finished = onScriptThread(
            [&outcome, code, bridge] {
                namespace py = pybind11;
                try {
                    py::module_ module = quillon();
                    QuillonModule::setModuleBridge(module, bridge);
                    py::dict globals;
                    globals["__builtins__"] = py::module_::import("builtins");
                    globals["quillon"] = module;
                    globals["bridge"] = module.attr("bridge");
                    py::exec(code.toStdString(), globals);
                    if (globals.contains("result"))
                        outcome.result = py::module_::import("json").attr("dumps")(globals["result"]).cast<QString>();
                } catch (const py::error_already_set& error) {
                    outcome.error = QString::fromStdString(error.what());
                }
            },
            timeoutMs);
        return outcome;
    }

private:
    std::unique_ptr<pybind11::scoped_interpreter> interpreter;
    std::unique_ptr<pybind11::gil_scoped_release> unlocked;
};
