#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// One script run as the Scripts tab lists it.
struct ScriptRunInfo
{
    // Lines kept of a run's output (counted as the output pane counts them).
    static constexpr int LogLimit = 500;

    QString name; // the script's file path, or "<buffer>"
    QDateTime started;
    QString status;   // "Running", then "Finished", "Error" or "Stopped"
    QStringList log;  // the output messages holding the newest LogLimit lines
    int logLines = 0; // lines in `log`
    QString error;    // with "Error": the error's line, shown with the run
};
