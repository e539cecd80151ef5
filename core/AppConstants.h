#pragma once

#include <QString>
#include <atomic>

// Process-wide values, set once before the application object exists.
extern const QString appDataPath;        // the user's writable application-data folder
extern const QString productName;        // folder name of all account files
extern const QString productDisplayName; // productName with "_" shown as blanks
extern const QString webSiteUrl;
extern const QString copyTradingUrl;
extern const QString appVersion;
extern const QString buildDate;
constexpr bool singleBrokerBuild = true;
constexpr int brokerId = 59;             // the broker whose servers the directory keeps

// Deployment hosts of the broker's services.
extern const QString brokerDirectoryHost; // HTTP, port 9000
extern const QString defaultTradeHost;    // WebSocket, port 9001
extern const QString accountServiceHost;  // HTTP, port 9004

// Set by the trade-connection worker on every accepted login, read on the GUI
// thread: trading commands are refused while it is true.
extern std::atomic<bool> isInvestorLogin;
