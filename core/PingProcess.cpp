#include "PingProcess.h"

#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <utility>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int maxOutputBytes = 64 * 1024;
constexpr int exitWaitMs = 1000;
constexpr int reapStepMs = 5;
constexpr size_t childStackBytes = 64 * 1024;

} // namespace

// What the child needs until its exec; it runs in the caller's memory.
struct PingProcess::ChildStart
{
    char** argv = nullptr;
    int outputFd = -1;
    pid_t parent = 0;
    sigset_t callerMask;
    int execError = 0; // set by the child when it could not exec
};

// The child's side, before exec: system calls only, on its own stack, in
// the caller's memory (which is why no sanitizer looks at it). It ends with
// its parent: a terminal killed by any signal, kill -9 included, leaves no
// ping behind. A ping whose privileges rise at exec (file capabilities)
// loses that death signal; its output pipe then ends it at its next line.
__attribute__((no_sanitize("address", "undefined"))) int PingProcess::childMain(void* data)
{
    auto* start = static_cast<ChildStart*>(data);
    // The caller's handlers are no code for the child, and an ignored
    // SIGPIPE would keep the ping alive once nobody reads it.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (signalNumber != SIGKILL && signalNumber != SIGSTOP)
            ::sigaction(signalNumber, &standard, nullptr);
    }
    // Nor does the caller's mask: a terminal started with signals blocked
    // passes them on to every thread, and a ping with SIGPIPE blocked would
    // write on to nobody once the terminal is gone.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != start->parent)
        ::_exit(127); // the terminal is already gone
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0 || ::dup2(start->outputFd, STDOUT_FILENO) < 0
        || ::dup2(start->outputFd, STDERR_FILENO) < 0) {
        start->execError = errno;
        ::_exit(127);
    }
    ::execvp(start->argv[0], start->argv);
    start->execError = errno ? errno : ENOEXEC;
    ::_exit(127);
}

// Like posix_spawn, the child shares the caller's memory until its exec
// and the caller waits for that: no page of this big process is copied.
pid_t PingProcess::spawnChild(ChildStart* start)
{
    std::vector<char> stack(childStackBytes);
    sigset_t all;
    ::sigfillset(&all);
    // No signal may reach the child before its handlers are reset.
    ::pthread_sigmask(SIG_SETMASK, &all, &start->callerMask);
    const pid_t pid =
        ::clone(&PingProcess::childMain, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD, start);
    ::pthread_sigmask(SIG_SETMASK, &start->callerMask, nullptr);
    if (pid > 0 && start->execError != 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return -1;
    }
    return pid;
}

PingProcess::PingProcess(QObject* parent)
    : QObject(parent)
{}

PingProcess::~PingProcess()
{
    if (isRunning())
        kill(exitWaitMs);
    closeOutput();
}

bool PingProcess::start(const QString& program, const QStringList& arguments)
{
    if (isRunning() || program.isEmpty())
        return false;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;

    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    ChildStart child;
    child.argv = argv.data();
    child.outputFd = pipeFds[1];
    child.parent = ::getpid();
    const pid_t pid = spawnChild(&child);
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return false;
    }
    m_pid = pid;
    m_fd = pipeFds[0];
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_output.clear();
    m_partialLine.clear();
    m_lineTooLong = false;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PingProcess::readOutput);
    return true;
}

void PingProcess::readOutput()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got > 0) {
            passOnLines(buffer, got);
            if (m_output.size() < maxOutputBytes)
                m_output.append(buffer, int(qMin<ssize_t>(got, maxOutputBytes - m_output.size())));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return;
        break; // end of output, or a read error
    }
    closeOutput();
    if (!m_partialLine.isEmpty() && !m_lineTooLong)
        emit lineRead(std::exchange(m_partialLine, QByteArray()));
    const int status = reap(exitWaitMs);
    const bool crashed = !WIFEXITED(status);
    emit finished(crashed ? -1 : WEXITSTATUS(status), crashed, m_output);
}

void PingProcess::passOnLines(const char* data, qsizetype size)
{
    const char* const end = data + size;
    while (data < end) {
        const char* newline = static_cast<const char*>(std::memchr(data, '\n', size_t(end - data)));
        const char* lineEnd = newline ? newline : end;
        if (!m_lineTooLong && m_partialLine.size() + (lineEnd - data) <= maxOutputBytes)
            m_partialLine.append(data, int(lineEnd - data));
        else
            m_lineTooLong = true;
        if (!newline)
            return;
        if (!m_lineTooLong)
            emit lineRead(m_partialLine);
        m_partialLine.clear();
        m_lineTooLong = false;
        data = newline + 1;
    }
}

void PingProcess::closeOutput()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int PingProcess::reap(int waitMs)
{
    int status = 0;
    for (int waited = 0; m_pid > 0; waited += reapStepMs) {
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid || (done < 0 && errno != EINTR)) {
            m_pid = -1;
            break;
        }
        if (waited >= waitMs) {
            ::kill(m_pid, SIGKILL);
            if (::waitpid(m_pid, &status, 0) < 0)
                status = 0;
            m_pid = -1;
            break;
        }
        QThread::msleep(reapStepMs);
    }
    return status;
}

void PingProcess::kill(int waitMs)
{
    if (!isRunning())
        return;
    ::kill(m_pid, SIGKILL);
    reap(waitMs);
    closeOutput();
}
