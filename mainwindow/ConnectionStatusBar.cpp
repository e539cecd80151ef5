#include "ConnectionStatusBar.h"

#include "LatencyProbe.h"
#include "SessionState.h"
#include "PingReply.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QRawFont>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <utility>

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

// Whether the face that `font` resolves to has a glyph for every letter of
// `text`: a face asked for by name and style may lack a script (an oblique
// face without Arabic drew empty boxes), and then no fallback is taken.
bool drawsAll(const QFont& font, const QString& text)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return false;
    const QVector<uint> letters = text.toUcs4();
    for (uint letter : letters) {
        if (!QChar::isSpace(letter) && !raw.supportsCharacter(letter))
            return false;
    }
    return true;
}

struct StatusFace
{
    QString family;
    bool italic;
};

// The status face as designed, italic "Segoe UI", where it can draw the
// text; else the same upright; else the application's own face.
StatusFace statusFaceFor(const QString& text)
{
    const QString designed = QStringLiteral("Segoe UI");
    QFont font(designed);
    font.setPointSize(7);
    font.setItalic(true);
    if (drawsAll(font, text))
        return {designed, true};
    font.setItalic(false);
    if (drawsAll(font, text))
        return {designed, false};
    return {QApplication::font().family(), false};
}

} // namespace

ConnectionStatusBar::ConnectionStatusBar(QWidget* parent)
    : QWidget(parent)
{
    createLabels();
    setupLatency();
}

void ConnectionStatusBar::createLabels()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);

    setObjectName(QStringLiteral("statusContainer"));
    connectionIndicator = new QLabel(this);
    connectionIndicator->setObjectName(QStringLiteral("connectionIndicator"));
    connectionIndicator->setFixedSize(12, 12);
    layout->addWidget(connectionIndicator);

    const QFont statusFont(QStringLiteral("Segoe UI"), 7);
    connectionLabel = new QLabel(ConnectionStates::text(m_state), this);
    connectionLabel->setObjectName(QStringLiteral("connectionLabel"));
    connectionLabel->setFont(statusFont);
    connectionLabel->setStyleSheet(QStringLiteral("QLabel { color: #D32F2F; }"));
    layout->addWidget(connectionLabel);

    latencyLabel = new QLabel(this);
    latencyLabel->setObjectName(QStringLiteral("latencyLabel"));
    latencyLabel->setFont(statusFont);
    latencyLabel->setStyleSheet(QStringLiteral("QLabel { color: #333333; }"));
    layout->addWidget(latencyLabel);
}

void ConnectionStatusBar::followSession(const SessionState* session)
{
    connect(session, &SessionState::connectionChanged, this, &ConnectionStatusBar::showConnection);
    connect(session, &SessionState::serverHostChanged, this, &ConnectionStatusBar::setLatencyHost);
    connect(session, &SessionState::startUpLoginBegan, this, &ConnectionStatusBar::startExtraLatencyPing);
}

// No reading of a server that no session uses: "--" rather than a time
// that looks live; "..." while an attempt is under way.
void ConnectionStatusBar::showConnection(ConnectionState state)
{
    setConnectionStatus(state);
    switch (state) {
    case ConnectionState::Connecting:
        resetLatencyLabel(QStringLiteral("..."));
        break;
    case ConnectionState::Disconnecting:
    case ConnectionState::Disconnected:
    case ConnectionState::LoginFailed:
    case ConnectionState::InvalidParameters:
    case ConnectionState::ConnectionFailed:
    case ConnectionState::LoginTimeout:
        resetLatencyLabel(QStringLiteral("--"));
        break;
    default:
        break; // the reading goes on as it is
    }
}

void ConnectionStatusBar::setConnectionStatus(ConnectionState state)
{
    m_state = state;
    connectionLabel->setText(ConnectionStates::text(state));

    using ConnectionStates::Indicator;
    const Indicator indicator = ConnectionStates::indicator(state);
    if (indicator == Indicator::None) {
        connectionIndicator->clear();
        connectionIndicator->hide();
    } else {
        const QString icon = indicator == Indicator::Connected ? QStringLiteral(":/icon/Finalconnect.png")
                                                               : QStringLiteral(":/icon/finaldisconnect.png");
        connectionIndicator->setPixmap(QPixmap(icon).scaled(12, 12, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        connectionIndicator->show();
    }
    applyStatusStyle();
}

void ConnectionStatusBar::applyStatusStyle()
{
    const StatusFace face = statusFaceFor(connectionLabel->text());
    setStyleSheetIfChanged(connectionLabel,
                           QStringLiteral("QLabel {  color: %1;  font-family: '%2';  font-size: 7pt;  "
                                          "font-style: %3;  font-weight: medium;}")
                               .arg(ConnectionStates::colour(m_state).name(), face.family,
                                    face.italic ? QStringLiteral("italic") : QStringLiteral("normal")));
}

// The text follows the language; the state, colour and icon stay.
void ConnectionStatusBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        connectionLabel->setText(ConnectionStates::text(m_state));
        applyStatusStyle();
    }
    QWidget::changeEvent(event);
}

QString ConnectionStatusBar::statusText() const
{
    return connectionLabel->text();
}

void ConnectionStatusBar::resetLatencyLabel(const QString& text)
{
    latencyLabel->setText(text);
    setStyleSheetIfChanged(latencyLabel, QLatin1String(greyLatencyStyle));
}

void ConnectionStatusBar::setLatencyCommand(const QString& program, const QStringList& arguments)
{
    latencyProgram = program;
    latencyArguments = arguments;
}

void ConnectionStatusBar::setupLatency()
{
    latencyProgram = QStringLiteral("ping");
    latencyArguments = PingReply::defaultArguments();
    extraLatencyArguments = PingReply::singleArguments();
    latencyProbe = new LatencyProbe(this);
    latencyTimer = new QTimer(this);
    connect(latencyTimer, &QTimer::timeout, this, &ConnectionStatusBar::startLatencyPing);
    connect(latencyProbe, &LatencyProbe::finished, this, &ConnectionStatusBar::onLatencyPingFinished);
    connect(latencyProbe, &LatencyProbe::periodicLine, this, &ConnectionStatusBar::onPeriodicLine);
    connect(latencyProbe, &LatencyProbe::notStarted, this, [this](int kind) {
        if (kind == LatencyProbe::Periodic)
            resetLatencyLabel(QString());
    });
    latencyTimer->start(latencyIntervalMs);
}

void ConnectionStatusBar::shutdown()
{
    latencyTimer->stop();
    // Every ping still running (the periodic one and the login's extra one)
    // ends here, unheard.
    disconnect(latencyProbe, nullptr, this, nullptr);
    latencyProbe->shutdown();
}

// The reading is seen only in the status bar of a window on screen: a
// minimized or hidden window, or a hidden status bar, starts no ping
// process. A window never shown yet (as tests build it) still pings.
bool ConnectionStatusBar::isLatencyShown() const
{
    const QWidget* top = window();
    if (top->isMinimized() || !latencyLabel->isVisibleTo(top))
        return false;
    return top->isVisible() || !top->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void ConnectionStatusBar::setLatencyHost(const QString& host)
{
    if (host == m_latencyHost)
        return;
    latencyProbe->stopPeriodic();
    periodicAnswered = false;
    m_latencyHost = host;
    startLatencyPing();
}

// Called every few seconds: one ping runs on and on while its reading is
// seen (one process per session, not one per reading), and ends when not.
void ConnectionStatusBar::startLatencyPing()
{
    if (m_latencyHost.isEmpty() || !isLatencyShown()) {
        latencyProbe->stopPeriodic();
        periodicAnswered = false;
        return;
    }
    if (!PingReply::isAcceptableHost(m_latencyHost)) {
        resetLatencyLabel(QString());
        return;
    }
    // The probe skips this one while the previous periodic ping still runs.
    latencyProbe->start(LatencyProbe::Periodic, latencyProgram, latencyArguments + QStringList{m_latencyHost});
}

void ConnectionStatusBar::startExtraLatencyPing()
{
    if (m_latencyHost.isEmpty() || !PingReply::isAcceptableHost(m_latencyHost))
        return;
    // One reading, not a second ping left running beside the periodic one.
    latencyProbe->start(LatencyProbe::Extra, latencyProgram, extraLatencyArguments + QStringList{m_latencyHost});
}

// Each reply of the running ping updates the reading; a missed one clears it.
void ConnectionStatusBar::onPeriodicLine(const QByteArray& line)
{
    if (m_latencyHost.isEmpty())
        return; // a line on its way when the reading ended
    if (PingReply::milliseconds(line)) {
        periodicAnswered = true;
        showLatencyFromOutput(line);
    } else if (PingReply::isMissedReply(line)) {
        resetLatencyLabel(QString());
    }
}

// The extra ping of an automatic login is read whatever its exit.
void ConnectionStatusBar::onLatencyPingFinished(int kind, int exitCode, QProcess::ExitStatus exitStatus,
                                                const QByteArray& output)
{
    if (m_latencyHost.isEmpty())
        return; // the reading ended: the label keeps what it was given
    if (kind == LatencyProbe::Periodic) {
        const bool answered = std::exchange(periodicAnswered, false);
        if (exitStatus != QProcess::NormalExit || exitCode != 0)
            resetLatencyLabel(QString());
        else if (!answered)
            showLatencyFromOutput(output); // clears a reading the run never gave
        return;
    }
    showLatencyFromOutput(output);
}

void ConnectionStatusBar::showLatencyFromOutput(const QByteArray& output)
{
    const std::optional<int> ms = PingReply::milliseconds(output);
    if (!ms) {
        resetLatencyLabel(QString());
        return;
    }
    latencyLabel->setText(tr("%1 ms").arg(*ms));
    setStyleSheetIfChanged(
        latencyLabel, QStringLiteral("QLabel { color: %1; font-weight: bold; font-size: 8pt; padding-left: 8px; } ")
                          .arg(PingReply::colourFor(*ms)));
}
