#pragma once

#include "ConnectionStateText.h"

#include <QColor>
#include <QProcess>
#include <QStringList>
#include <QWidget>

class LatencyProbe;
class SessionState;
class QLabel;
class QTimer;

// The connection part of the main window's status bar. It owns the
// connection text and its indicator icon, and the latency label with the
// ping that feeds it: a periodic ping of the latency host, run off the GUI
// thread by a LatencyProbe, and the extra ping of an automatic login.
class ConnectionStatusBar : public QWidget
{
    Q_OBJECT

public:
    explicit ConnectionStatusBar(QWidget* parent = nullptr);

    // Shows the session's connection and reads its server's latency from
    // now on: an attempt starting shows "...", one ending "--", and the
    // start-up login's extra ping runs.
    void followSession(const SessionState* session);
    // The state's text, its colour and its indicator icon.
    void setConnectionStatus(ConnectionState state);
    ConnectionState connectionState() const { return m_state; }
    // The connection text as shown.
    QString statusText() const;
    // The latency label's text in the neutral grey.
    void resetLatencyLabel(const QString& text);

    // Where the latency ping goes; set by each connection attempt.
    // A new host ends the running ping and starts one to it; an empty one
    // ends the reading: no ping, and no late result shown.
    void setLatencyHost(const QString& host);
    QString latencyHost() const { return m_latencyHost; }
    // The ping command and the periodic ping's options; tests point it at a
    // stand-in. The extra ping keeps its own options, which end it.
    void setLatencyCommand(const QString& program, const QStringList& arguments);
    // One ping besides the periodic ones, read whatever its exit.
    void startExtraLatencyPing();
    // Stops the pings: none may report after the labels they update are gone.
    void shutdown();

protected:
    void changeEvent(QEvent* event) override;

private:
    void createLabels();
    void showConnection(ConnectionState state);
    // The connection text's colour, in a face that can draw the text.
    void applyStatusStyle();
    void setupLatency();
    bool isLatencyShown() const;
    void startLatencyPing();
    void onPeriodicLine(const QByteArray& line);
    void onLatencyPingFinished(int kind, int exitCode, QProcess::ExitStatus exitStatus, const QByteArray& output);
    void showLatencyFromOutput(const QByteArray& output);

    QLabel* connectionIndicator = nullptr;
    QLabel* connectionLabel = nullptr;
    QLabel* latencyLabel = nullptr;
    QTimer* latencyTimer = nullptr;
    LatencyProbe* latencyProbe = nullptr; // runs the pings off the GUI thread
    QString latencyProgram;
    QStringList latencyArguments;      // the periodic ping's, left running
    QStringList extraLatencyArguments; // the extra ping's, which ends by itself
    QString m_latencyHost;
    ConnectionState m_state = ConnectionState::Disconnected;
    bool periodicAnswered = false; // the running periodic ping has shown a reading
};
