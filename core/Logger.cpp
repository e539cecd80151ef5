#include "Logger.h"

#include "ShownText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int writeIntervalMs = 10;

Logger* s_instance = nullptr;
pid_t s_instanceProcess = 0;

// A process forked from the program has a copy of the logger but not its
// thread: waiting for that thread there would never end, and the lines the
// copy holds are the program's, written by the program.
void shutdownInstance()
{
    if (s_instance && ::getpid() == s_instanceProcess)
        s_instance->shutdown();
}

QString escaped(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return text;
}

} // namespace

Logger* Logger::instance()
{
    static Logger* const logger = [] {
        auto* created = new Logger();
        s_instance = created;
        s_instanceProcess = ::getpid();
        created->start();
        // What is still queued when the program ends is written before it exits.
        if (QCoreApplication::instance())
            qAddPostRoutine(shutdownInstance);
        std::atexit(shutdownInstance);
        return created;
    }();
    return logger;
}

Logger::Logger(const QString& folder)
    : m_folder(folder)
{
    qRegisterMetaType<LogText>("LogText");
}

Logger::~Logger()
{
    shutdown();
}

QString Logger::formatLine(const QDateTime& time, const QString& title, const QString& message)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('\t') + escaped(title)
           + QLatin1Char('\t') + escaped(message);
}

// One entry is one readable line: a text of any length (a server's reason,
// a script's print) is capped, with the count of what was left out.
void Logger::log(const QString& title, const QString& text)
{
    log(title, LogText::plain(text));
}

void Logger::log(const QString& title, const LogText& text)
{
    const QString english = text.english();
    if (english.isEmpty())
        return;
    const QString message = ShownText::capped(english, ShownText::MaxLineChars);
    const QString shownTitle = ShownText::capped(title, ShownText::MaxLineChars);
    const QDateTime now = QDateTime::currentDateTime();
    const QString line = formatLine(now, shownTitle, message);
    emit logMessage(now, shownTitle, message);
    // A plain text is shown as the file has it; the journal caps a
    // translated line again when it shows it.
    emit logEntry(now, shownTitle,
                  text.source() ? text.withArgsCapped(ShownText::MaxLineChars) : LogText::plain(message));

    QMutexLocker locker(&m_lock);
    if (m_direct) {
        writeLines({line});
    } else if (m_shutDown || isRunning()) {
        m_pending.append(line); // shutdown writes it if the thread has just ended
        if (m_pending.size() == 1 && m_writeTimer)
            QMetaObject::invokeMethod(
                m_writeTimer, [timer = m_writeTimer] { timer->start(); }, Qt::QueuedConnection);
    }
}

void Logger::shutdown()
{
    if (m_shutDown.exchange(true))
        return;
    if (isRunning()) {
        quit();
        wait();
    }
    QMutexLocker locker(&m_lock);
    m_direct = true;
    writeLines(m_pending);
    m_pending.clear();
}

void Logger::run()
{
    if (!QDir().mkpath(m_folder))
        return;
    // The writer wakes only when lines wait: the first line queued arms it,
    // and everything queued by the time it fires is written together.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(writeIntervalMs);
    connect(
        &timer, &QTimer::timeout, &timer, [this] { writePending(); }, Qt::DirectConnection);
    {
        QMutexLocker locker(&m_lock);
        m_writeTimer = &timer;
        if (!m_pending.isEmpty())
            timer.start();
    }
    exec();
    {
        QMutexLocker locker(&m_lock);
        m_writeTimer = nullptr;
    }
    writePending();
}

void Logger::writePending()
{
    QStringList lines;
    {
        QMutexLocker locker(&m_lock);
        lines.swap(m_pending);
    }
    writeLines(lines);
}

void Logger::writeLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    const QString name = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    QFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    for (const QString& line : lines) {
        if (!line.isEmpty())
            out << line << '\n';
    }
}
