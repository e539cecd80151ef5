#pragma once

// Values between the terminal and scripts. Scripts get plain Python values
// built fresh from copies (dicts with fixed keys, lists, floats, ints, str,
// bool, None); a script's dict becomes a request object. All of it runs on
// the script thread with the interpreter lock held.

#include "QStringCaster.h"

#include "CachedTick.h"
#include "CandleStick.h"
#include "IndicatorSeries.h"
#include "PendingOrder.h"
#include "Position.h"
#include "SymbolInfo.h"
#include "TickData.h"

#include <QJsonObject>
#include <QJsonValue>
// Python names a struct member "slots", which Qt defines as a keyword.
#pragma push_macro("slots")
#undef slots
#include <pybind11/pybind11.h>
#pragma pop_macro("slots")

class ScriptBridge;

namespace ScriptConversions {

// JSON to Python: every number becomes a float (Qt keeps JSON numbers as doubles).
pybind11::dict pyFromJsonObject(const QJsonObject& object);
pybind11::object pyFromJsonValue(const QJsonValue& value);

pybind11::dict pyFromIndicatorSeries(const IndicatorLines& lines);
pybind11::dict positionToDict(const Position& position);
pybind11::dict orderToDict(const PendingOrder& order);
pybind11::dict tickToDict(const TickData& tick);
pybind11::dict symbolInfoToDict(const SymbolInfo& info);
pybind11::dict cachedTickToDict(const CachedTick& tick);
pybind11::dict candleToDict(const CandleStick& candle);

pybind11::list openPositionsToPy(const ScriptBridge& bridge);
pybind11::list historyPositionsToPy(const ScriptBridge& bridge);
pybind11::list pendingOrdersToPy(const ScriptBridge& bridge);

// Python to JSON. Raises RuntimeError (naming the Python type) for what a
// request cannot carry faithfully: a key that is no text, an int a JSON
// number cannot hold exactly (beyond 2^53), a float that is NaN or
// infinite, text that UTF-8 cannot encode. Errors raised by the object
// while it is read pass through unchanged.
QJsonValue jsonValueFromPy(pybind11::handle value);
QJsonObject jsonObjectFromDict(pybind11::handle dict);

} // namespace ScriptConversions
