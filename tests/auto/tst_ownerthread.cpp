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
#include "BrokerDirectoryClient.h"
#include "CandleSeries.h"
#include "OpenPositionsReply.h"
#include "PendingOrdersReply.h"
#include "PriceDataBuffer.h"
#include "ProtocolRequests.h"
#include "ScriptBridge.h"
#include "ScriptTerminalHooks.h"
#include "TradeHistoryRefresh.h"
#include "TradeResponse.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <functional>
#include <memory>

// The private methods a wrong thread could reach only through a fault.
struct OwnerThreadProbe
{
    static void storeLoadedSeries(ChartManager* manager)
    {
        manager->storeLoadedSeries(0, "EURUSD", 60, CandleSeries());
    }
    static void onTradeResponse(TradeReplication* replication)
    {
        replication->onTradeResponse(TradeResponse::fromJson(QJsonObject()));
    }
    static void takeNetProfit(AccountStore* account) { account->takeNetProfit(1.5); }
    static void onFinished(BrokerDirectoryClient* directory, QNetworkReply* reply) { directory->onFinished(reply); }
    static void onReply(TradeHistoryRefresh* history) { history->onReply(QJsonObject{{"res_code", 5}}); }
    static void onReplyOverdue(TradeHistoryRefresh* history) { history->onReplyOverdue(); }
    static void releasePriceDataBuffer(TradeClient* client, PriceDataBuffer* buffer)
    {
        client->releasePriceDataBuffer(buffer);
    }
};

namespace {

// A reply that ended in an error, as one the directory gave up on.
class FailedReply : public QNetworkReply
{
public:
    FailedReply() { setError(QNetworkReply::OperationCanceledError, QStringLiteral("canceled")); }
    void abort() override {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

using Call = std::function<void(TerminalContext*)>;

// Each call by the method it makes: "Class::method(" and, where the name
// is overloaded, the start of the parameter list that tells which one. The
// owner-only methods are every method of the sources that checks its
// thread (ownerOnlyMethodsAreAllCalled() holds the table to them); the rest
// are what the headers allow any thread.
struct Entry
{
    const char* method;
    bool ownerOnly;
    Call call;
};

const QList<Entry>& entries()
{
    static const QPointer<QNetworkReply> failed = new FailedReply;
    static const QList<Entry> table{
        // ChartManager
        {"ChartManager::setSymbolCheck(", true,
         [](TerminalContext* c) { c->chartManager()->setSymbolCheck([](const QString&) { return true; }); }},
        {"ChartManager::waitForFileThreads(", true,
         [](TerminalContext* c) { c->chartManager()->waitForFileThreads(); }},
        {"ChartManager::requestChartHistory(", true,
         [](TerminalContext* c) { c->chartManager()->requestChartHistory("EURUSD", 60, 0, -1); }},
        {"ChartManager::setAccount(", true, [](TerminalContext* c) { c->chartManager()->setAccount(0, QString()); }},
        {"ChartManager::storeLoadedSeries(", true,
         [](TerminalContext* c) { OwnerThreadProbe::storeLoadedSeries(c->chartManager()); }},
        {"ChartManager::onChartHistoryReply(", true,
         [](TerminalContext* c) { c->chartManager()->onChartHistoryReply(QJsonObject()); }},
        {"ChartManager::updateChartHistoryFromServer(", true,
         [](TerminalContext* c) { c->chartManager()->updateChartHistoryFromServer(QJsonObject()); }},
        {"ChartManager::appendCandleStick(", true,
         [](TerminalContext* c) { c->chartManager()->appendCandleStick("EURUSD", 60, 0, 1, 1, 1, 1); }},
        {"ChartManager::chartColors(", true, [](TerminalContext* c) { c->chartManager()->chartColors("EURUSD", 60); }},
        {"ChartManager::chartObjects(", true,
         [](TerminalContext* c) { c->chartManager()->chartObjects("EURUSD", 60); }},
        {"ChartManager::setChartColors(", true,
         [](TerminalContext* c) { c->chartManager()->setChartColors("EURUSD", 60, {}, false); }},
        {"ChartManager::setChartObjects(", true,
         [](TerminalContext* c) { c->chartManager()->setChartObjects("EURUSD", 60, {}, false); }},
        {"ChartManager::setPriceLevels(", true,
         [](TerminalContext* c) { c->chartManager()->setPriceLevels("EURUSD", 60, {}, false); }},
        {"ChartManager::saveChartSettings(", true,
         [](TerminalContext* c) { c->chartManager()->saveChartSettings("EURUSD", 60); }},
        {"ChartManager::loadChartSettings(", true,
         [](TerminalContext* c) { c->chartManager()->loadChartSettings("EURUSD", 60); }},
        {"ChartManager::writeChartSettings(", true,
         [](TerminalContext* c) { c->chartManager()->writeChartSettings("EURUSD", 60); }},
        {"ChartManager::candles(", false, [](TerminalContext* c) { c->chartManager()->candles("EURUSD", 60); }},
        // TradeCommands (not logged in: each refuses before sending)
        {"TradeCommands::oneClickOrder(", true,
         [](TerminalContext* c) { c->tradeCommands()->oneClickOrder(0, "EURUSD", 0.1); }},
        {"TradeCommands::ticketMarketOrder(", true,
         [](TerminalContext* c) { c->tradeCommands()->ticketMarketOrder(0, "EURUSD", 0.1, 1.1, 0, 0); }},
        {"TradeCommands::ticketPendingOrder(", true,
         [](TerminalContext* c) { c->tradeCommands()->ticketPendingOrder(ProtocolRequests::PendingOrderForm()); }},
        {"TradeCommands::scriptMarketOrder(", true,
         [](TerminalContext* c) { c->tradeCommands()->scriptMarketOrder(0, "EURUSD", 0.1, 0, 0); }},
        {"TradeCommands::scriptPendingOrder(", true,
         [](TerminalContext* c) {
             c->tradeCommands()->scriptPendingOrder(2, "EURUSD", 0.1, 1.1, 0, 0, 0, std::nullopt);
         }},
        {"TradeCommands::scriptRequest(", true,
         [](TerminalContext* c) {
             c->tradeCommands()->scriptRequest(QJsonObject{{"req_code", 5}});
         }},
        {"TradeCommands::scriptText(", true, [](TerminalContext* c) { c->tradeCommands()->scriptText("{}"); }},
        {"TradeCommands::closePosition(", true, [](TerminalContext* c) { c->tradeCommands()->closePosition(7); }},
        {"TradeCommands::deletePendingOrder(", true,
         [](TerminalContext* c) { c->tradeCommands()->deletePendingOrder(7); }},
        {"TradeCommands::closeBy(", true, [](TerminalContext* c) { c->tradeCommands()->closeBy(7, 8); }},
        {"TradeCommands::closeAll(", true, [](TerminalContext* c) { c->tradeCommands()->closeAll(0); }},
        {"TradeCommands::requestAccountData(", true,
         [](TerminalContext* c) { c->tradeCommands()->requestAccountData(); }},
        {"TradeCommands::refreshAccountData(", true,
         [](TerminalContext* c) { c->tradeCommands()->refreshAccountData(); }},
        {"TradeCommands::permissions(", true, [](TerminalContext* c) { c->tradeCommands()->permissions("EURUSD"); }},
        {"TradeCommands::clearPermissions(", true, [](TerminalContext* c) { c->tradeCommands()->clearPermissions(); }},
        {"TradeCommands::onTradeResponse(", true,
         [](TerminalContext* c) { c->tradeCommands()->onTradeResponse(QJsonObject()); }},
        {"TradeCommands::isReadOnly(", false, [](TerminalContext* c) { c->tradeCommands()->isReadOnly(); }},
        // PositionDataStore
        {"PositionDataStore::setOpenPositions(const QJsonArray", true,
         [](TerminalContext* c) { c->positionStore()->setOpenPositions(QJsonArray()); }},
        {"PositionDataStore::setOpenPositions(const QList", true,
         [](TerminalContext* c) { c->positionStore()->setOpenPositions(QList<Position>()); }},
        {"PositionDataStore::setPendingOrders(const QJsonArray", true,
         [](TerminalContext* c) { c->positionStore()->setPendingOrders(QJsonArray()); }},
        {"PositionDataStore::setPendingOrders(const QList", true,
         [](TerminalContext* c) { c->positionStore()->setPendingOrders(QList<PendingOrder>()); }},
        {"PositionDataStore::setHistoryPositions(", true,
         [](TerminalContext* c) { c->positionStore()->setHistoryPositions(QJsonArray()); }},
        {"PositionDataStore::onPriceChanged(", true,
         [](TerminalContext* c) { c->positionStore()->onPriceChanged(TickData()); }},
        {"PositionDataStore::onTicksUpdated(", true,
         [](TerminalContext* c) { c->positionStore()->onTicksUpdated({}); }},
        {"PositionDataStore::clear(", true, [](TerminalContext* c) { c->positionStore()->clear(); }},
        {"PositionDataStore::openPositions(", false, [](TerminalContext* c) { c->positionStore()->openPositions(); }},
        // SymbolDataStorage
        {"SymbolDataStorage::onSymbolListReceived(", true,
         [](TerminalContext* c) { c->symbolStore()->onSymbolListReceived(QJsonObject()); }},
        {"SymbolDataStorage::onSymbolPriceReceived(", true,
         [](TerminalContext* c) { c->symbolStore()->onSymbolPriceReceived(QJsonObject()); }},
        {"SymbolDataStorage::onUpdatedTicks(", true, [](TerminalContext* c) { c->symbolStore()->onUpdatedTicks({}); }},
        {"SymbolDataStorage::setSymbolShown(", true,
         [](TerminalContext* c) { c->symbolStore()->setSymbolShown("EURUSD", true); }},
        {"SymbolDataStorage::setShownSymbols(", true,
         [](TerminalContext* c) { c->symbolStore()->setShownSymbols({QStringLiteral("EURUSD")}); }},
        {"SymbolDataStorage::setMarketWatchSymbols(", true,
         [](TerminalContext* c) { c->symbolStore()->setMarketWatchSymbols({}, false); }},
        {"SymbolDataStorage::setMarketWatchVector(", true,
         [](TerminalContext* c) { c->symbolStore()->setMarketWatchVector({}, false); }},
        {"SymbolDataStorage::clear(", true, [](TerminalContext* c) { c->symbolStore()->clear(); }},
        {"SymbolDataStorage::clearSymbols(", true, [](TerminalContext* c) { c->symbolStore()->clearSymbols(); }},
        {"SymbolDataStorage::tick(", false, [](TerminalContext* c) { c->symbolStore()->tick("EURUSD"); }},
        // PriceDataBuffer
        {"PriceDataBuffer::setInterval(", true, [](TerminalContext* c) { c->priceBuffer()->setInterval(100); }},
        {"PriceDataBuffer::beginTimer(", true, [](TerminalContext* c) { c->priceBuffer()->beginTimer(); }},
        {"PriceDataBuffer::endTimer(", true, [](TerminalContext* c) { c->priceBuffer()->endTimer(); }},
        {"PriceDataBuffer::onTimerTriggered(", true, [](TerminalContext* c) { c->priceBuffer()->onTimerTriggered(); }},
        // AccountStore
        {"AccountStore::takeOpenPositions(", true,
         [](TerminalContext* c) { c->accountStore()->takeOpenPositions(OpenPositionsReply::fromJson(QJsonObject())); }},
        {"AccountStore::takePendingOrders(", true,
         [](TerminalContext* c) { c->accountStore()->takePendingOrders(PendingOrdersReply::fromJson(QJsonObject())); }},
        {"AccountStore::clearFigures(", true, [](TerminalContext* c) { c->accountStore()->clearFigures(); }},
        {"AccountStore::takeNetProfit(", true,
         [](TerminalContext* c) { OwnerThreadProbe::takeNetProfit(c->accountStore()); }},
        {"AccountStore::figures(", false, [](TerminalContext* c) { c->accountStore()->figures(); }},
        // SessionState
        {"SessionState::setAccount(", true, [](TerminalContext* c) { c->session()->setAccount(1, "server"); }},
        {"SessionState::setAccountName(", true, [](TerminalContext* c) { c->session()->setAccountName("name"); }},
        {"SessionState::setAccountDetails(", true,
         [](TerminalContext* c) { c->session()->setAccountDetails("group", "USD"); }},
        {"SessionState::setLoggedIn(", true, [](TerminalContext* c) { c->session()->setLoggedIn(false); }},
        {"SessionState::setConnection(", true,
         [](TerminalContext* c) { c->session()->setConnection(ConnectionState::Disconnected); }},
        {"SessionState::setServerHost(", true, [](TerminalContext* c) { c->session()->setServerHost("host"); }},
        {"SessionState::setAttempting(", true, [](TerminalContext* c) { c->session()->setAttempting(false); }},
        {"SessionState::endSession(", true, [](TerminalContext* c) { c->session()->endSession(); }},
        {"SessionState::beginStartUpLogin(", true, [](TerminalContext* c) { c->session()->beginStartUpLogin(); }},
        {"SessionState::settleLogin(", true, [](TerminalContext* c) { c->session()->settleLogin(); }},
        {"SessionState::setReadOnly(", false, [](TerminalContext* c) { c->session()->setReadOnly(false); }},
        // TradeReplication (an address nobody can listen on: it starts nothing)
        {"TradeReplication::start(", true, [](TerminalContext* c) { c->replication()->start(0, "not an address"); }},
        {"TradeReplication::stop(", true, [](TerminalContext* c) { c->replication()->stop(); }},
        {"TradeReplication::isRunning(", true, [](TerminalContext* c) { c->replication()->isRunning(); }},
        {"TradeReplication::onTradeResponse(", true,
         [](TerminalContext* c) { OwnerThreadProbe::onTradeResponse(c->replication()); }},
        {"TradeReplication::replicateTradeResponse(", true,
         [](TerminalContext* c) { c->replication()->replicateTradeResponse(QJsonObject()); }},
        // ChartWindowRegistry
        {"ChartWindowRegistry::add(", true, [](TerminalContext* c) { c->chartWindows()->add(nullptr, nullptr); }},
        {"ChartWindowRegistry::remove(", true, [](TerminalContext* c) { c->chartWindows()->remove(nullptr); }},
        {"ChartWindowRegistry::findChartForSymbol(", true,
         [](TerminalContext* c) { c->chartWindows()->findChartForSymbol("EURUSD"); }},
        {"ChartWindowRegistry::markTrade(", true,
         [](TerminalContext* c) { c->chartWindows()->markTrade("EURUSD", true, 1.1); }},
        // BrokerDirectoryClient (a failed reply: nothing is read)
        {"BrokerDirectoryClient::start(", true, [](TerminalContext* c) { c->brokerDirectory()->start(3600000); }},
        {"BrokerDirectoryClient::stop(", true, [](TerminalContext* c) { c->brokerDirectory()->stop(); }},
        {"BrokerDirectoryClient::refresh(", true, [](TerminalContext* c) { c->brokerDirectory()->refresh(); }},
        {"BrokerDirectoryClient::onFinished(", true,
         [](TerminalContext* c) {
             if (failed)
                 OwnerThreadProbe::onFinished(c->brokerDirectory(), failed);
         }},
        // TradeHistoryRefresh
        {"TradeHistoryRefresh::refresh(", true, [](TerminalContext* c) { c->historyRefresh()->refresh(); }},
        {"TradeHistoryRefresh::request(", true, [](TerminalContext* c) { c->historyRefresh()->request(0, 1); }},
        {"TradeHistoryRefresh::reset(", true, [](TerminalContext* c) { c->historyRefresh()->reset(); }},
        {"TradeHistoryRefresh::onReply(", true,
         [](TerminalContext* c) { OwnerThreadProbe::onReply(c->historyRefresh()); }},
        {"TradeHistoryRefresh::onReplyOverdue(", true,
         [](TerminalContext* c) { OwnerThreadProbe::onReplyOverdue(c->historyRefresh()); }},
        // TradeClient
        {"TradeClient::setPriceDataBuffer(", true,
         [](TerminalContext* c) { c->tradeClient()->setPriceDataBuffer(c->priceBuffer()); }},
        {"TradeClient::setSessionState(", true,
         [](TerminalContext* c) { c->tradeClient()->setSessionState(c->session()); }},
        {"TradeClient::releasePriceDataBuffer(", true,
         [](TerminalContext* c) { OwnerThreadProbe::releasePriceDataBuffer(c->tradeClient(), nullptr); }},
        {"TradeClient::sendJson(", false,
         [](TerminalContext* c) {
             c->tradeClient()->sendJson(QJsonObject{{"req_code", 5}});
         }},
        // ScriptBridge
        {"ScriptBridge::setHooks(", true,
         [](TerminalContext* c) { c->findChild<ScriptBridge*>()->setHooks(ScriptTerminalHooks()); }},
        {"ScriptBridge::onTickBatchUpdated(", true,
         [](TerminalContext* c) { c->findChild<ScriptBridge*>()->onTickBatchUpdated({}); }},
    };
    return table;
}

const Entry* entry(const QString& method)
{
    for (const Entry& one : entries()) {
        if (method == QLatin1String(one.method))
            return &one;
    }
    return nullptr;
}

// "Class::method" of every definition in the sources that checks its
// thread, once per definition (an overloaded name as often as it is so
// defined): the definition is the last line before the check that starts
// a "Class::method(" at its left margin.
QStringList ownerOnlyDefinitions()
{
    static const QRegularExpression definition(QStringLiteral("^\\S.*\\b(\\w+::~?\\w+)\\("));
    QStringList found;
    QDirIterator files(QStringLiteral(VELMARIX_SOURCE_DIR), {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("/build")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QString last;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = definition.match(line);
            if (match.hasMatch())
                last = match.captured(1);
            if (line.contains(QLatin1String("VELMARIX_OWNER_THREAD_ONLY()"))
                && !line.contains(QLatin1String("#define")))
                found << last;
        }
    }
    found.sort();
    return found;
}

} // namespace

class TestOwnerThread : public QObject
{
    Q_OBJECT

private slots:
    void wrongThreadIsCaught_data();
    void wrongThreadIsCaught();
    void ownerOnlyMethodsAreAllCalled();
    void ownThreadPasses();
    void wrongCallerEndsTheProgram();
};

void TestOwnerThread::wrongThreadIsCaught_data()
{
    QTest::addColumn<QString>("method");
    for (const Entry& one : entries())
        QTest::newRow(one.method) << QString::fromLatin1(one.method);
}

// A call from another thread is told by the method itself, before any
// method it calls in turn: with its check gone, the first report names
// another method or there is none.
void TestOwnerThread::wrongThreadIsCaught()
{
    QFETCH(QString, method);
    const Entry* one = entry(method);
    QVERIFY(one);
    TradeClient client;
    TerminalContext context(&client);
    new ScriptBridge(&context, &context);
    WrongThreadCalls wrong;
    std::unique_ptr<QThread> other(QThread::create([&] { one->call(&context); }));
    other->start();
    QVERIFY(other->wait(60000));
    if (!one->ownerOnly) {
        QCOMPARE(wrong.methods(), QStringList());
        return;
    }
    QVERIFY2(!wrong.methods().isEmpty(), "no wrong thread was reported");
    QVERIFY2(wrong.methods().first().contains(method), qPrintable(wrong.methods().first()));
}

// Every method of the sources that checks its thread has its call in the
// table, and the table names no method that does not check.
void TestOwnerThread::ownerOnlyMethodsAreAllCalled()
{
    QStringList inTable;
    for (const Entry& one : entries()) {
        if (one.ownerOnly)
            inTable << QString::fromLatin1(one.method).section(QLatin1Char('('), 0, 0);
    }
    inTable.sort();
    const QStringList inSources = ownerOnlyDefinitions();
    QVERIFY(inSources.size() > 50);
    QCOMPARE(inTable, inSources);
}

void TestOwnerThread::ownThreadPasses()
{
    TradeClient client;
    TerminalContext context(&client);
    new ScriptBridge(&context, &context);
    WrongThreadCalls wrong;
    for (const Entry& one : entries())
        one.call(&context);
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
