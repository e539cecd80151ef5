#pragma once

#include <QString>

// Server addresses come in three shapes: the directory's "host" or
// "host:port" and the saved connection URL "ws://host:port". They name the
// same server when their normalised forms are equal, so a saved account
// finds its own server again and its password goes nowhere else.
class AccountAddress
{
public:
    static constexpr int DefaultPort = 9001;

    // "scheme://host:port" (scheme "ws" unless given, port DefaultPort
    // unless given, host in lower case); the trimmed text in lower case when
    // it does not read as an address; empty for an empty text.
    static QString normalized(const QString& address);

    // Both non-empty and naming the same server.
    static bool sameServer(const QString& a, const QString& b);
};
