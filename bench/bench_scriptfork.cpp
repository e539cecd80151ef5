// A script that forks 200 children in a loop, each ending at once, with a
// script's amount of data in memory (20,000 objects the collector tracks, on
// top of the interpreter's own) and the program's logger thread running.
// Measured in one run:
//   - plain Python: the same script in the system's own Python program;
//   - plain Python with threading imported first, as the terminal always
//     has it: its after-fork work for threads then runs in each child;
//   - the terminal, with the child's former set-up added (a walk of every
//     object the collector tracks, as the child used to make to find the
//     script's sockets, and a look at every open descriptor);
//   - the terminal as it is.
// Printed for each: a child's set-up (its CPU time and page faults from the
// fork to its first line of Python, read in the child), the CPU time of its
// whole life, and how late a 10 ms probe on the GUI thread ran meanwhile.
// Targets: the terminal's child set-up within 3x of plain Python's CPU; the
// GUI thread never more than 100 ms late while the children are forked.
// Last, the GUI thread's lateness while a script only sleeps as long: what
// the machine's load alone adds.

#include "EventTimingApplication.h"
#include "FixedScheduleProbe.h"
#include "Logger.h"
#include "PrivateHomeChild.h"
#include "ScriptExecutor.h"
#include "Verdict.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#pragma push_macro("slots")
#undef slots
#include <pybind11/embed.h>
#pragma pop_macro("slots")

namespace py = pybind11;

namespace {

constexpr int Children = 200;
constexpr int HeapObjects = 20000;
constexpr int ProbePeriodMs = 10;

bool formerSetUp = false;

// What a child did on top of today's set-up before: every tracked object
// listed and tested for a socket or a multiprocessing connection, then
// every open descriptor looked at.
void formerChildSetUp()
{
    if (!formerSetUp)
        return;
    std::vector<int> owned;
    const py::object socketType = py::module_::import("_socket").attr("socket");
    py::object connectionType = py::module_::import("multiprocessing.connection").attr("Connection");
    const py::list objects = py::module_::import("gc").attr("get_objects")();
    for (const py::handle item : objects) {
        if (PyObject_IsInstance(item.ptr(), socketType.ptr()) == 1)
            owned.push_back(item.attr("fileno")().cast<int>());
        else if (PyObject_IsInstance(item.ptr(), connectionType.ptr()) == 1)
            owned.push_back(py::getattr(item, "_handle").cast<int>());
        PyErr_Clear();
    }
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(folder)) {
            struct stat info
            {};
            ::fstat(std::atoi(entry->d_name), &info);
        }
        ::closedir(folder);
    }
}

} // namespace

PYBIND11_EMBEDDED_MODULE(bench_fork, module)
{
    module.def("former_set_up", &formerChildSetUp);
}

namespace {

// `%1`: set-up hook to register ("" in plain Python); prints one line
// "RESULT set-up-cpu set-up-faults whole-life-cpu".
QString forkingScript(bool inTerminal)
{
    return QStringLiteral(R"(import os, sys, time, resource
%1
if not hasattr(sys, 'bench_heap'):
    sys.bench_heap = [[i] for i in range(%2)]
r, w = os.pipe()
pids = []
for _ in range(%3):
    pid = os.fork()
    if pid == 0:
        usage = resource.getrusage(resource.RUSAGE_SELF)
        os.write(w, ('%f %d\n' % (time.process_time(), usage.ru_minflt)).encode())
        os._exit(0)
    pids.append(pid)
os.close(w)
whole = 0.0
for pid in pids:
    usage = os.wait4(pid, 0)[2]
    whole += usage.ru_utime + usage.ru_stime
data = b''
while True:
    chunk = os.read(r, 65536)
    if not chunk:
        break
    data += chunk
os.close(r)
lines = [line.split() for line in data.splitlines()]
print('RESULT', sum(float(l[0]) for l in lines) / len(lines), sum(int(l[1]) for l in lines) / len(lines),
      whole / len(pids), flush=True)
)")
        .arg(inTerminal ? QStringLiteral("import bench_fork\nif not hasattr(sys, 'bench_hook'):\n"
                                         "    sys.bench_hook = os.register_at_fork(after_in_child=bench_fork."
                                         "former_set_up)")
                        : QString())
        .arg(HeapObjects)
        .arg(Children);
}

struct Figures
{
    double setUpCpuMs = 0;
    double setUpFaults = 0;
    double wholeCpuMs = 0;
    double lateMaxMs = 0;
    double lateP99Ms = 0;
    std::size_t probeSamples = 0;
    double wallSeconds = 0;
    bool ok = false;
};

bool readResult(const QString& text, Figures& figures)
{
    const QString line = text.section(QStringLiteral("RESULT "), 1).section(QLatin1Char('\n'), 0, 0);
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return false;
    figures.setUpCpuMs = parts[0].toDouble() * 1000;
    figures.setUpFaults = parts[1].toDouble();
    figures.wholeCpuMs = parts[2].toDouble() * 1000;
    return true;
}

// `withThreading`: the script imports threading first, as the terminal
// always has (its runner and the script API use it), so the interpreter's
// own after-fork work for threads runs in each child as it does there.
Figures plainPython(bool withThreading)
{
    Figures figures;
    QProcess python;
    const QString program =
        QFile::exists(QStringLiteral("/usr/bin/python3.11")) ? QStringLiteral("/usr/bin/python3.11") : "python3";
    python.start(program, {QStringLiteral("-c"),
                           (withThreading ? QStringLiteral("import threading\n") : QString()) + forkingScript(false)});
    python.waitForFinished(600000);
    figures.ok = readResult(QString::fromUtf8(python.readAllStandardOutput()), figures);
    if (!figures.ok)
        std::fprintf(stderr, "plain Python: %s\n", python.readAllStandardError().constData());
    return figures;
}

// `former`: with the former set-up added; `idleSeconds` > 0: no fork at
// all, the script only sleeps that long (the machine's own lateness).
Figures inTerminal(EventTimingApplication& app, ScriptExecutor& executor, bool former, double idleSeconds = 0)
{
    Figures figures;
    formerSetUp = false;
    QString output, error;
    bool finished = false;
    QMetaObject::Connection logs =
        QObject::connect(&executor, &ScriptExecutor::log, &app, [&](const QString& text) { output += text; });
    QMetaObject::Connection errors =
        QObject::connect(&executor, &ScriptExecutor::executionError, &app, [&](const QString& text) { error += text; });
    QMetaObject::Connection ends =
        QObject::connect(&executor, &ScriptExecutor::finished, &app, [&] { finished = true; });
    // The data is made by a first run, apart from the measured one.
    executor.execute(forkingScript(true).section(QStringLiteral("r, w ="), 0, 0));
    while (!finished)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    finished = false;
    output.clear();
    formerSetUp = former;
    FixedScheduleProbe probe(ProbePeriodMs);
    probe.start();
    app.startTiming();
    QElapsedTimer wall;
    wall.start();
    executor.execute(idleSeconds > 0
                         ? QStringLiteral("import time\ntime.sleep(%1)\nprint('RESULT 0 0 0')\n").arg(idleSeconds)
                         : forkingScript(true));
    while (!finished)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    app.stopTiming();
    probe.stop();
    formerSetUp = false;
    QObject::disconnect(logs);
    QObject::disconnect(errors);
    QObject::disconnect(ends);
    figures.ok = readResult(output, figures);
    if (!figures.ok)
        std::fprintf(stderr, "terminal: %s %s\n", qPrintable(output), qPrintable(error));
    figures.lateMaxMs = percentile(probe.lateness(), 1.0);
    figures.lateP99Ms = percentile(probe.lateness(), 0.99);
    figures.probeSamples = probe.lateness().size();
    figures.wallSeconds = wall.elapsed() / 1000.0;
    return figures;
}

void print(const char* name, const Figures& figures, bool probed)
{
    std::printf("%-34s child set-up %7.2f ms CPU %7.0f page faults; whole child %7.2f ms CPU", name, figures.setUpCpuMs,
                figures.setUpFaults, figures.wholeCpuMs);
    if (probed)
        std::printf("; GUI late p99 %6.1f ms, max %6.1f ms (%zu samples)", figures.lateP99Ms, figures.lateMaxMs,
                    figures.probeSamples);
    std::printf("\n");
    std::fflush(stdout);
}

int runBenchmark(int argc, char** argv)
{
    EventTimingApplication app(argc, argv);
    Logger::instance()->log(QStringLiteral("Bench"), QStringLiteral("forking"));
    ScriptExecutor executor(nullptr);
    std::printf("%d children forked in a loop, %d objects in the script's memory\n", Children, HeapObjects);
    const Figures plain = plainPython(false);
    print("plain Python", plain, false);
    const Figures threaded = plainPython(true);
    print("plain Python, threading imported", threaded, false);
    const Figures former = inTerminal(app, executor, true);
    print("terminal, former child set-up", former, true);
    const Figures now = inTerminal(app, executor, false);
    print("terminal, child set-up now", now, true);
    const Figures idle = inTerminal(app, executor, false, now.wallSeconds);
    std::printf("the machine's own: GUI late p99 %6.1f ms, max %6.1f ms while a script sleeps as long (%.1f s)\n",
                idle.lateP99Ms, idle.lateMaxMs, now.wallSeconds);
    const bool allRead = plain.ok && former.ok && now.ok;
    const double ratio = plain.setUpCpuMs > 0 ? now.setUpCpuMs / plain.setUpCpuMs : 0;
    std::printf("child set-up CPU, now against plain Python: %.2fx (former %.2fx); target <= 3x: %s\n", ratio,
                plain.setUpCpuMs > 0 ? former.setUpCpuMs / plain.setUpCpuMs : 0,
                verdict(allRead && ratio <= 3.0, allRead ? 1 : 0));
    std::printf("child set-up CPU, now against plain Python with threading imported: %.2fx\n",
                threaded.ok && threaded.setUpCpuMs > 0 ? now.setUpCpuMs / threaded.setUpCpuMs : 0);
    std::printf("GUI thread's longest lateness while forking: %.1f ms (former %.1f ms); target <= 100 ms: %s\n",
                now.lateMaxMs, former.lateMaxMs, verdict(now.lateMaxMs <= 100.0, now.probeSamples));
    std::printf("GUI thread's longest event: %.1f ms (%.1f ms CPU)\n", app.longestWallMs, app.longestCpuMs);
    executor.shutdown();
    return allRead ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmarkMain("bench_scriptfork", argc, argv, runBenchmark);
}
