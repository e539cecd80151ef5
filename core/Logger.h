#pragma once

#include "LogText.h"

#include <QDateTime>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <atomic>

class QTimer;

// The application log. Any thread may log; the line is announced at once
// through logMessage (in English) and logEntry (kept apart, for the journal
// to show in the language of the moment) and appended in English by the
// logger's own thread to "Logs/yyyy-MM-dd.log" under the current directory.
class Logger : public QThread
{
    Q_OBJECT

public:
    // The process-wide logger, created and started on the first call.
    static Logger* instance();

    // A logger writing below `folder` (relative to the current directory at
    // write time). The process uses instance(); tests may make their own.
    explicit Logger(const QString& folder = QStringLiteral("Logs"));
    ~Logger() override;

    // A title or message longer than ShownText::MaxLineChars is capped.
    // `message` is a text from outside (a script's print, a server's
    // reason), written and shown as it is.
    void log(const QString& title, const QString& message);
    // The program's own words: the file gets the English, the journal the
    // template and values apart.
    void log(const QString& title, const LogText& message);

    // Stops the writer and writes every line still queued. Lines logged
    // afterwards are written at once. Safe to call more than once.
    void shutdown();

    // "yyyy-MM-dd HH:mm:ss.zzz<TAB>title<TAB>message"; CR, LF and tab inside
    // the title or message are written as \r, \n and \t so that one entry is
    // always one line of three columns.
    static QString formatLine(const QDateTime& time, const QString& title, const QString& message);

signals:
    void logMessage(QDateTime logTime, QString title, QString message);
    void logEntry(QDateTime logTime, QString title, LogText message);

protected:
    void run() override;

private:
    void writePending();
    void writeLines(const QStringList& lines);

    const QString m_folder;
    QMutex m_lock;
    QStringList m_pending;
    QTimer* m_writeTimer = nullptr; // the writer's timer while run() runs; under m_lock
    std::atomic<bool> m_direct{false};
    std::atomic<bool> m_shutDown{false};
};
