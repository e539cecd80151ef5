/*
 * Exposes ScriptBridge to embedded Python as the class "Bridge" in the built-in module "quillon",
 * and publishes the current bridge as the module attribute "bridge". Every bound method calls
 * checkCallAllowed on the bridge before doing any work, so a refused caller gets an exception.
 * Order calls use the guarded wrapper; the rest use their own lambdas, which also turn results
 * into Python dicts, lists or None. The current bridge lives in a process-wide atomic pointer:
 * setModuleBridge writes it, and defineBridgeModule and the module's __getattr__ read it, so a
 * module created later still finds it. Calls that wait on the GUI thread release the GIL while
 * they wait.
 */
#include "QuillonModule.h"

#include "QStringCaster.h"
#include "ScriptBridge.h"
#include "ScriptConversions.h"

#include <atomic>
#include <pybind11/embed.h>
#include <pybind11/stl.h>

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// Process-wide current bridge, held without ownership. It is null until setModuleBridge names one,
// and null again when that is given null.
std::atomic<ScriptBridge*> moduleBridge{nullptr};

// Every call a script makes first asks the bridge whether it still may: the
// calling thread's run (handed on from the thread that started it) must be
// the one running.
void allowCall(ScriptBridge& self)
{
    self.checkCallAllowed();
}

// Turns a member function pointer into a lambda that takes the bridge first, so pybind11 binds it
// as a method with the method's own parameter types. Only non-const members match this pointer
// type, so const reads such as isConnected are bound by hand below. For example,
// guarded(&ScriptBridge::closePosition) yields a callable (ScriptBridge&, qint64) -> bool that
// checks the call and then forwards.
template <typename R, typename... Args>
auto guarded(R (ScriptBridge::*method)(Args...))
{
    // pybind11 has already converted each Python argument to its Args type before this body runs,
    // so a bad argument type fails before the check.
    return [method](ScriptBridge& self, Args... args) -> R {
        allowCall(self);
        return (self.*method)(args...);
    };
}

// These reads answer from what the bridge or its stores already hold, so none of them release the
// GIL.
void defineReads(py::class_<ScriptBridge>& bridge)
{
    bridge.def("is_connected", [](ScriptBridge& self) {
        allowCall(self);
        return self.isConnected();
    });
    bridge.def("is_logged_in", [](ScriptBridge& self) {
        allowCall(self);
        return self.isLoggedIn();
    });
    bridge.def("login", [](ScriptBridge& self) {
        allowCall(self);
        return self.login();
    });
    bridge.def("broker_name", [](ScriptBridge& self) {
        allowCall(self);
        return self.brokerName();
    });
    bridge.def(
        "latest_tick",
        [](ScriptBridge& self, const QString& symbol) -> py::object {
            allowCall(self);
            const auto tick = self.latestTick(symbol);
            // A symbol with no cache entry, for example one not quoted since the last login, gives
            // None rather than a zeroed dict.
            return tick ? py::object(ScriptConversions::cachedTickToDict(*tick)) : py::none();
        },
        "symbol"_a);
    bridge.def(
        "recent_candles",
        [](ScriptBridge& self, const QString& symbol, int period, int limit) {
            allowCall(self);
            py::list candles;
            // Each candle becomes its own dict, in the order recentCandles returns them.
            for (const CandleStick& candle : self.recentCandles(symbol, period, limit))
                candles.append(ScriptConversions::candleToDict(candle));
            return candles;
        },
        "symbol"_a, "period"_a, "limit"_a = 100);
}

void defineOrders(py::class_<ScriptBridge>& bridge)
{
    bridge.def(
        "request_history",
        [](ScriptBridge& self, const QString& symbol, int period, std::optional<qint64> from,
           std::optional<qint64> to) {
            allowCall(self);
            // A missing "from" becomes 0 and a missing "to" becomes -1, and both are passed on
            // unchanged. The True or False returned only says whether the request was accepted;
            // arrival is signalled later through historyReady.
            return self.requestHistory(symbol, period, from.value_or(0), to.value_or(-1));
        },
        "symbol"_a, "period"_a, "from"_a = py::none(), "to"_a = py::none());
    // Each order call returns True when the request was accepted (sent now or queued) and False
    // when refused. The order goes out later on the GUI thread, and its answer shows through
    // trade_response_count and get_last_trade_response.
    bridge.def("create_buy_order", guarded(&ScriptBridge::createBuyOrder), "symbol"_a, "volume"_a, "sl"_a = 0.0,
               "tp"_a = 0.0);
    bridge.def("create_sell_order", guarded(&ScriptBridge::createSellOrder), "symbol"_a, "volume"_a, "sl"_a = 0.0,
               "tp"_a = 0.0);
    // An expiration_minutes below zero, such as the default -1, reaches the bridge and becomes no
    // expiry there.
    bridge.def("create_buy_limit_order", guarded(&ScriptBridge::createBuyLimitOrder), "symbol"_a, "volume"_a, "price"_a,
               "sl"_a = 0.0, "tp"_a = 0.0, "expiration_minutes"_a = -1);
    bridge.def("create_sell_limit_order", guarded(&ScriptBridge::createSellLimitOrder), "symbol"_a, "volume"_a,
               "price"_a, "sl"_a = 0.0, "tp"_a = 0.0, "expiration_minutes"_a = -1);
    bridge.def("create_buy_stop_order", guarded(&ScriptBridge::createBuyStopOrder), "symbol"_a, "volume"_a, "price"_a,
               "sl"_a = 0.0, "tp"_a = 0.0, "expiration_minutes"_a = -1);
    bridge.def("create_sell_stop_order", guarded(&ScriptBridge::createSellStopOrder), "symbol"_a, "volume"_a, "price"_a,
               "sl"_a = 0.0, "tp"_a = 0.0, "expiration_minutes"_a = -1);
    bridge.def("create_buy_stop_limit_order", guarded(&ScriptBridge::createBuyStopLimitOrder), "symbol"_a, "volume"_a,
               "price"_a, "stop_price"_a, "sl"_a = 0.0, "tp"_a = 0.0, "expiration_minutes"_a = -1);
    bridge.def("create_sell_stop_limit_order", guarded(&ScriptBridge::createSellStopLimitOrder), "symbol"_a, "volume"_a,
               "price"_a, "stop_price"_a, "sl"_a = 0.0, "tp"_a = 0.0, "expiration_minutes"_a = -1);
    bridge.def("close_position", guarded(&ScriptBridge::closePosition), "ticket"_a);
    bridge.def("delete_order", guarded(&ScriptBridge::deleteOrder), "order_id"_a);
    // The mode text is handed to the bridge as given and converted there.
    bridge.def("close_all", guarded(&ScriptBridge::closeAll), "mode"_a = QStringLiteral("all"));
}

void defineAccount(py::class_<ScriptBridge>& bridge)
{
    bridge.def("get_open_positions", [](ScriptBridge& self) {
        allowCall(self);
        return ScriptConversions::openPositionsToPy(self);
    });
    bridge.def("get_pending_orders", [](ScriptBridge& self) {
        allowCall(self);
        return ScriptConversions::pendingOrdersToPy(self);
    });
    bridge.def("get_history_positions", [](ScriptBridge& self) {
        allowCall(self);
        return ScriptConversions::historyPositionsToPy(self);
    });
    bridge.def(
        "get_tick",
        [](ScriptBridge& self, const QString& symbol) -> py::object {
            allowCall(self);
            const auto tick = self.currentTick(symbol);
            // Unlike latest_tick, this reads the symbol store directly; a tick with an empty
            // symbol gives None.
            return tick ? py::object(ScriptConversions::tickToDict(*tick)) : py::none();
        },
        "symbol"_a);
    bridge.def(
        "get_symbol_info",
        [](ScriptBridge& self, const QString& symbol) -> py::object {
            allowCall(self);
            const auto info = self.symbolInfo(symbol);
            return info ? py::object(ScriptConversions::symbolInfoToDict(*info)) : py::none();
        },
        "symbol"_a);
    bridge.def("get_last_trade_response", [](ScriptBridge& self) -> py::object {
        allowCall(self);
        const auto response = self.lastTradeResponse();
        // None until a response has arrived since the last login; otherwise the stored JSON object
        // is converted into Python values.
        return response ? py::object(ScriptConversions::pyFromJsonObject(*response)) : py::none();
    });
    // Trade answers come later than the request: a script waits for this to grow.
    bridge.def("trade_response_count", [](ScriptBridge& self) {
        allowCall(self);
        return self.tradeResponseCount();
    });
}

// These wait for the GUI thread; other Python threads may run meanwhile.
void defineTerminalCalls(py::class_<ScriptBridge>& bridge)
{
    bridge.def(
        "start_trade_replication",
        [](ScriptBridge& self, quint16 port, const QString& host) {
            allowCall(self);
            // The GIL is released only after the check, so a refusal is raised while Python holds
            // the lock. Releasing it lets other Python threads run for up to the GUI-call timeout.
            py::gil_scoped_release unlocked;
            return self.startTradeReplication(port, host);
        },
        "port"_a = 17777, "host"_a = QStringLiteral("127.0.0.1"));
    bridge.def("stop_trade_replication", [](ScriptBridge& self) {
        allowCall(self);
        py::gil_scoped_release unlocked;
        self.stopTradeReplication();
    });
    bridge.def("is_trade_replication_running", [](ScriptBridge& self) {
        allowCall(self);
        py::gil_scoped_release unlocked;
        return self.isTradeReplicationRunning();
    });
    bridge.def(
        "get_indicator_data",
        [](ScriptBridge& self, const QString& symbol, const QString& indicator) {
            allowCall(self);
            // The result is declared outside the released scope because turning it into Python
            // objects needs the GIL back.
            IndicatorLines lines;
            {
                py::gil_scoped_release unlocked;
                lines = self.indicatorData(symbol, indicator);
            }
            return ScriptConversions::pyFromIndicatorSeries(lines);
        },
        "symbol"_a, "indicator"_a);
}

void defineSends(py::class_<ScriptBridge>& bridge)
{
    bridge.def(
        "send_json",
        [](ScriptBridge& self, const py::dict& payload) {
            allowCall(self);
            // The dict becomes a JSON object here on the script thread, so the queued request
            // carries a plain copy and no Python objects.
            return self.sendJson(ScriptConversions::jsonObjectFromDict(payload));
        },
        "payload"_a);
    bridge.def("send_raw", guarded(&ScriptBridge::sendRawMessage), "message"_a);
}

} // namespace

namespace QuillonModule {

void defineBridgeModule(py::module_& module)
{
    // pybind11 keeps one type record per C++ type per process and refuses to register a type
    // twice. A module created again therefore reuses the existing type object.
    if (py::detail::get_type_info(typeid(ScriptBridge))) {
        module.attr("Bridge") = py::type::of<ScriptBridge>();
    } else {
        py::class_<ScriptBridge> bridge(module, "Bridge");
        defineReads(bridge);
        defineOrders(bridge);
        defineAccount(bridge);
        defineTerminalCalls(bridge);
        defineSends(bridge);
    }
    // If a bridge is already set, the fresh module gets it at once. Otherwise the attribute stays
    // unset, and __getattr__ below covers a bridge named later.
    if (ScriptBridge* current = moduleBridge.load())
        module.attr("bridge") = py::cast(current, py::return_value_policy::reference);
    // The interpreter rebuilds a dropped built-in module from a copy of its
    // first contents, made before any bridge was set: the bridge is looked
    // up when the attribute is missing.
    module.def("__getattr__", [](const std::string& name) -> py::object {
        ScriptBridge* current = moduleBridge.load();
        // Only "bridge" is served, and only while a bridge is set. Any other missing name raises
        // AttributeError as a normal module lookup would, so hasattr and getattr defaults keep
        // working.
        if (name != "bridge" || !current)
            throw py::attribute_error("module 'quillon' has no attribute '" + name + "'");
        return py::cast(current, py::return_value_policy::reference);
    });
}

void setModuleBridge(py::module_ module, ScriptBridge* bridge)
{
    // Stored before the attribute is set, so any module created from here on finds the same bridge
    // through defineBridgeModule or __getattr__.
    moduleBridge.store(bridge);
    module.attr("bridge") = bridge ? py::cast(bridge, py::return_value_policy::reference) : py::none();
}

} // namespace QuillonModule

PYBIND11_EMBEDDED_MODULE(quillon, module)
{
    QuillonModule::defineBridgeModule(module);
}
