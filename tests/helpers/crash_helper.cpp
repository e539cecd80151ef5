// Installs the crash handlers as the program does, then meets the fault that
// its first argument names, so a test can read the crash log it leaves.
#include "CrashLog.h"

#include <QtGlobal>
#include <cstdlib>
#include <exception>
#include <gst/gst.h>
#include <stdexcept>

int main(int argc, char** argv)
{
    const QByteArray fault = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (fault == "write-without-folder") {
        // No handlers, so no executable folder: the log goes below the current one.
        writeCrashLog(QStringLiteral("test"), QStringLiteral("first\nsecond"));
        return 0;
    }
    installCrashHandlers(argv[0]);
    if (fault == "standard-exception")
        throw std::runtime_error("ledger out of balance");
    if (fault == "integer")
        throw 7;
    if (fault == "terminate")
        std::terminate();
    if (fault == "fatal")
        qFatal("boom");
    if (fault == "media-plugin" && argc > 2) {
        // The sound back end scans the folder in this process and loads the
        // plugin there, which faults.
        setenv("GST_PLUGIN_PATH_1_0", argv[2], 1);
        setenv("GST_PLUGIN_SYSTEM_PATH_1_0", argv[2], 1);
        setenv("GST_REGISTRY_1_0", "media-registry.bin", 1);
        setenv("GST_REGISTRY_FORK", "no", 1);
        gst_init(nullptr, nullptr);
    }
    if (fault == "messages") {
        qDebug("debug");
        qInfo("info");
        qWarning("warning");
        qCritical("critical");
    }
    return 0;
}
