#pragma once

#include <QString>
#include <QtGlobal>

// The chart files of an account: "ChartHistory/<symbol>_<period>" and
// "ChartSettings/<symbol>_<period>.csf" in the account's folder. A symbol
// name comes from the server, so it is never taken as a path: separators,
// "%", control characters and the characters Windows refuses become %XX,
// which keeps every file inside its folder. Ordinary names pass unchanged.
// An empty result means the account or the name was refused.
class ChartPaths
{
public:
    static QString historyFolder(const QString& serverName, qint64 login);
    static QString settingsFolder(const QString& serverName, qint64 login);
    static QString historyFileName(const QString& symbol, int period);
    static QString settingsFileName(const QString& symbol, int period);

    // The inverse of historyFileName, split at the last "_" (symbols may hold
    // "_"); a period that is not a number reads as 0. False for a name that
    // historyFileName never gives.
    static bool parseHistoryFileName(const QString& fileName, QString* symbol, int* period);

    static QString encodeSymbol(const QString& symbol);
    // Empty unless encodeSymbol gives `encoded` back, so that one series
    // never has two files.
    static QString decodeSymbol(const QString& encoded);

private:
    static QString accountSubfolder(const QString& serverName, qint64 login, const char* name);
};
