/*
 * Defines the process-wide constants as globals that are initialised during static initialisation.
 * Some of them are derived from literals by text replacement.
 */
#include "AppConstants.h"

#include <QStandardPaths>

const QString appDataPath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
const QString productName = QStringLiteral("Velmarix");
// Each underscore becomes a blank.
const QString productDisplayName = QString(productName).replace(QLatin1Char('_'), QLatin1Char(' '));
const QString webSiteUrl = QStringLiteral("https://" VELMARIX_WEBSITE_HOST);
const QString copyTradingUrl = QStringLiteral("https://" VELMARIX_WEBSITE_HOST);
// The version and date literals are written with underscores, which are turned into dots and
// blanks here.
const QString appVersion = QStringLiteral("1_1_49").replace(QLatin1Char('_'), QLatin1Char('.'));
const QString buildDate = QStringLiteral("25_March_2026").replace(QLatin1Char('_'), QLatin1Char(' '));

const QString brokerDirectoryHost = QStringLiteral(VELMARIX_DIRECTORY_HOST);
