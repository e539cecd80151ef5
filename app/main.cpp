#include "Client_Terminal.h"
#include "CrashLog.h"
#include "MetaTypes.h"
#include "TerminalContext.h"
#include "TerminationWatcher.h"
#include "TradeClient.h"
#include "VelmarixResources.h"
#include "WidgetScaling.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

int main(int argc, char** argv)
{
    if (argc > 0 && argv[0])
        installCrashHandlers(argv[0]);

    QApplication app(argc, argv);
    initVelmarixResources();
    registerMetaTypes();

    const QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;

    QFont font = QApplication::font();
    font.setPointSize(10);
    QApplication::setFont(font);
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    // One trade client for the whole process.
    auto* tradeClient = new TradeClient();
    int status = 0;
    {
        TerminalContext context(tradeClient);
        Client_Terminal window(&context);
        // SIGTERM stops the program as a window close does, workspace included.
        TerminationWatcher termination;
        QObject::connect(&termination, &TerminationWatcher::terminationRequested, &window, [&window] {
            window.closeWithoutQuestions();
            QCoreApplication::quit();
        });
        scaleWidgetTree(&window, scale);
        window.showMaximized();
        status = app.exec();
    }
    // Stop the connection thread before the application object goes.
    delete tradeClient;
    return status;
}
