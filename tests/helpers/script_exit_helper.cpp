// The program with a script that ignores every stop: once the script runs,
// the window is closed as SIGTERM closes it, so the shut-down meets a script
// thread that outlives its wait.
#include "Client_Terminal.h"
#include "CrashLog.h"
#include "MetaTypes.h"
#include "ScriptEditorDialog.h"
#include "ScriptsPanel.h"
#include "TerminalApp.h"
#include "VelmarixResources.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace {

// A thread of its own keeps calling the bridge; the script itself sits in
// a long C-level computation the interrupt cannot break, past the wait.
const char* stubbornScript = R"(
import threading, time
def keep_trading():
    while True:
        try:
            bridge.get_open_positions()
            bridge.create_buy_order('EURUSD', 0.01)
            time.sleep(0.01)
        except BaseException:
            pass
threading.Thread(target=keep_trading, daemon=True).start()
open('script-started', 'w').close()
while True:
    sum(range(10 ** 10))
)";

} // namespace

int main(int argc, char** argv)
{
    if (argc > 0 && argv[0])
        installCrashHandlers(argv[0]);
    QApplication app(argc, argv);
    initVelmarixResources();
    registerMetaTypes();
    return runTerminal(app, [](Client_Terminal& window) {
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
    });
}
