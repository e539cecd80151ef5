// The program with a script that ignores every stop: once the script runs,
// the window is closed as SIGTERM closes it, so the shut-down meets a script
// thread that outlives its wait. With the window gone, the program waits
// until a thread of the script has been refused a number of bridge calls
// (the bridge it calls must still be there) before it ends.
#include "Client_Terminal.h"
#include "CrashLog.h"
#include "MetaTypes.h"
#include "ScriptEditorDialog.h"
#include "ScriptsPanel.h"
#include "TerminalApp.h"
#include "VelmarixResources.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace {

// A thread of its own keeps calling the bridge and, once the window is gone,
// notes the refusals it gets. The script itself ignores every stop: it
// takes the runner's trace function off and blocks the runner's wake-up
// signal, then sleeps in a loop (letting the thread run) past the wait.
const char* stubbornScript = R"(
import os, signal, sys, threading, time
def keep_trading():
    refused_after_window = 0
    while True:
        try:
            bridge.get_open_positions()
            bridge.create_buy_order('EURUSD', 0.01)
        except RuntimeError as error:
            if os.path.exists('window-gone'):
                refused_after_window += 1
                if refused_after_window == 200:
                    with open('refused-after-window', 'w') as note:
                        note.write(str(error))
        except BaseException:
            pass
        time.sleep(0.001)
threading.Thread(target=keep_trading, daemon=True).start()
sys.settrace(None)
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR2})
open('script-started', 'w').close()
while True:
    try:
        time.sleep(0.05)
    except BaseException:
        pass
)";

void waitForRefusals()
{
    QFile gone(QStringLiteral("window-gone"));
    if (!gone.open(QIODevice::WriteOnly))
        return;
    gone.close();
    const QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(QStringLiteral("refused-after-window")) && !deadline.hasExpired())
        QThread::msleep(10);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 0 && argv[0])
        installCrashHandlers(argv[0]);
    QApplication app(argc, argv);
    initVelmarixResources();
    registerMetaTypes();
    return runTerminal(
        app,
        [](Client_Terminal& window) {
            ScriptEditorDialog* editor = window.scriptsPanel()->scriptEditorDialog();
            editor->codeEditor()->setText(QString::fromUtf8(stubbornScript));
            editor->onRunScript();
            auto* poll = new QTimer(&window);
            QObject::connect(poll, &QTimer::timeout, &window, [&window, poll] {
                if (!QFileInfo::exists(QStringLiteral("script-started")))
                    return;
                poll->stop();
                window.closeWithoutQuestions();
                QCoreApplication::quit();
            });
            poll->start(20);
        },
        &waitForRefusals);
}
