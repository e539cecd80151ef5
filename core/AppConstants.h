#pragma once

#include <QString>

// Process-wide values, set once before the application object exists.
extern const QString appDataPath;        // the user's writable application-data folder
extern const QString productName;        // folder name of all account files
extern const QString productDisplayName; // productName with "_" shown as blanks
extern const QString webSiteUrl;
extern const QString copyTradingUrl;
extern const QString appVersion;
extern const QString buildDate;
constexpr bool singleBrokerBuild = true;
constexpr int brokerId = 59; // the broker whose servers the directory keeps

// Deployment host of the broker directory (HTTP, port 9000). Trade servers
// come from the directory, and the account service answers on port 9004 of
// a trade server's host, so neither has a host of its own.
extern const QString brokerDirectoryHost;
