// The terminal's services say which of their methods any thread may call;
// the rest check that they run on the service's own thread (the GUI
// thread). A wrong caller ends the program, naming the method, however
// rarely the race it starts would show as a crash.

#include "AccountStore.h"
#include "ChartManager.h"
#include "ChartWindowRegistry.h"
#include "PositionDataStore.h"
#include "SessionState.h"
#include "SymbolDataStorage.h"
#include "TerminalContext.h"
#include "TradeClient.h"
#include "TradeCommands.h"
#include "TradeReplication.h"
#include "WrongThreadCalls.h"

#include <QHash>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <functional>
#include <memory>

namespace {

using Call = std::function<void(TerminalContext*)>;

// Each call by the name of the method it makes.
const QHash<QString, Call>& calls()
{
    static const QHash<QString, Call> table{
        {"ChartManager::requestChartHistory",
         [](TerminalContext* c) { c->chartManager()->requestChartHistory("EURUSD", 60, 0, -1); }},
        {"ChartManager::setChartColors",
         [](TerminalContext* c) { c->chartManager()->setChartColors("EURUSD", 60, {}, false); }},
        {"ChartManager::candles", [](TerminalContext* c) { c->chartManager()->candles("EURUSD", 60); }},
        {"TradeCommands::closePosition", [](TerminalContext* c) { c->tradeCommands()->closePosition(7); }},
        {"TradeCommands::scriptMarketOrder",
         [](TerminalContext* c) { c->tradeCommands()->scriptMarketOrder(0, "EURUSD", 0.1, 0, 0); }},
        {"TradeCommands::isReadOnly", [](TerminalContext* c) { c->tradeCommands()->isReadOnly(); }},
        {"PositionDataStore::setOpenPositions",
         [](TerminalContext* c) { c->positionStore()->setOpenPositions(QList<Position>()); }},
        {"PositionDataStore::openPositions", [](TerminalContext* c) { c->positionStore()->openPositions(); }},
        {"SymbolDataStorage::clear", [](TerminalContext* c) { c->symbolStore()->clear(); }},
        {"SymbolDataStorage::tick", [](TerminalContext* c) { c->symbolStore()->tick("EURUSD"); }},
        {"AccountStore::clearFigures", [](TerminalContext* c) { c->accountStore()->clearFigures(); }},
        {"AccountStore::figures", [](TerminalContext* c) { c->accountStore()->figures(); }},
        {"SessionState::setConnection",
         [](TerminalContext* c) { c->session()->setConnection(ConnectionState::Disconnected); }},
        {"SessionState::setReadOnly", [](TerminalContext* c) { c->session()->setReadOnly(false); }},
        {"TradeReplication::isRunning", [](TerminalContext* c) { c->replication()->isRunning(); }},
        {"ChartWindowRegistry::findChartForSymbol",
         [](TerminalContext* c) { c->chartWindows()->findChartForSymbol("EURUSD"); }},
        {"TradeClient::sendJson",
         [](TerminalContext* c) {
             c->tradeClient()->sendJson(QJsonObject{{"req_code", 5}});
         }},
    };
    return table;
}

} // namespace

class TestOwnerThread : public QObject
{
    Q_OBJECT

private slots:
    void wrongThreadIsCaught_data();
    void wrongThreadIsCaught();
    void ownThreadPasses();
    void wrongCallerEndsTheProgram();
};

void TestOwnerThread::wrongThreadIsCaught_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("ownerOnly");
    for (const char* method :
         {"ChartManager::requestChartHistory", "ChartManager::setChartColors", "TradeCommands::closePosition",
          "TradeCommands::scriptMarketOrder", "PositionDataStore::setOpenPositions", "SymbolDataStorage::clear",
          "AccountStore::clearFigures", "SessionState::setConnection", "TradeReplication::isRunning",
          "ChartWindowRegistry::findChartForSymbol"})
        QTest::newRow(method) << QString::fromLatin1(method) << true;
    // What the headers allow any thread.
    for (const char* method :
         {"ChartManager::candles", "TradeCommands::isReadOnly", "PositionDataStore::openPositions",
          "SymbolDataStorage::tick", "AccountStore::figures", "SessionState::setReadOnly", "TradeClient::sendJson"})
        QTest::newRow(method) << QString::fromLatin1(method) << false;
}

void TestOwnerThread::wrongThreadIsCaught()
{
    QFETCH(QString, method);
    QFETCH(bool, ownerOnly);
    TradeClient client;
    TerminalContext context(&client);
    WrongThreadCalls wrong;
    const Call call = calls().value(method);
    QVERIFY(call);
    std::unique_ptr<QThread> other(QThread::create([&] { call(&context); }));
    other->start();
    QVERIFY(other->wait(60000));
    if (!ownerOnly) {
        QCOMPARE(wrong.methods(), QStringList());
        return;
    }
    QCOMPARE(wrong.methods().size(), 1);
    QVERIFY2(wrong.methods().first().contains(method + QLatin1Char('(')), qPrintable(wrong.methods().first()));
}

void TestOwnerThread::ownThreadPasses()
{
    TradeClient client;
    TerminalContext context(&client);
    WrongThreadCalls wrong;
    for (auto call = calls().cbegin(); call != calls().cend(); ++call)
        call.value()(&context);
    QCOMPARE(wrong.methods(), QStringList());
}

// Without a hook of a test's own, the check ends the program and says which
// method was called from which thread.
void TestOwnerThread::wrongCallerEndsTheProgram()
{
    QProcess helper;
    helper.start(QStringLiteral(VELMARIX_HELPER_DIR "/wrong_thread_helper"), QStringList());
    QVERIFY(helper.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(helper.readAllStandardError());
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    QVERIFY2(output.contains(QLatin1String("ChartManager::requestChartHistory(")), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("\"ScriptLikeThread\"")), qPrintable(output));
}

QTEST_MAIN(TestOwnerThread)
#include "tst_ownerthread.moc"
