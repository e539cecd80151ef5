#include "CrashLog.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <gst/gst.h>
#include <sys/syscall.h>
#endif

QString appDirectory;

namespace {

// Prepared before any crash: the handler may run inside malloc and so must not
// allocate, lock or touch Qt.
constexpr int pathCapacity = 4096;
char g_logsDir[pathCapacity] = "Logs";
char g_crashDir[pathCapacity] = "Logs/crash";
long g_utcOffsetSeconds = 0;
std::atomic<int> g_crashCounter{0};
int g_terminationPipe[2] = {-1, -1};
#ifndef Q_OS_WIN
char g_alternateStack[64 * 1024];
#endif

// A small fixed buffer that only appends; overflow is cut off.
struct Text
{
    char data[pathCapacity + 256];
    size_t length = 0;

    void add(const char* s, size_t n)
    {
        for (size_t i = 0; i < n && length + 1 < sizeof data; ++i)
            data[length++] = s[i];
        data[length] = '\0';
    }
    void add(const char* s) { add(s, std::strlen(s)); }
    void addNumber(long long value, int width = 0)
    {
        char digits[24];
        int count = 0;
        const bool negative = value < 0;
        unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
        do {
            digits[count++] = char('0' + v % 10);
            v /= 10;
        } while (v && count < 23);
        while (count < width && count < 23)
            digits[count++] = '0';
        if (negative)
            add("-", 1);
        while (count)
            add(&digits[--count], 1);
    }
};

struct LocalTime
{
    long long year;
    int month, day, hour, minute, second, millisecond;
};

// The local time from the raw clock and the offset taken at start-up.
LocalTime localNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long ms = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000
                         + static_cast<long long>(g_utcOffsetSeconds) * 1000;
    long long days = ms / 86400000;
    long long inDay = ms % 86400000;
    if (inDay < 0) {
        inDay += 86400000;
        --days;
    }
    // Civil date from a day count (days since 1970-01-01).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    LocalTime t{};
    t.day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    t.month = int(mp < 10 ? mp + 3 : mp - 9);
    t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
    t.hour = int(inDay / 3600000);
    t.minute = int(inDay / 60000 % 60);
    t.second = int(inDay / 1000 % 60);
    t.millisecond = int(inDay % 1000);
    return t;
}

// "yyyy-MM-dd" + dateEnd + "HH" + sep + "mm" + sep + "ss" + msSep + "zzz".
void addDateTime(Text& text, const LocalTime& t, const char* dateEnd, const char* sep, const char* msSep)
{
    text.addNumber(t.year, 4);
    text.add("-");
    text.addNumber(t.month, 2);
    text.add("-");
    text.addNumber(t.day, 2);
    text.add(dateEnd);
    text.addNumber(t.hour, 2);
    text.add(sep);
    text.addNumber(t.minute, 2);
    text.add(sep);
    text.addNumber(t.second, 2);
    text.add(msSep);
    text.addNumber(t.millisecond, 3);
}

// Ends the process from inside a signal handler. Not _exit(): a sanitizer
// build runs bookkeeping of its own before any call it knows never returns,
// and that bookkeeping allocates, which hangs for good when the signal came
// while the same thread held the allocator's lock.
void exitFromHandler(int status)
{
#ifdef Q_OS_WIN
    _exit(status);
#else
    ::syscall(SYS_exit_group, status);
#endif
}

void writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written <= 0)
            return;
        data += written;
        length -= size_t(written);
    }
}

// The async-signal-safe writer behind every crash log. Each file name carries
// the process id and a counter, so two logs of the same millisecond (a fatal
// Qt message followed by its abort) both survive.
void writeCrashLogRaw(const char* kind, const char* details, size_t detailsLength)
{
    ::mkdir(g_logsDir, 0755);
    ::mkdir(g_crashDir, 0755);

    const LocalTime stamp = localNow();
    Text path;
    path.add(g_crashDir);
    path.add("/");
    addDateTime(path, stamp, "_", "-", "-");
    path.add("_");
    path.addNumber(::getpid());
    path.add("_");
    path.addNumber(g_crashCounter.fetch_add(1) + 1);
    path.add(".log");

    const int fd = ::open(path.data, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const LocalTime now = localNow();
    Text head;
    head.add("timestamp=");
    addDateTime(head, now, "T", ":", ".");
    head.add("\nkind=");
    head.add(kind);
    head.add("\ndetails=");
    writeAll(fd, head.data, head.length);
    writeAll(fd, details, detailsLength);
    writeAll(fd, "\n", 1);
    ::close(fd);
}

void copyPath(char* target, const QByteArray& path)
{
    const size_t n = qMin<size_t>(size_t(path.size()), pathCapacity - 1);
    std::memcpy(target, path.constData(), n);
    target[n] = '\0';
}

void prepareCrashFolder()
{
    if (appDirectory.isEmpty())
        return; // relative paths: the current directory at the moment of writing
    copyPath(g_logsDir, QFile::encodeName(QDir(appDirectory).filePath(QStringLiteral("Logs"))));
    copyPath(g_crashDir, QFile::encodeName(QDir(appDirectory).filePath(QStringLiteral("Logs/crash"))));
}

void prepareClock()
{
    const time_t now = time(nullptr);
    tm local{};
#ifdef Q_OS_WIN
    localtime_s(&local, &now);
    g_utcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
#else
    localtime_r(&now, &local);
    g_utcOffsetSeconds = local.tm_gmtoff;
#endif
}

void installSignalHandlers()
{
#ifdef Q_OS_WIN
    for (int s : {SIGABRT, SIGSEGV, SIGILL, SIGFPE, SIGTERM})
        std::signal(s, crashSignalHandler);
#else
    if (::pipe(g_terminationPipe) == 0) {
        for (int fd : g_terminationPipe)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(g_terminationPipe[1], F_SETFL, O_NONBLOCK);
    }
    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&alternate, nullptr); // lets a stack overflow still be logged

    // The sound back end (GStreamer) otherwise swaps in a fault handler of
    // its own while it loads a plugin: a fault anywhere in the process in
    // that time ends it with status 255 and no crash log.
    gst_segtrap_set_enabled(FALSE);

    for (int s : {SIGABRT, SIGSEGV, SIGILL, SIGFPE, SIGTERM}) {
        struct sigaction action
        {};
        action.sa_handler = crashSignalHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        if (s != SIGTERM)
            action.sa_flags |= SA_RESETHAND; // a fault inside the handler ends the process
        ::sigaction(s, &action, nullptr);
    }
#endif
}

#ifdef Q_OS_WIN
LONG WINAPI unhandledExceptionFilter(EXCEPTION_POINTERS* info)
{
    QString details;
    if (info && info->ExceptionRecord) {
        details = QStringLiteral("code=0x%1 address=0x%2")
                      .arg(QString::number(quint32(info->ExceptionRecord->ExceptionCode), 16).toUpper(),
                           QString::number(quintptr(info->ExceptionRecord->ExceptionAddress), 16).toUpper());
    }
    writeCrashLog(QStringLiteral("windows_unhandled_exception"), details);
    return EXCEPTION_EXECUTE_HANDLER;
}
#endif

} // namespace

void installCrashHandlers(const char* argv0)
{
    const QString executable = QString::fromLocal8Bit(argv0);
    appDirectory = QFileInfo(executable).absoluteDir().absolutePath();
    prepareCrashFolder();
    prepareClock();
    std::set_terminate(terminateHandler);
    installSignalHandlers();
#ifdef Q_OS_WIN
    SetUnhandledExceptionFilter(unhandledExceptionFilter);
#endif
    qInstallMessageHandler(qtMessageHandler);
}

void writeCrashLog(const QString& kind, const QString& details)
{
    const QByteArray kindBytes = kind.toUtf8();
    const QByteArray detailBytes = details.toUtf8();
    writeCrashLogRaw(kindBytes.constData(), detailBytes.constData(), size_t(detailBytes.size()));
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(context);
    if (type == QtFatalMsg)
        writeCrashLog(QStringLiteral("qt_fatal"), message);
}

void crashSignalHandler(int signalNumber)
{
#ifndef Q_OS_WIN
    if (signalNumber == SIGTERM) {
        const char wake = 1;
        if (g_terminationPipe[1] >= 0 && ::write(g_terminationPipe[1], &wake, 1) == 1)
            return;
        exitFromHandler(128 + signalNumber); // no way to reach the event loop: stop at once
        return;
    }
#endif
    Text details;
    details.add("signal=");
    details.addNumber(signalNumber);
    writeCrashLogRaw("signal", details.data, details.length);
    exitFromHandler(128 + signalNumber);
}

void terminateHandler()
{
    QString details = QStringLiteral("std::terminate called");
    if (std::exception_ptr inFlight = std::current_exception()) {
        try {
            std::rethrow_exception(inFlight);
        } catch (const std::exception& e) {
            details = QStringLiteral("std::terminate exception: ") + QString::fromUtf8(e.what());
        } catch (...) {
            details = QStringLiteral("std::terminate unknown exception");
        }
    }
    writeCrashLog(QStringLiteral("terminate"), details);
    _exit(1);
}

int terminationRequestDescriptor()
{
    return g_terminationPipe[0];
}
