/*
 * Crash handlers go in before QApplication exists, so a fault while it is built is still logged;
 * then the terminal runs.
 */
#include "CrashLog.h"
#include "MetaTypes.h"
#include "TerminalApp.h"
#include "VelmarixResources.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (argc > 0 && argv[0])
        installCrashHandlers(argv[0]);

    QApplication app(argc, argv);
    initVelmarixResources();
    registerMetaTypes();
    return runTerminal(app);
}
