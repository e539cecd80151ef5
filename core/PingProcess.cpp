#include "PingProcess.h"

#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <utility>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int maxOutputBytes = 64 * 1024;
constexpr int exitWaitMs = 1000;
constexpr int reapStepMs = 5;

} // namespace

PingProcess::PingProcess(QObject* parent)
    : QObject(parent)
{
}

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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (failed != 0) {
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
