#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// One script run as the Scripts tab lists it.
struct ScriptRunInfo
{
    static constexpr int LogLimit = 500;

    QString name;    // the script's file path, or "<buffer>"
    QDateTime started;
    QString status;  // "Running", then "Finished", "Error" or "Stopped"
    QStringList log; // the newest LogLimit output messages
    QString error;   // with "Error": the error's line, shown with the run
};
