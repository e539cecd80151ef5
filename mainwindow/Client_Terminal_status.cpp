// Connection status and latency of the main window's status bar.
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "AppConstants.h"
#include "LatencyProbe.h"
#include "PingReply.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QPixmap>
#include <QTimer>

namespace {

constexpr int latencyIntervalMs = 3000;

const char* const greyLatencyStyle = "QLabel { color: #888888; font-size: 8pt; padding-left: 8px; }";

// A new style sheet re-polishes the label (and relayouts the status bar)
// even when the text is the same; the ping repeats it every few seconds.
void setStyleSheetIfChanged(QLabel* label, const QString& sheet)
{
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

} // namespace

void Client_Terminal::setConnectionStatus(const QString& text, const QColor& colour)
{
    connectionLabel->setText(text == QLatin1String("Reconnecting") ? QStringLiteral("Reconnecting...") : text);

    const QString lower = text.toLower();
    QString icon;
    if (lower.contains(QLatin1String("connected")) && !lower.contains(QLatin1String("disconnected")))
        icon = QStringLiteral(":/icon/Finalconnect.png");
    else if (lower.contains(QLatin1String("disconnected")) || lower.contains(QLatin1String("failed"))
             || lower.contains(QLatin1String("timeout")))
        icon = QStringLiteral(":/icon/finaldisconnect.png");

    if (icon.isEmpty()) {
        connectionIndicator->clear();
        connectionIndicator->hide();
    } else {
        connectionIndicator->setPixmap(
            QPixmap(icon).scaled(12, 12, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        connectionIndicator->show();
    }
    connectionLabel->setStyleSheet(QStringLiteral("QLabel {  color: %1;  font-family: 'Segoe UI';  font-size: 7pt;  "
                                                  "font-style: italic;  font-weight: medium;}")
                                       .arg(colour.name()));
}

void Client_Terminal::resetLatencyLabel(const QString& text)
{
    latencyLabel->setText(text);
    setStyleSheetIfChanged(latencyLabel, QLatin1String(greyLatencyStyle));
}

void Client_Terminal::setLatencyHost(const QString& host)
{
    m_latencyHost = host;
}

void Client_Terminal::setLatencyCommand(const QString& program, const QStringList& arguments)
{
    latencyProgram = program;
    latencyArguments = arguments;
}

void Client_Terminal::setupLatency()
{
    latencyProgram = QStringLiteral("ping");
    latencyArguments = PingReply::defaultArguments();
    latencyProbe = new LatencyProbe(this);
    latencyTimer = new QTimer(this);
    connect(latencyTimer, &QTimer::timeout, this, &Client_Terminal::startLatencyPing);
    connect(latencyProbe, &LatencyProbe::finished, this, &Client_Terminal::onLatencyPingFinished);
    connect(latencyProbe, &LatencyProbe::notStarted, this, [this](int kind) {
        if (kind == LatencyProbe::Periodic)
            resetLatencyLabel(QString());
    });
    latencyTimer->start(latencyIntervalMs);
}

// The reading is seen only in the status bar of a window on screen: a
// minimized or hidden window, or a hidden status bar, starts no ping
// process. A window never shown yet (as tests build it) still pings.
bool Client_Terminal::isLatencyShown() const
{
    if (isMinimized() || !latencyLabel || !latencyLabel->isVisibleTo(this))
        return false;
    return isVisible() || !testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void Client_Terminal::startLatencyPing()
{
    if (m_latencyHost.isEmpty() || !isLatencyShown())
        return;
    if (!PingReply::isAcceptableHost(m_latencyHost)) {
        resetLatencyLabel(QString());
        return;
    }
    // The probe skips this one while the previous periodic ping still runs.
    latencyProbe->start(LatencyProbe::Periodic, latencyProgram, latencyArguments + QStringList{m_latencyHost});
}

// The extra ping of an automatic login is read whatever its exit.
void Client_Terminal::onLatencyPingFinished(int kind, int exitCode, QProcess::ExitStatus exitStatus,
                                            const QByteArray& output)
{
    if (kind == LatencyProbe::Periodic && (exitStatus != QProcess::NormalExit || exitCode != 0)) {
        resetLatencyLabel(QString());
        return;
    }
    showLatencyFromOutput(output);
}

void Client_Terminal::showLatencyFromOutput(const QByteArray& output)
{
    const std::optional<int> ms = PingReply::milliseconds(output);
    if (!ms) {
        resetLatencyLabel(QString());
        return;
    }
    latencyLabel->setText(QStringLiteral("%1 ms").arg(*ms));
    setStyleSheetIfChanged(
        latencyLabel, QStringLiteral("QLabel { color: %1; font-weight: bold; font-size: 8pt; padding-left: 8px; } ")
                          .arg(PingReply::colourFor(*ms)));
}

void Client_Terminal::onWebsocketClosed()
{
    playSound(disconnectedSound);
}

void Client_Terminal::updateComponents(bool isLogin)
{
    ui->actionConnect->setEnabled(!isLogin);
    ui->actionDisconnect->setEnabled(isLogin);
    ui->actionChangePassword->setEnabled(isLogin && !isInvestorLogin);
}
