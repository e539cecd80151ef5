#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;
class QTcpSocket;

// A listening TCP socket that hands each accepted connection to its owner
// and backs off when accepting fails. Qt's own server keeps polling a
// socket whose accept fails for want of files, which takes a whole core
// until some are free again; this one stops for a moment instead and says
// so, so its owner can close a connection that is of no use.
class SimListener : public QObject
{
    Q_OBJECT

public:
    // The pause after a failed accept; connections meanwhile wait in the
    // system's queue.
    static constexpr int BackOffMs = 250;

    explicit SimListener(QObject* parent = nullptr);
    ~SimListener() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }
    void close();

signals:
    // A new connection; the receiver owns the socket.
    void accepted(QTcpSocket* socket);
    // Accepting failed, mostly for want of open files; accepting resumes
    // after the back-off.
    void acceptFailed();

private:
    void acceptPending();
    bool fail(const char* what);

    int m_fd = -1;
    quint16 m_port = 0;
    QString m_error;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_backOff;
};
