// Calls a chart-manager method that belongs to the GUI thread from another
// thread, as a script thread once did: the owner-thread check must end the
// process, naming the method, before the method touches anything.
#include "ChartManager.h"

#include <QCoreApplication>
#include <QThread>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ChartManager manager(nullptr);
    std::unique_ptr<QThread> caller(
        QThread::create([&manager] { manager.requestChartHistory(QStringLiteral("EURUSD"), 60, 0, -1); }));
    caller->setObjectName(QStringLiteral("ScriptLikeThread"));
    caller->start();
    caller->wait();
    return 0; // reached only when the check let the call through
}
