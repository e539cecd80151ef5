// Values between the terminal and scripts: a script's values become request
// JSON only when JSON can carry them faithfully, and the terminal's JSON
// and records reach scripts as plain Python values with fixed keys.

#include "EmbeddedPython.h"
#include "ScriptConversions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace py = pybind11;

namespace {

// The compact JSON of the converted value, or the Python error's type name.
QString convertExpression(const QString& expression)
{
    // The lambda fills outcome, which is read here only after onScriptThread has returned; a row
    // whose expression raises something other than the two caught kinds leaves no outcome of its
    // own.
    QString outcome;
    EmbeddedPython::onScriptThread([&] {
        try {
            // Each call builds its own scope, so the prelude's names are fresh for every row and
            // nothing one expression binds reaches the next.
            py::dict scope;
            scope["__builtins__"] = py::module_::import("builtins");
            // The prelude supplies the rows that cannot be written as one expression: Colour.RED
            // is an IntEnum member with value 3, loop is a list that contains itself, and deep is
            // 5000 lists nested one inside the next.
            py::exec("import datetime, enum, collections\n"
                     "class Colour(enum.IntEnum):\n    RED = 3\n"
                     "loop = []\nloop.append(loop)\n"
                     "deep = []\nfor _ in range(5000): deep = [deep]\n",
                     scope);
            const py::object value = py::eval(expression.toStdString(), scope);
            // QJsonDocument holds only an array or an object, so the converted value, which may be
            // a bare scalar, is wrapped in a one-element array to be serialised.
            const QJsonArray wrapped{ScriptConversions::jsonValueFromPy(value)};
            outcome = QString::fromUtf8(QJsonDocument(wrapped).toJson(QJsonDocument::Compact));
            // Dropping the first and last characters strips that wrapper: "[null]" becomes "null"
            // and "[[1,2]]" becomes "[1,2]".
            outcome = outcome.mid(1, outcome.size() - 2);
        } catch (const py::error_already_set& error) {
            // A Python exception is reported by its type name, as in the memoryview row that
            // expects NotImplementedError.
            outcome = QString::fromStdString(py::str(error.type().attr("__name__")));
        } catch (const std::runtime_error&) {
            // The converter's refusals of values JSON cannot carry come back as a
            // std::runtime_error, which every such row expects as "RuntimeError".
            outcome = QStringLiteral("RuntimeError");
        }
    });
    return outcome;
}

// repr() of what a script receives for the value.
QString reprOf(const std::function<py::object()>& make)
{
    QString text;
    // make runs on the script thread because building the value creates Python objects; the repr
    // is taken there too and carried out as a QString.
    EmbeddedPython::onScriptThread([&] { text = py::repr(make()).cast<QString>(); });
    return text;
}

} // namespace

class TestScriptConversions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { python = std::make_unique<EmbeddedPython>(); }
    void cleanupTestCase() { python.reset(); }

    void pythonToJson_data();
    void pythonToJson();
    void payloadObjects_data();
    void payloadObjects();
    void jsonToPython_data();
    void jsonToPython();
    void recordLayouts();
    void indicatorLines();

private:
    // One interpreter serves every test function: it is made in initTestCase and dropped in
    // cleanupTestCase, so every helper call runs with one in place.
    std::unique_ptr<EmbeddedPython> python;
};

void TestScriptConversions::pythonToJson_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("json");
    QTest::newRow("None") << "None"
                          << "null";
    QTest::newRow("True is a bool, not 1") << "True"
                                           << "true";
    QTest::newRow("False") << "False"
                           << "false";
    QTest::newRow("int") << "-7"
                         << "-7";
    // Every integer up to 2^53 in magnitude has an exact double, so these two pass unchanged; 2^53
    // + 1 = 9007199254740993 has none, and neither do the rows after it.
    QTest::newRow("2^53 is exact") << "2**53"
                                   << "9007199254740992";
    QTest::newRow("-2^53 is exact") << "-2**53"
                                    << "-9007199254740992";
    QTest::newRow("2^53+1 would be rounded") << "2**53 + 1"
                                             << "RuntimeError";
    QTest::newRow("a 64-bit ticket would be rounded") << "5000000000000000001"
                                                      << "RuntimeError";
    QTest::newRow("2^64") << "2**64"
                          << "RuntimeError";
    QTest::newRow("float") << "1.085"
                           << "1.085";
    // NaN and the infinities have no JSON number form, so both are refused.
    QTest::newRow("NaN would go out as null") << "float('nan')"
                                              << "RuntimeError";
    QTest::newRow("infinity") << "float('-inf')"
                              << "RuntimeError";
    // The expression holds Python escapes that Python turns into characters; the expected text
    // holds the same characters written as C++ universal character names.
    QTest::newRow("text") << "'h\\u00e9llo \\u20ac'"
                          << "\"h\u00e9llo \u20ac\"";
    // A lone surrogate cannot be encoded as UTF-8 text, so the string is refused.
    QTest::newRow("lone surrogate") << "'\\ud800'"
                                    << "RuntimeError";
    QTest::newRow("tuple") << "(1, 2)"
                           << "[1,2]";
    // Iterating bytes in Python 3 yields ints, so b'ab' goes out as its byte values.
    QTest::newRow("bytes are a sequence") << "b'ab'"
                                          << "[97,98]";
    QTest::newRow("range") << "range(3)"
                           << "[0,1,2]";
    // A set is not turned into an array; its str() text is sent instead.
    QTest::newRow("set becomes its text") << "{7}"
                                          << "\"{7}\"";
    QTest::newRow("int enumeration") << "Colour.RED"
                                     << "3";
    // The datetime goes out as its str(), with a space between the date and the time.
    QTest::newRow("date and time become text") << "datetime.datetime(2024, 1, 2, 3, 4, 5)"
                                               << "\"2024-01-02 03:04:05\"";
    QTest::newRow("nested") << "{'a': {'b': [1, 'x', None]}}"
                            << "{\"a\":{\"b\":[1,\"x\",null]}}";
    // The keys were inserted as b then a but come out as a then b, because QJsonObject keeps its
    // keys sorted.
    QTest::newRow("ordered dict") << "collections.OrderedDict(b=1, a=2)"
                                  << "{\"a\":2,\"b\":1}";
    // A bytes key is decoded as UTF-8 text and becomes the JSON key.
    QTest::newRow("bytes key") << "{b'k\\xc3\\xa9': 1}"
                               << "{\"k\u00e9\":1}";
    // An int key is refused, not turned into text.
    QTest::newRow("int key") << "{1: 2}"
                             << "RuntimeError";
    // One refused value at any depth fails the whole conversion.
    QTest::newRow("bad int deep inside") << "{'a': [{'b': 2**64}]}"
                                         << "RuntimeError";
    QTest::newRow("a list holding itself") << "loop"
                                           << "RuntimeError";
    QTest::newRow("nesting deeper than any request") << "deep"
                                                     << "RuntimeError";
    // A two-dimensional memoryview cannot be iterated item by item; Python's own
    // NotImplementedError comes through with its name instead of becoming a RuntimeError.
    QTest::newRow("an item that cannot be read") << "memoryview(b'ab').cast('B', shape=[1, 2])"
                                                 << "NotImplementedError";
}

void TestScriptConversions::pythonToJson()
{
    QFETCH(QString, expression);
    QFETCH(QString, json);
    QCOMPARE(convertExpression(expression), json);
}

void TestScriptConversions::payloadObjects_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("json");
    QTest::newRow("members in key order") << "{'z': 1, 'a': 2.5}"
                                          << "{\"a\":2.5,\"z\":1}";
    // 'k' and b'k' both become the key "k"; the later pair wins, so the value is 2.
    QTest::newRow("later equal key wins") << "{'k': 1, b'k': 2}"
                                          << "{\"k\":2}";
    // jsonObjectFromDict takes only a dict; a list is refused.
    QTest::newRow("not a dict") << "[1]"
                                << "RuntimeError";
}

void TestScriptConversions::payloadObjects()
{
    QFETCH(QString, expression);
    QFETCH(QString, json);
    QString outcome;
    EmbeddedPython::onScriptThread([&] {
        try {
            // No scope is passed, so only self-contained literals work here, which every row of
            // this function is; only std::runtime_error is caught.
            const py::object value = py::eval(expression.toStdString());
            outcome = QString::fromUtf8(
                QJsonDocument(ScriptConversions::jsonObjectFromDict(value)).toJson(QJsonDocument::Compact));
        } catch (const std::runtime_error&) {
            outcome = QStringLiteral("RuntimeError");
        }
    });
    QCOMPARE(outcome, json);
}

void TestScriptConversions::jsonToPython_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("repr");
    // Every JSON number reaches Python as a float, so whole numbers show with .0.
    QTest::newRow("numbers are floats") << "{\"status\":10009,\"ticket\":5}"
                                        << "{'status': 10009.0, 'ticket': 5.0}";
    QTest::newRow("arrays of arrays") << "{\"a\":[[1,2],[3]]}"
                                      << "{'a': [[1.0, 2.0], [3.0]]}";
    QTest::newRow("empty object") << "{\"e\":{}}"
                                  << "{'e': {}}";
    QTest::newRow("null, bool, text") << "{\"a\":[null,true,\"\u00e9\"]}"
                                      << "{'a': [None, True, '\u00e9']}";
    // Python's repr writes 1e300 as 1e+300.
    QTest::newRow("huge number") << "{\"n\":1e300}"
                                 << "{'n': 1e+300}";
}

void TestScriptConversions::jsonToPython()
{
    QFETCH(QString, json);
    QFETCH(QString, repr);
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    QCOMPARE(reprOf([&] { return ScriptConversions::pyFromJsonObject(object); }), repr);
    // 10009.0 compares equal to the int a script writes.
    bool equal = false;
    EmbeddedPython::onScriptThread([&] {
        const py::dict status = ScriptConversions::pyFromJsonObject(QJsonObject{{"status", 10009}});
        // The float comes from the conversion and the int is the kind of literal a script would
        // write, so a plain == test in a script still matches.
        equal = py::object(status["status"]).equal(py::int_(10009));
    });
    QVERIFY(equal);
}

void TestScriptConversions::recordLayouts()
{
    Position position;
    position.login = 5001;
    // This ticket is beyond 32 bits, and the repr shows it intact as an int.
    position.ticket = 5000000001;
    position.symbol = "EURUSD";
    position.type = "sell";
    position.volume = 0.1;
    position.openTime = 1700000000;
    position.digits = 5;
    const QString positionRepr = reprOf([&] { return ScriptConversions::positionToDict(position); });
    // Only the start and the end of the dict are checked; the middle keys are skipped, but the
    // order of the keys at each end is fixed by the dict's insertion order.
    QVERIFY2(positionRepr.startsWith("{'login': 5001, 'ticket': 5000000001, 'symbol': 'EURUSD', 'type': 'sell', "
                                     "'volume': 0.1, 'price': 0.0, 'current_price': 0.0, 'close_price': 0.0,"),
             qPrintable(positionRepr));
    QVERIFY2(positionRepr.endsWith("'open_time': 1700000000, 'close_time': 0, 'profit_rate': 0.0, 'swap': 0.0, "
                                   "'commission': 0.0, 'fee': 0.0, 'digits': 5, 'reason': ''}"),
             qPrintable(positionRepr));

    PendingOrder order;
    order.order = 678;
    order.type = 6;
    order.triggerPrice = 1.09;
    const QString orderRepr = reprOf([&] { return ScriptConversions::orderToDict(order); });
    // The order's dict is compared whole, so every key, its value and its place are fixed; the
    // unset fields show as 0, 0.0 and ''.
    QCOMPARE(orderRepr, QString("{'login': 0, 'order': 678, 'dealer': 0, 'symbol': '', 'type': 6, 'volume': 0.0, "
                                "'price': 0.0, 'trigger_price': 1.09, 'sl': 0.0, 'tp': 0.0, 'time': 0, 'state': 0, "
                                "'reason': '', 'digits': 0}"));

    SymbolInfo info;
    info.name = "EURUSD";
    info.volumeStep = 100; // 0.01 lot
    // Only name and volumeStep are set; volume_min, volume_max and contract_size in the expected
    // tail are what the conversion gives when those fields are not set here.
    const QString infoRepr = reprOf([&] { return ScriptConversions::symbolInfoToDict(info); });
    QVERIFY2(infoRepr.contains("'volume_min': 100, 'volume_max': 100000, 'volume_step': 100, "
                               "'contract_size': 100000.0, 'path': '', 'shown': True}"),
             qPrintable(infoRepr));

    TickData tick;
    tick.symbol = "EURUSD";
    tick.timestamp = 1700000000;
    // A millisecond time is past 32 bits and must come through as an exact int.
    tick.timeMsc = 1700000000123;
    tick.stepVolume = 0.01;
    const QString tickRepr = reprOf([&] { return ScriptConversions::tickToDict(tick); });
    QVERIFY2(tickRepr.startsWith("{'symbol': 'EURUSD', 'datetime': 1700000000, 'server_time': 0, 'bid': 0.0,"),
             qPrintable(tickRepr));
    QVERIFY2(tickRepr.contains("'datetime_msc': 1700000000123, 'digits': 0, 'min_volume': 0.0, 'max_volume': 0.0, "
                               "'step_volume': 0.01,"),
             qPrintable(tickRepr));
}

void TestScriptConversions::indicatorLines()
{
    IndicatorLines lines;
    lines.insert("tl", {{0, 1}, {1.2, 1.3}});
    lines.insert("bl", {{0, 1}, {1.0, 1.1}});
    lines.insert("ml", {{0, 1}, {1.1, 1.2}});
    // Whatever order the lines were inserted in, the repr lists bl, ml, tl; each series becomes a
    // dict of two lists of floats, timestamp and value.
    QCOMPARE(reprOf([&] { return ScriptConversions::pyFromIndicatorSeries(lines); }),
             QString("{'bl': {'timestamp': [0.0, 1.0], 'value': [1.0, 1.1]}, "
                     "'ml': {'timestamp': [0.0, 1.0], 'value': [1.1, 1.2]}, "
                     "'tl': {'timestamp': [0.0, 1.0], 'value': [1.2, 1.3]}}"));
    // An empty set of lines gives an empty dict, not None.
    QCOMPARE(reprOf([] { return ScriptConversions::pyFromIndicatorSeries({}); }), QString("{}"));
}

QTEST_GUILESS_MAIN(TestScriptConversions)
#include "tst_scriptconversions.moc"
