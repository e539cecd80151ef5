#include "ScriptExecutor.h"

#include "EmbeddedPythonRuntime.h"
#include "QuillonModule.h"
#include "ScriptBridge.h"
#include "ScriptInterpreterReset.h"
#include "ScriptChildProcesses.h"
#include "ScriptThreadStart.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <mutex>
#include <signal.h>
#include <stdexcept>

#pragma push_macro("slots")
#undef slots
#include <frameobject.h>
#include <pybind11/embed.h>
#pragma pop_macro("slots")

namespace py = pybind11;

namespace {

thread_local ScriptExecutor* currentExecutor = nullptr;

// Sent to the script thread to make a blocking call (sleep, socket wait)
// return EINTR; Python then runs the handler below, which raises the stop.
constexpr int WakeSignal = SIGUSR2;

void onWakeSignal(py::args)
{
    if (currentExecutor && currentExecutor->takeStop()) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        throw py::error_already_set();
    }
}

std::mutex setupMutex;
bool interpreterReady = false;
// Kept for the life of the process, as the interpreter is.
PyObject* collectGarbage = nullptr;
PyObject* betweenRunsOutput = nullptr;

// An output stream that drops what it is given.
py::object outputSink()
{
    return py::module_::import("types").attr("SimpleNamespace")(py::arg("flush") = py::cpp_function([] {}),
                                                                py::arg("write") = py::cpp_function([](py::object) {}));
}

// Once per process; a failed set-up is tried again by the next run.
void setUpInterpreterOnce()
{
    std::lock_guard<std::mutex> lock(setupMutex);
    if (interpreterReady)
        return;
    initializeEmbeddedPython();
    interpreterReady = true;
    // Python runs signal handlers on this thread only, the one it started on.
    py::module_::import("signal").attr("signal")(int(WakeSignal), py::cpp_function(&onWakeSignal));
    // Taken before any script may patch it.
    collectGarbage = py::object(py::module_::import("gc").attr("collect")).release().ptr();
    // Before the snapshot, so that each run's start puts it back: between
    // runs a thread an ended run left behind prints nowhere, not even for
    // the moment before the next run's output is in place.
    py::module_ sys = py::module_::import("sys");
    betweenRunsOutput = outputSink().release().ptr();
    sys.attr("stdout") = py::handle(betweenRunsOutput);
    sys.attr("stderr") = py::handle(betweenRunsOutput);
    ScriptInterpreterReset::takeSnapshot();
    ScriptChildProcesses::install();
    PyEval_SaveThread(); // the lock is taken per run
}

int traceCallback(PyObject*, PyFrameObject*, int event, PyObject*)
{
    if (currentExecutor && (event == PyTrace_CALL || event == PyTrace_LINE || event == PyTrace_RETURN))
        return currentExecutor->onTraceEvent();
    return 0;
}

// Compiled under the script's own name, so error lines are the editor's lines.
void executeSource(const QString& code, const QString& name, py::dict globals)
{
    const QByteArray source = code.toUtf8();
    const QByteArray file = name.toUtf8();
    py::object compiled =
        py::reinterpret_steal<py::object>(Py_CompileString(source.constData(), file.constData(), Py_file_input));
    if (!compiled)
        throw py::error_already_set();
    py::object result =
        py::reinterpret_steal<py::object>(PyEval_EvalCode(compiled.ptr(), globals.ptr(), globals.ptr()));
    if (!result)
        throw py::error_already_set();
}

// Python threads alive besides the calling one (the runner's): threads the
// run left behind, however they were started. Each belongs to its run from
// its start (ScriptThreadStart), so none of them is served any more.
int otherPythonThreads()
{
    PyThreadState* self = PyThreadState_Get();
    int others = 0;
    for (PyThreadState* state = PyInterpreterState_ThreadHead(PyThreadState_GetInterpreter(self)); state;
         state = PyThreadState_Next(state))
        others += state != self ? 1 : 0;
    return others;
}

// The type of a run's __main__: a module whose __spec__, __loader__,
// __package__ and __doc__ read None, as a program's __main__'s do
// (multiprocessing and pickle read them), without their being names of the
// script's.
py::object runMainType()
{
    static PyObject* const type = [] {
        py::dict members;
        for (const char* name : {"__spec__", "__loader__", "__package__", "__doc__"})
            members[name] = py::none();
        members["__module__"] = "quillon";
        const py::object moduleType = py::module_::import("types").attr("ModuleType");
        return py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type))(
                   "ScriptMain", py::make_tuple(moduleType), members)
            .release()
            .ptr();
    }();
    return py::reinterpret_borrow<py::object>(type);
}

// The run's own __main__ module: its namespace is the run's globals, so that
// what the script defines is found by name where Python looks for it (pickle,
// multiprocessing). It holds only the names a run starts with.
py::module_ runMainModule(const py::module_& quillon, const QString& filename)
{
    py::module_ main = py::reinterpret_borrow<py::module_>(runMainType()("__main__"));
    py::dict globals = main.attr("__dict__");
    for (const char* name : {"__doc__", "__package__", "__loader__", "__spec__"}) {
        if (globals.contains(name))
            PyDict_DelItemString(globals.ptr(), name);
    }
    globals["__builtins__"] = py::module_::import("builtins");
    globals["quillon"] = quillon;
    globals["bridge"] = quillon.attr("bridge");
    globals["__name__"] = "__main__";
    globals["__file__"] = filename.isEmpty() ? std::string("<scripting>") : filename.toStdString();
    return main;
}

// Puts `module` in sys.modules as __main__ (none: takes __main__ out);
// gives the module that was there, or none.
py::object swapMainModule(const py::object& module)
{
    PyObject* modules = PyImport_GetModuleDict(); // the interpreter's own, whatever sys.modules names
    py::object previous = py::reinterpret_borrow<py::object>(PyDict_GetItemString(modules, "__main__"));
    const int failed = module ? PyDict_SetItemString(modules, "__main__", module.ptr())
                              : (previous ? PyDict_DelItemString(modules, "__main__") : 0);
    if (failed != 0)
        throw py::error_already_set();
    return previous;
}

// Other names that came to refer to the run's __main__ during the run
// (multiprocessing, first imported, keeps __main__ as __mp_main__) are put
// back to the __main__ that was before it (none: taken out), so that no
// module keeps the run's globals, and what they reach, past the run.
void forgetMainModule(const py::object& runMain, const py::object& previous)
{
    PyObject* modules = PyImport_GetModuleDict();
    const py::list names = py::reinterpret_borrow<py::dict>(modules).attr("keys")();
    for (const py::handle name : names) {
        PyObject* module = PyDict_GetItemWithError(modules, name.ptr());
        if (module != runMain.ptr())
            continue;
        const int failed =
            previous ? PyDict_SetItem(modules, name.ptr(), previous.ptr()) : PyDict_DelItem(modules, name.ptr());
        if (failed != 0)
            PyErr_Clear();
    }
    PyErr_Clear();
}

QString runLogPath(const QString& filename)
{
    QString base = QFileInfo(filename).fileName();
    base = base.left(base.indexOf(QLatin1Char('.')) < 0 ? base.size() : base.indexOf(QLatin1Char('.')));
    if (filename.isEmpty())
        base = QStringLiteral("buffer");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz"));
    return QStringLiteral("Logs/scripts/%1_%2.log").arg(base, stamp);
}

// What `pending` and `text` hold up to the last line feed, taken out of
// `pending`; all of it when what would be left is longer than a line is let
// wait, so `pending` never keeps more than that.
QString takeFinishedLines(QString& pending, const QString& text)
{
    pending += text;
    int finished = pending.lastIndexOf(QLatin1Char('\n')) + 1;
    if (pending.size() - finished > ScriptExecutor::MaxPartialLineChars)
        finished = pending.size();
    const QString lines = pending.left(finished);
    pending.remove(0, finished);
    return lines;
}

py::object outputObject(ScriptExecutor* executor)
{
    auto write = [executor](py::object text) {
        if (py::isinstance<py::str>(text))
            executor->appendOutput(QByteArray::fromStdString(text.cast<std::string>()));
        else if (py::isinstance<py::bytes>(text))
            executor->appendOutput(QByteArray::fromStdString(text.cast<std::string>()));
        else if (py::isinstance<py::bytearray>(text))
            executor->appendOutput(QByteArray(PyByteArray_AsString(text.ptr()), int(PyByteArray_Size(text.ptr()))));
        else
            throw py::type_error("write() argument must be str");
    };
    return py::module_::import("types").attr("SimpleNamespace")(
        py::arg("flush") = py::cpp_function([executor] { executor->flushOutput(); }),
        py::arg("write") = py::cpp_function(write));
}

} // namespace

ScriptExecutor::ScriptExecutor(ScriptBridge* bridge, QObject* parent)
    : QThread(parent)
    , m_bridge(bridge)
{
    setObjectName(QStringLiteral("ScriptExecutor"));
}

ScriptExecutor::~ScriptExecutor()
{
    // Owners that must not wait longer call shutdown() first and keep a
    // runner whose script would not end (the main window does).
    if (!shutdown()) {
        qCritical("ScriptExecutor: the script did not end within %d ms; waiting for it", ShutdownTimeoutMs);
        wait();
    }
}

void ScriptExecutor::execute(QString code)
{
    execute(code, QString());
}

void ScriptExecutor::execute(QString code, QString filename)
{
    quint64 logRun = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_stopRequested = m_shutdownRequested = m_pauseRequested = m_paused = false;
        updateAttention();
        m_outputBatch.clear();
        m_heldChars = 0;
        m_heldLines = 0;
        m_unshownLines = 0;
        m_logLines.clear();
        m_batchTimer.invalidate();
        logRun = ++m_logRun;
    }
    const QString path = runLogPath(filename);
    QDir().mkpath(QStringLiteral("Logs/scripts"));
    m_runLog.open(path, logRun);
    {
        // Handed over once its log is open, so its first lines have a file.
        QMutexLocker lock(&m_mutex);
        m_pendingCode = code;
        m_pendingFilename = filename;
        m_jobPending = true;
    }
    m_jobCondition.wakeOne();
    if (!isRunning())
        start();
}

void ScriptExecutor::requestPause()
{
    QMutexLocker lock(&m_mutex);
    if (isRunning())
        m_pauseRequested = true;
    updateAttention();
}

void ScriptExecutor::requestResume()
{
    QMutexLocker lock(&m_mutex);
    m_pauseRequested = false;
    updateAttention();
    if (m_paused)
        m_pauseCondition.wakeAll();
}

bool ScriptExecutor::isPaused()
{
    QMutexLocker lock(&m_mutex);
    return m_paused || m_pauseRequested;
}

void ScriptExecutor::setMuteLogging(bool mute)
{
    QMutexLocker lock(&m_mutex);
    m_muteLogging = mute;
}

void ScriptExecutor::requestStop()
{
    if (m_bridge)
        m_bridge->noteStopRequested();
    QMutexLocker lock(&m_mutex);
    m_stopRequested = true;
    m_stopRaised = false; // every Stop raises once more
    if (m_pauseRequested || m_paused) {
        m_pauseRequested = m_paused = false;
        m_pauseCondition.wakeAll();
    }
    updateAttention();
    interruptScript();
}

// Under m_mutex. A busy loop stops at its next traced step (onTraceEvent); a
// blocking call is woken by the signal, whose handler raises the stop. An
// interrupt request alone (PyErr_SetInterrupt) does neither on 3.11.
void ScriptExecutor::interruptScript()
{
    if (!m_scriptRunning)
        return;
    if (m_bridge)
        m_bridge->cancelPendingCalls();
    pthread_kill(m_nativeThread, WakeSignal);
}

bool ScriptExecutor::shutdown(int timeoutMs)
{
    if (!isRunning()) {
        QMutexLocker lock(&m_mutex);
        return true;
    }
    // Before waiting: a script that outlives the wait can reach nothing.
    if (m_bridge)
        m_bridge->revoke(QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "the terminal is closing")));
    {
        QMutexLocker lock(&m_mutex);
        m_stopRequested = m_shutdownRequested = true;
        m_pauseRequested = m_paused = false;
        updateAttention();
        m_jobCondition.wakeAll();
        m_pauseCondition.wakeAll();
        interruptScript();
    }
    // A script that swallows one interrupt gets more while the wait lasts.
    QElapsedTimer waited;
    waited.start();
    while (!wait(100)) {
        if (waited.elapsed() >= timeoutMs)
            return false;
        QMutexLocker lock(&m_mutex);
        interruptScript();
    }
    return true;
}

void ScriptExecutor::run()
{
    m_nativeThread = pthread_self();
    try {
        setUpInterpreterOnce();
    } catch (const std::exception& error) {
        emit executionError(QString::fromUtf8(error.what()));
        emit finished();
        return;
    }
    for (;;) {
        QString code, filename;
        {
            QMutexLocker lock(&m_mutex);
            while (!m_jobPending && !m_shutdownRequested)
                m_jobCondition.wait(&m_mutex);
            if (m_shutdownRequested)
                return;
            code = m_pendingCode;
            filename = m_pendingFilename;
            m_jobPending = false;
            m_outputLogRun = m_logRun;
        }
        if (code.trimmed().isEmpty()) {
            emit finished();
            continue;
        }
        runScript(code, filename);
    }
}

void ScriptExecutor::runScript(const QString& code, const QString& filename)
{
    py::gil_scoped_acquire locked;
    // Before the signals pending from the last run are handled: none of
    // them may call that run's code on this one's thread.
    ScriptInterpreterReset::restore();
    // A wake-up aimed at the previous run must not hit this one.
    if (PyErr_CheckSignals() != 0)
        PyErr_Clear();
    {
        QMutexLocker lock(&m_mutex);
        m_scriptRunning = true;
        m_stopRaised = false;
    }
    if (m_bridge)
        m_bridge->beginRun();
    {
        QMutexLocker lock(&m_mutex);
        m_outputOpen = true;
        m_outputRun = m_bridge ? std::optional<quint64>(m_bridge->currentRun()) : std::nullopt;
    }
    currentExecutor = this;
    PyEval_SetTrace(traceCallback, nullptr);
    const QString error = executeRun(code, filename);
    collectRunLeftovers();
    PyEval_SetTrace(nullptr, nullptr);
    // Threads the run leaves behind print nowhere until the next run.
    if (betweenRunsOutput
        && (PySys_SetObject("stdout", betweenRunsOutput) != 0 || PySys_SetObject("stderr", betweenRunsOutput) != 0))
        PyErr_Clear();
    if (m_bridge)
        m_bridge->endRun(otherPythonThreads());
    {
        QMutexLocker lock(&m_mutex);
        m_scriptRunning = false;
        // A last line without its line feed is still the run's.
        if (!m_muteLogging && !m_partialLogged.isEmpty())
            m_logLines << m_partialLogged + QLatin1Char('\n');
        if (!m_muteLogging && !m_partialShown.isEmpty())
            holdShownLocked(m_partialShown);
        m_partialLogged.clear();
        m_partialShown.clear();
        m_outputOpen = false;
    }
    flushBatch();
    writeRunLog();
    if (!error.isEmpty())
        emit executionError(error);
    emit finished();
    endRun();
}

// Runs the script in a __main__ of its own; the error that ended it, if any.
// What the run defined is left, once it returns, only to what still refers to
// it (a living thread of the run, a module the script stored it in).
QString ScriptExecutor::executeRun(const QString& code, const QString& filename)
{
    QString error;
    py::object previousMain;
    py::object runMain; // set once it is in sys.modules
    try {
        py::module_ sys = py::module_::import("sys");
        py::object output = outputObject(this);
        sys.attr("stdout") = output;
        sys.attr("stderr") = output;
        // Imported from the built-in table; a script that dropped it from
        // sys.modules gets it made again.
        py::module_ quillon = py::module_::import("quillon");
        QuillonModule::setModuleBridge(quillon, m_bridge);
        py::module_ main = runMainModule(quillon, filename);
        py::dict globals = main.attr("__dict__");
        previousMain = swapMainModule(main);
        runMain = main;
        ScriptChildProcesses::prepareRun();
        ScriptThreadStart::install();
        // A process the script forks ends where the script ends.
        ScriptChildProcesses::runScriptCode(
            [&] { executeSource(code, filename.isEmpty() ? QStringLiteral("<scripting>") : filename, globals); });
    } catch (py::error_already_set& failure) {
        error = failure.matches(PyExc_KeyboardInterrupt) ? QStringLiteral("Script stopped by user")
                                                         : QString::fromUtf8(failure.what());
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    if (runMain) {
        try {
            swapMainModule(previousMain);
        } catch (py::error_already_set&) {}
        forgetMainModule(runMain, previousMain);
    }
    return error;
}

// What the run left only to the collector (its globals, and a generator
// waiting in a `finally` or an object with a `__del__` in a cycle through
// them) is finalised now, while this is still its run: a request it makes is
// this run's, refused after Stop, rather than going out as whichever later
// run's thread the collector happens to run on. Traced like the run, so a
// finaliser that would not end still stops.
void ScriptExecutor::collectRunLeftovers()
{
    if (!collectGarbage)
        return;
    PyObject* collected = PyObject_CallNoArgs(collectGarbage);
    Py_XDECREF(collected);
    PyErr_Clear();
}

void ScriptExecutor::endRun()
{
    QMutexLocker lock(&m_mutex);
    m_stopRequested = m_pauseRequested = m_paused = false;
    updateAttention();
    currentExecutor = nullptr;
}

// Under m_mutex.
void ScriptExecutor::updateAttention()
{
    m_attention.store(m_pauseRequested || m_stopRequested || m_shutdownRequested, std::memory_order_release);
}

void ScriptExecutor::flushBatch()
{
    QString text;
    {
        QMutexLocker lock(&m_mutex);
        if (m_muteLogging || m_outputBatch.isEmpty())
            return;
        text = takeBatchLocked();
    }
    emit log(text);
}

QString ScriptExecutor::takeBatchLocked()
{
    QString text;
    if (m_unshownLines > 0) {
        text = QStringLiteral("[... %1 lines of output not shown here: see the run log ...]\n").arg(m_unshownLines);
        m_unshownLines = 0;
    }
    text += m_outputBatch.join(QString());
    m_outputBatch.clear();
    m_heldChars = 0;
    m_heldLines = 0;
    return text;
}

// A flood keeps only its newest output for the GUI, bounded in characters
// and in lines (laying out lines no view keeps would stall the GUI thread);
// a single chunk beyond a bound keeps its tail.
void ScriptExecutor::dropOldestHeldLocked()
{
    while ((m_heldChars > MaxHeldChars || m_heldLines > MaxHeldLines) && m_outputBatch.size() > 1) {
        const QString dropped = m_outputBatch.takeFirst();
        const int lines = dropped.count(QLatin1Char('\n'));
        m_heldChars -= dropped.size();
        m_heldLines -= lines;
        m_unshownLines += qMax(1, lines);
    }
    if (m_heldChars > MaxHeldChars) {
        QString& only = m_outputBatch.first();
        const int cut = only.size() - MaxHeldChars;
        m_unshownLines += qMax(1, only.leftRef(cut).count(QLatin1Char('\n')));
        only.remove(0, cut);
        m_heldChars = only.size();
        m_heldLines = only.count(QLatin1Char('\n'));
    }
    if (m_heldLines > MaxHeldLines) {
        // One chunk of many short lines: its last lines are kept.
        QString& only = m_outputBatch.first();
        int cut = 0;
        for (qint64 excess = m_heldLines - MaxHeldLines; excess > 0; --excess)
            cut = only.indexOf(QLatin1Char('\n'), cut) + 1;
        m_unshownLines += m_heldLines - MaxHeldLines;
        only.remove(0, cut);
        m_heldChars = only.size();
        m_heldLines = MaxHeldLines;
    }
}

bool ScriptExecutor::batchDueLocked() const
{
    return !m_outputBatch.isEmpty() && (m_outputBatch.size() > 19 || m_batchTimer.elapsed() > 499);
}

// On the script thread. The GUI thread tells when it has taken the batch
// (its acknowledgement is queued behind the batch itself).
void ScriptExecutor::sendBatch(const QString& text)
{
    emit log(text);
    QMetaObject::invokeMethod(
        this, [this] { onBatchTaken(); }, Qt::QueuedConnection);
}

// On the GUI thread. Once every batch sent is taken, output held back
// meanwhile goes out at once, so a flood followed by a pause shows its end.
void ScriptExecutor::onBatchTaken()
{
    QString text;
    {
        QMutexLocker lock(&m_mutex);
        m_batchesInFlight = qMax(0, m_batchesInFlight - 1);
        if (m_batchesInFlight > 0 || m_muteLogging || !m_batchTimer.isValid() || !batchDueLocked())
            return;
        text = takeBatchLocked();
        m_batchTimer.restart();
    }
    emit log(text); // on this thread: shown before anything sent later
}

void ScriptExecutor::writeRunLog()
{
    QStringList lines;
    quint64 logRun = 0;
    {
        QMutexLocker lock(&m_mutex);
        lines.swap(m_logLines);
        logRun = m_outputLogRun;
    }
    writeLogLines(logRun, lines);
    m_runLog.close(logRun);
}

// On any thread of the run; the log takes one writer at a time and drops
// what comes for a file no longer open.
void ScriptExecutor::writeLogLines(quint64 logRun, const QStringList& lines)
{
    if (!lines.isEmpty())
        m_runLog.write(logRun, lines);
}

bool ScriptExecutor::isOutputOfRunningRunLocked(const std::optional<quint64>& threadRun) const
{
    if (!m_outputOpen || m_outputLogRun != m_logRun)
        return false;
    // Without a bridge no thread carries a run: every thread is the run's.
    return !m_bridge || (threadRun && threadRun == m_outputRun);
}

void ScriptExecutor::appendOutput(const QByteArray& bytes)
{
    // A forked child's copy of the runner has no GUI thread to take output.
    if (bytes.isEmpty() || ScriptChildProcesses::inChild())
        return;
    QString batch;
    QStringList spilled;
    quint64 logRun = 0;
    // The calling thread's own mark, read without a lock.
    const std::optional<quint64> threadRun = m_bridge ? m_bridge->callingThreadRun() : std::nullopt;
    {
        QMutexLocker lock(&m_mutex);
        if (m_muteLogging || !isOutputOfRunningRunLocked(threadRun))
            return;
        logRun = m_outputLogRun;
        QString text = QString::fromUtf8(bytes.constData(), bytes.size());
        // Shown and logged texts would end at a NUL character.
        if (text.contains(QChar(0)))
            text.replace(QChar(0), QStringLiteral("\\x00"));
        // print("a", 1) writes "a", " ", "1" and a line feed apart: the line
        // goes out whole, not as four lines of the log and the view.
        const QString logged = takeFinishedLines(m_partialLogged, text);
        if (!logged.isEmpty())
            spilled = addLoggedLocked(logged);
        const QString shown = takeFinishedLines(m_partialShown, text);
        if (!shown.isEmpty())
            addShownLocked(shown, batch);
    }
    writeLogLines(logRun, spilled);
    if (!batch.isEmpty())
        sendBatch(batch);
}

// The view shows what was printed so far; the log takes the line once it ends.
void ScriptExecutor::flushOutput()
{
    if (ScriptChildProcesses::inChild())
        return;
    QString batch;
    const std::optional<quint64> threadRun = m_bridge ? m_bridge->callingThreadRun() : std::nullopt;
    {
        QMutexLocker lock(&m_mutex);
        if (m_partialShown.isEmpty() || m_muteLogging || !isOutputOfRunningRunLocked(threadRun))
            return;
        const QString part = m_partialShown;
        m_partialShown.clear();
        addShownLocked(part, batch);
    }
    if (!batch.isEmpty())
        sendBatch(batch);
}

void ScriptExecutor::holdShownLocked(const QString& text)
{
    const QString shown = shownText(text);
    m_outputBatch << shown;
    m_heldChars += shown.size();
    m_heldLines += shown.count(QLatin1Char('\n'));
    dropOldestHeldLocked();
}

void ScriptExecutor::addShownLocked(const QString& text, QString& batch)
{
    holdShownLocked(text);
    if (!m_batchTimer.isValid())
        m_batchTimer.start();
    if (batchDueLocked() && m_batchesInFlight < MaxBatchesInFlight) {
        batch = takeBatchLocked();
        ++m_batchesInFlight;
        m_batchTimer.restart();
    }
}

QStringList ScriptExecutor::addLoggedLocked(const QString& text)
{
    m_logLines << (text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n'));
    // A long run's output goes to its log in blocks, not all kept in memory.
    QStringList spilled;
    if (m_logLines.size() >= RunLogBlockLines)
        spilled.swap(m_logLines);
    return spilled;
}

// A line of hundreds of kilobytes takes the GUI minutes to lay out: what is
// shown of a line is capped; the run log keeps it whole (within its bounds).
QString ScriptExecutor::shownText(const QString& text)
{
    if (text.size() <= ShownLineLimit)
        return text;
    QString shown;
    int start = 0;
    while (start <= text.size()) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        const int length = end - start;
        if (length > ShownLineLimit) {
            shown += text.midRef(start, ShownLineLimit);
            shown += QStringLiteral("... (%1 more)").arg(length - ShownLineLimit);
        } else {
            shown += text.midRef(start, length);
        }
        if (last)
            break;
        shown += QLatin1Char('\n');
        start = end + 1;
    }
    return shown;
}

bool ScriptExecutor::takeStop()
{
    QMutexLocker lock(&m_mutex);
    // Each Stop raises once (a script may clean up after it); a shut-down
    // raises at every step.
    if ((m_stopRequested && !m_stopRaised) || m_shutdownRequested) {
        m_stopRaised = true;
        return true;
    }
    return false;
}

int ScriptExecutor::onTraceEvent()
{
    if (!m_attention.load(std::memory_order_acquire))
        return 0;
    waitWhilePaused();
    // Python 3.11 does not stop a loop without calls on an interrupt alone;
    // raising here does.
    if (takeStop()) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        return -1;
    }
    return 0;
}

void ScriptExecutor::waitWhilePaused()
{
    QMutexLocker lock(&m_mutex);
    if (m_pauseRequested && !m_paused) {
        m_paused = true;
        lock.unlock();
        emit paused();
        lock.relock();
    }
    while (m_pauseRequested && !m_stopRequested && !m_shutdownRequested)
        m_pauseCondition.wait(&m_mutex);
    if (m_paused) {
        m_paused = false;
        lock.unlock();
        emit resumed();
    }
}
