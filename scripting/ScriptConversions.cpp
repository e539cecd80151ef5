/*
 * Converts values between the embedded Python interpreter and Qt JSON, and turns the terminal's
 * position, order, tick, symbol, candle and indicator records into fresh Python dicts and lists.
 * Python to JSON enters valueFromPy at depth 0. It dispatches on the value's type to the number,
 * text, dict and sequence helpers, and the container helpers call back into it one level deeper. A
 * value JSON cannot carry ends in conversionError as a std::runtime_error. An error Python raised
 * while the value was read is rethrown as py::error_already_set. JSON to Python runs the other way
 * through pyFromJsonValue and pyFromJsonObject, which call each other for nested objects.
 */
#include "ScriptConversions.h"

#include "ScriptBridge.h"

#include <QJsonArray>
#include <cmath>
#include <string>

namespace py = pybind11;

namespace ScriptConversions {

namespace {

// Beyond this a JSON number (a double) no longer holds every integer.
constexpr long long largestExactInteger = 9007199254740992LL; // 2^53
// A payload nested deeper than this (or holding itself) is refused rather
// than followed until the stack runs out.
constexpr int deepestNesting = 200;

// The message names the value's Python type, e.g. "Unable to convert Python set to a JSON key:
// keys must be str, bytes or bytearray". Being noreturn lets callers such as keyFromPy end on it
// without a return.
[[noreturn]] void conversionError(py::handle value, const char* target, const char* why)
{
    const std::string typeName = py::str(py::type::handle_of(value).attr("__name__"));
    throw std::runtime_error("Unable to convert Python " + typeName + " to " + target + ": " + why);
}

QString textFromPy(py::handle text, const char* target)
{
    Py_ssize_t size = 0;
    const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (!bytes) {
        PyErr_Clear();
        conversionError(text, target, "the text cannot be encoded as UTF-8");
    }
    return QString::fromUtf8(bytes, int(size));
}

// An int key such as {1: "a"} is refused rather than turned into "1". Bytes keys are not checked:
// QString::fromUtf8 puts replacement characters where the UTF-8 is invalid, where a str key would
// raise.
QString keyFromPy(py::handle key)
{
    if (PyUnicode_Check(key.ptr()))
        return textFromPy(key, "a JSON key");
    if (PyBytes_Check(key.ptr()))
        return QString::fromUtf8(PyBytes_AS_STRING(key.ptr()), int(PyBytes_GET_SIZE(key.ptr())));
    if (PyByteArray_Check(key.ptr()))
        return QString::fromUtf8(PyByteArray_AS_STRING(key.ptr()), int(PyByteArray_GET_SIZE(key.ptr())));
    conversionError(key, "a JSON key", "keys must be str, bytes or bytearray");
}

QJsonValue integerFromPy(py::handle value)
{
    int overflow = 0;
    // A value outside long long sets overflow instead of raising. A result of -1 is only a failure
    // when an error is also set, since -1 is a valid int.
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (number == -1 && PyErr_Occurred())
        throw py::error_already_set();
    // The bound is inclusive: 9007199254740992 (2^53) passes, 9007199254740993 is refused.
    if (overflow != 0 || number > largestExactInteger || number < -largestExactInteger)
        conversionError(value, "a JSON number", "beyond 2^53 a JSON number cannot hold it exactly");
    return QJsonValue(qint64(number));
}

QJsonValue floatFromPy(py::handle value)
{
    const double number = PyFloat_AsDouble(value.ptr());
    if (number == -1.0 && PyErr_Occurred())
        throw py::error_already_set();
    // float("nan") and float("inf") are refused here; every other float goes through unchanged.
    if (!std::isfinite(number))
        conversionError(value, "a JSON number", "NaN and infinity have no JSON form");
    return QJsonValue(number);
}

QJsonValue valueFromPy(py::handle value, int depth);

QJsonObject objectFromDict(py::handle dict, int depth)
{
    // Depth counts containers from the outermost at 0. A dict that holds itself recurses until
    // depth 201 and is refused there instead of overflowing the stack.
    if (depth > deepestNesting)
        conversionError(dict, "a JSON object", "nested too deeply");
    QJsonObject object;
    // A snapshot of the items: reading a value may change the dict itself.
    const py::list items = py::reinterpret_steal<py::list>(PyDict_Items(dict.ptr()));
    if (!items)
        throw py::error_already_set();
    for (const py::handle pair : items) {
        // Each item is a (key, value) pair, so slots 0 and 1 always exist. Keys "a" and b"a" give
        // the same name, and insert keeps the one that comes later.
        const QString name = keyFromPy(PyTuple_GET_ITEM(pair.ptr(), 0));
        object.insert(name, valueFromPy(PyTuple_GET_ITEM(pair.ptr(), 1), depth + 1));
    }
    return object;
}

QJsonArray arrayFromSequence(py::handle sequence, int depth)
{
    if (depth > deepestNesting)
        conversionError(sequence, "a JSON array", "nested too deeply");
    // The length is read once. If the sequence shrinks while its items are read,
    // PySequence_GetItem fails and that IndexError goes up.
    const Py_ssize_t length = PySequence_Size(sequence.ptr());
    if (length < 0)
        throw py::error_already_set();
    QJsonArray array;
    for (Py_ssize_t index = 0; index < length; ++index) {
        const py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(sequence.ptr(), index));
        if (!item)
            throw py::error_already_set();
        array.append(valueFromPy(item, depth + 1));
    }
    return array;
}

QJsonValue valueFromPy(py::handle value, int depth)
{
    PyObject* object = value.ptr();
    if (object == Py_None)
        return QJsonValue(QJsonValue::Null);
    // Checked before PyLong_Check because bool is a subclass of int. Otherwise True would become
    // the number 1.
    if (Py_TYPE(object) == &PyBool_Type)
        return QJsonValue(object == Py_True);
    // PyLong_Check also accepts int subclasses, so an IntEnum member goes out as its number.
    if (PyLong_Check(object))
        return integerFromPy(value);
    if (PyFloat_Check(object))
        return floatFromPy(value);
    if (PyUnicode_Check(object))
        return QJsonValue(textFromPy(value, "a JSON string"));
    // Dicts are tested before sequences so that a mapping becomes an object and not an array.
    if (PyDict_Check(object))
        return objectFromDict(value, depth);
    // Lists and tuples become arrays. So does bytes, whose items are ints: b"ab" gives [97, 98].
    if (PySequence_Check(object))
        return arrayFromSequence(value, depth);
    // Everything else goes out as its str() text. The set {1} becomes "{1}", and a Decimal its
    // digits.
    const py::str text = py::str(value);
    return QJsonValue(textFromPy(text, "a JSON string"));
}

} // namespace

// JSON has no integer type here, so a 3 in a reply reaches the script as 3.0. Null and Undefined
// both give None.
py::object pyFromJsonValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return py::bool_(value.toBool());
    case QJsonValue::Double:
        return py::float_(value.toDouble());
    case QJsonValue::String:
        return py::cast(value.toString());
    case QJsonValue::Array: {
        py::list list;
        for (const QJsonValue& item : value.toArray())
            list.append(pyFromJsonValue(item));
        return std::move(list);
    }
    case QJsonValue::Object:
        return pyFromJsonObject(value.toObject());
    case QJsonValue::Null:
    case QJsonValue::Undefined:
    default:
        return py::none();
    }
}

py::dict pyFromJsonObject(const QJsonObject& object)
{
    py::dict dict;
    for (auto member = object.begin(); member != object.end(); ++member)
        dict[py::cast(member.key())] = pyFromJsonValue(member.value());
    return dict;
}

// Each line becomes {"timestamp": [...], "value": [...]} under its own key, both lists of floats.
// A line with keys [1.0, 2.0] gives a timestamp list of length 2. The value list's length is
// whatever the line's values hold.
py::dict pyFromIndicatorSeries(const IndicatorLines& lines)
{
    py::dict dict;
    for (auto line = lines.cbegin(); line != lines.cend(); ++line) {
        py::list keys;
        py::list values;
        for (double key : line->keys)
            keys.append(py::float_(key));
        for (double value : line->values)
            values.append(py::float_(value));
        py::dict series;
        series["timestamp"] = keys;
        series["value"] = values;
        dict[py::cast(line.key())] = series;
    }
    return dict;
}

// Fields are copied into new Python objects, so a script's edits to the dict never reach the
// terminal's Position.
py::dict positionToDict(const Position& p)
{
    py::dict d;
    d["login"] = py::int_(p.login);
    d["ticket"] = py::int_(p.ticket);
    d["symbol"] = py::cast(p.symbol);
    d["type"] = py::cast(p.type);
    d["volume"] = py::float_(p.volume);
    d["price"] = py::float_(p.price);
    d["current_price"] = py::float_(p.currentPrice);
    d["close_price"] = py::float_(p.closePrice);
    d["sl"] = py::float_(p.sl);
    d["tp"] = py::float_(p.tp);
    d["profit"] = py::float_(p.profit);
    d["contract_size"] = py::float_(p.contractSize);
    // Open and close times go out as ints, prices and amounts as floats.
    d["open_time"] = py::int_(p.openTime);
    d["close_time"] = py::int_(p.closeTime);
    d["profit_rate"] = py::float_(p.profitRate);
    d["swap"] = py::float_(p.swap);
    d["commission"] = py::float_(p.commission);
    d["fee"] = py::float_(p.fee);
    d["digits"] = py::int_(p.digits);
    d["reason"] = py::cast(p.reason);
    return d;
}

py::dict orderToDict(const PendingOrder& o)
{
    py::dict d;
    d["login"] = py::int_(o.login);
    d["order"] = py::int_(o.order);
    d["dealer"] = py::int_(o.dealer);
    d["symbol"] = py::cast(o.symbol);
    d["type"] = py::int_(o.type);
    d["volume"] = py::float_(o.volume);
    d["price"] = py::float_(o.price);
    d["trigger_price"] = py::float_(o.triggerPrice);
    d["sl"] = py::float_(o.sl);
    d["tp"] = py::float_(o.tp);
    d["time"] = py::int_(o.time);
    d["state"] = py::int_(o.state);
    d["reason"] = py::cast(o.reason);
    d["digits"] = py::int_(o.digits);
    return d;
}

py::dict tickToDict(const TickData& t)
{
    py::dict d;
    d["symbol"] = py::cast(t.symbol);
    // The record's timestamp goes out under "datetime" and its timeMsc under "datetime_msc".
    // Scripts read these names, not the C++ ones.
    d["datetime"] = py::int_(t.timestamp);
    d["server_time"] = py::int_(t.serverTime);
    d["bid"] = py::float_(t.bid);
    d["ask"] = py::float_(t.ask);
    d["last"] = py::float_(t.last);
    d["volume"] = py::float_(t.volume);
    d["datetime_msc"] = py::int_(t.timeMsc);
    d["digits"] = py::int_(t.digits);
    d["min_volume"] = py::float_(t.minVolume);
    d["max_volume"] = py::float_(t.maxVolume);
    d["step_volume"] = py::float_(t.stepVolume);
    d["bid_high"] = py::float_(t.bidHigh);
    d["bid_low"] = py::float_(t.bidLow);
    d["ask_high"] = py::float_(t.askHigh);
    d["ask_low"] = py::float_(t.askLow);
    d["open_price"] = py::float_(t.openPrice);
    d["close_price"] = py::float_(t.closePrice);
    d["price_change"] = py::float_(t.priceChange);
    d["path"] = py::cast(t.path);
    return d;
}

py::dict symbolInfoToDict(const SymbolInfo& s)
{
    py::dict d;
    d["name"] = py::cast(s.name);
    d["isin"] = py::cast(s.isin);
    d["basis"] = py::cast(s.basis);
    d["source"] = py::cast(s.source);
    d["spread"] = py::int_(s.spread);
    d["description"] = py::cast(s.description);
    d["digits"] = py::int_(s.digits);
    d["market_depth"] = py::int_(s.marketDepth);
    d["base_currency"] = py::cast(s.baseCurrency);
    d["profit_currency"] = py::cast(s.profitCurrency);
    d["margin_currency"] = py::cast(s.marginCurrency);
    // Here the volume limits are ints, whereas tickToDict gives min_volume and the other volume
    // limits as floats.
    d["volume_min"] = py::int_(s.volumeMin);
    d["volume_max"] = py::int_(s.volumeMax);
    d["volume_step"] = py::int_(s.volumeStep);
    d["contract_size"] = py::float_(s.contractSize);
    d["path"] = py::cast(s.path);
    d["shown"] = py::bool_(s.shown);
    return d;
}

py::dict cachedTickToDict(const CachedTick& t)
{
    py::dict d;
    d["symbol"] = py::cast(t.symbol);
    d["bid"] = py::float_(t.bid);
    d["ask"] = py::float_(t.ask);
    d["volume"] = py::float_(t.volume);
    d["timestamp"] = py::int_(t.timestamp);
    d["server_time"] = py::int_(t.serverTime);
    d["digits"] = py::int_(t.digits);
    return d;
}

py::dict candleToDict(const CandleStick& c)
{
    py::dict d;
    // The candle's time field is given under "timestamp".
    d["timestamp"] = py::int_(c.time);
    d["open"] = py::float_(c.open);
    d["high"] = py::float_(c.high);
    d["low"] = py::float_(c.low);
    d["close"] = py::float_(c.close);
    return d;
}

// One dict per position, in the order the bridge returns them. No open positions gives an empty
// list.
py::list openPositionsToPy(const ScriptBridge& bridge)
{
    py::list list;
    for (const Position& position : bridge.openPositions())
        list.append(positionToDict(position));
    return list;
}

py::list historyPositionsToPy(const ScriptBridge& bridge)
{
    py::list list;
    for (const Position& position : bridge.historyPositions())
        list.append(positionToDict(position));
    return list;
}

py::list pendingOrdersToPy(const ScriptBridge& bridge)
{
    py::list list;
    for (const PendingOrder& order : bridge.pendingOrders())
        list.append(orderToDict(order));
    return list;
}

// The entry point for any value; nesting is counted from 0 here.
QJsonValue jsonValueFromPy(py::handle value)
{
    return valueFromPy(value, 0);
}

QJsonObject jsonObjectFromDict(py::handle dict)
{
    // Only a dict (or dict subclass) can be a request object: a top-level list or None is refused
    // with a runtime_error.
    if (!PyDict_Check(dict.ptr()))
        conversionError(dict, "a JSON object", "a dict is required");
    return objectFromDict(dict, 0);
}

} // namespace ScriptConversions
