#pragma once

#include <QMetaType>

// Where the connection to the trade server stands. The session's state
// holds it; the status bar shows it as a text and a colour in the language
// installed.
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

Q_DECLARE_METATYPE(ConnectionState)
