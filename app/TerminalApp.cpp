#include "TerminalApp.h"

#include "Client_Terminal.h"
#include "Logger.h"
#include "TerminalContext.h"
#include "TerminationWatcher.h"
#include "TradeClient.h"
#include "WidgetScaling.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <cstdio>
#include <unistd.h>

int runTerminal(QApplication& app, const std::function<void(Client_Terminal&)>& onShown,
                const std::function<void()>& onWindowGone)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;

    QFont font = QApplication::font();
    font.setPointSize(10);
    QApplication::setFont(font);
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    // One trade client for the whole process.
    auto* tradeClient = new TradeClient();
    int status = 0;
    bool scriptsEnded = true;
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
        if (onShown)
            onShown(window);
        status = app.exec();
        // Before the window goes: a script that will not end keeps the
        // runner and the bridge, which now refuses it everything.
        scriptsEnded = window.shutdownScripting();
    }
    if (onWindowGone)
        onWindowGone();
    // Stop the connection thread before the application object goes.
    delete tradeClient;
    if (!scriptsEnded) {
        // The script thread still runs in the interpreter: tearing down the
        // application and the process's statics under it would crash. The
        // window has saved what it keeps; end here.
        Logger::instance()->shutdown();
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}
