/*
 * Maps each ConnectionState to the status bar's translated text, its colour and the icon kind
 * shown beside it. ConnectionStatusBar calls all three whenever the state changes, and calls text
 * again on a language change. Texts are looked up when asked for, so a translator installed later
 * takes effect on the next call.
 */
#include "ConnectionStateText.h"

#include <QCoreApplication>

namespace ConnectionStates {

namespace {

// Looks up the text in the "ConnectionState" translation context at call time; the
// QT_TRANSLATE_NOOP markers in text() only mark the strings for extraction under that same
// context.
QString translated(const char* text)
{
    return QCoreApplication::translate("ConnectionState", text);
}

} // namespace

QString text(ConnectionState state)
{
    // The switch names every enumerator and has no default, so a compiler can warn when a state is
    // added without a text.
    switch (state) {
    case ConnectionState::Disconnected:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "disconnected"));
    case ConnectionState::Connecting:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "Connecting..."));
    case ConnectionState::Connected:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "connected"));
    case ConnectionState::Reconnecting:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "reconnecting..."));
    case ConnectionState::Disconnecting:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "Disconnecting..."));
    case ConnectionState::LoginFailed:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "Login Failed"));
    case ConnectionState::InvalidParameters:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "Login Failed - Invalid Parameters"));
    case ConnectionState::ConnectionFailed:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "Connection Failed"));
    case ConnectionState::LoginTimeout:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "Login Timeout"));
    case ConnectionState::ServerNotFound:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "Login Failed - Server Not Found"));
    case ConnectionState::AccountNotFound:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "Login Failed - Account Not Found"));
    case ConnectionState::NoPassword:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "Login Failed - No Password"));
    case ConnectionState::NoServerAddress:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "Login Failed - No Server Address"));
    case ConnectionState::ServerSuspended:
        return translated(QT_TRANSLATE_NOOP("ConnectionState", "Server Suspended"));
    }
    // Reached only for a value outside the enumerators, for example one cast from an integer, and
    // then the label shows no text.
    return QString();
}

QColor colour(ConnectionState state)
{
    // Everything not listed is red: Disconnected, every failure, the timeout and ServerSuspended;
    // Reconnecting is an orange of 255, 140, 0.
    switch (state) {
    case ConnectionState::Connecting:
        return QColor(Qt::blue);
    case ConnectionState::Connected:
        return QColor(Qt::darkGreen);
    case ConnectionState::Reconnecting:
        return QColor(255, 140, 0);
    case ConnectionState::Disconnecting:
        return QColor(Qt::darkYellow);
    default:
        return QColor(Qt::red);
    }
}

Indicator indicator(ConnectionState state)
{
    // ServerSuspended shows no icon even though its text is red, the same as the states where
    // something is still under way.
    switch (state) {
    case ConnectionState::Connected:
        return Indicator::Connected;
    case ConnectionState::Connecting:
    case ConnectionState::Reconnecting:
    case ConnectionState::Disconnecting:
    case ConnectionState::ServerSuspended:
        return Indicator::None;
    default:
        return Indicator::Disconnected;
    }
}

} // namespace ConnectionStates
