#pragma once

#include <QColor>
#include <QString>

// Where the connection to the trade server stands, as the status bar shows
// it. The state is what the window decides by; the text is only shown, in
// the language installed.
enum class ConnectionState {
    Disconnected,
    Connecting,
    Connected,
    Reconnecting,
    Disconnecting,
    LoginFailed,
    InvalidParameters, // login, password or address missing
    ConnectionFailed,
    LoginTimeout,
    ServerNotFound,
    AccountNotFound,
    NoPassword,
    NoServerAddress,
    ServerSuspended,
};

namespace ConnectionStates {

// The status bar's text for the state, translated.
QString text(ConnectionState state);
QColor colour(ConnectionState state);

enum class Indicator { None, Connected, Disconnected };
// The icon beside the text: connected, broken off (disconnected, failed,
// timed out) or none while something is under way.
Indicator indicator(ConnectionState state);

} // namespace ConnectionStates
