/*
 * Checks the symbol specification dialog against a SymbolDataStorage filled from JSON symbol
 * records built here. The records go through the storage's list-reply handler, then a dialog is
 * built for one symbol name. The tests read its fixed window geometry, bold header, five group
 * boxes and value labels found by object name, and compare them with the record's fields or with
 * blanks. Each test builds its own store and dialog, so no state carries across tests.
 */
#include "SymbolDataStorage.h"
#include "SymbolSpecificationDialog.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

namespace {

// Object names of the seven value labels in the first section, in row order, matching the seven
// captions checked in sectionsAndCaptions.
const QStringList SpecNames{"spec_0", "spec_1", "spec_2", "spec_3", "spec_4", "spec_5", "spec_6"};

// Baseline record that the data-driven tests overlay. With these volumes the dialog shows 0.01,
// 10.00 and 0.01.
QJsonObject symbolJson(const QString& name)
{
    return QJsonObject{{"symbol", name}, {"desc", "Euro vs US Dollar"}, {"digits", 5},     {"c_size", 100000},
                       {"min_vol", 100}, {"max_vol", 100000},           {"step_vol", 100}, {"path", "Forex\\" + name}};
}

// Wraps the records in the reply object the storage's handler takes, so each test fills the store
// the same way.
void loadStore(SymbolDataStorage& store, const QJsonArray& symbols)
{
    store.onSymbolListReceived(QJsonObject{{"res_code", 8}, {"array", symbols}});
}

// Expands a %1 pattern over 0..count-1, e.g. ("quotes_%1", 3) gives quotes_0, quotes_1, quotes_2.
QStringList numbered(const QString& pattern, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << pattern.arg(i);
    return names;
}

// Every value label of the sheet, by section.
QStringList allValueNames()
{
    // 7 spec + 4 swap + 7 swap rate + 7 quotes + 7 trade labels, 32 names in all, which
    // noValuesWithoutARecord asserts.
    return SpecNames + numbered("swap_%1", 4) + numbered("swap_rate_%1", 7) + numbered("quotes_%1", 7)
           + numbered("trade_%1", 7);
}

QString valueText(SymbolSpecificationDialog& dialog, const QString& name)
{
    auto* label = dialog.findChild<QLabel*>(name);
    // A missing label yields a text naming it rather than a null dereference, so a comparison
    // fails and shows which name was absent.
    return label ? label->text() : QStringLiteral("<no label %1>").arg(name);
}

QStringList valueTexts(SymbolSpecificationDialog& dialog, const QStringList& names)
{
    QStringList texts;
    for (const QString& name : names)
        texts << valueText(dialog, name);
    return texts;
}

QLabel* header(SymbolSpecificationDialog& dialog)
{
    return dialog.findChild<QLabel*>("titleLabel");
}

} // namespace

class TestSymbolSpecificationDialog : public QObject
{
    Q_OBJECT

private slots:
    void windowTitleAndHeader_data();
    void windowTitleAndHeader();
    void sectionsAndCaptions();
    void specificationValues_data();
    void specificationValues();
    void fixedRowsForAKnownSymbol();
    void noValuesWithoutARecord_data();
    void noValuesWithoutARecord();
    void filledOnceWhenBuilt();
    void serverTextsShowAsText();
};

void TestSymbolSpecificationDialog::windowTitleAndHeader_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("known");
    // The window title and header take the requested symbol whether or not the store has a record
    // for it.
    QTest::newRow("known") << "EURUSD" << true;
    QTest::newRow("unknown") << "XAUUSD" << false;
}

void TestSymbolSpecificationDialog::windowTitleAndHeader()
{
    QFETCH(QString, symbol);
    QFETCH(bool, known);
    SymbolDataStorage store;
    loadStore(store, {symbolJson("EURUSD")});
    // Guards the premise: the lookup returns an empty name only for a symbol the store lacks.
    QCOMPARE(store.symbolInfo(symbol).name.isEmpty(), !known);

    SymbolSpecificationDialog dialog(symbol, &store);
    QCOMPARE(dialog.windowTitle(), "Instrument Specifications - " + symbol);
    QCOMPARE(dialog.size(), QSize(600, 700));
    QCOMPARE(dialog.minimumSize(), QSize(600, 700));
    QCOMPARE(dialog.maximumSize(), QSize(600, 700));
    QVERIFY(header(dialog));
    QCOMPARE(header(dialog)->text(), "Symbol: " + symbol);
    QVERIFY(header(dialog)->font().bold());
    // 75 is the bold weight on Qt 5's 0–99 font weight scale.
    QCOMPARE(header(dialog)->font().weight(), 75);
    QCOMPARE(header(dialog)->font().pointSize(), 14);
    QCOMPARE(header(dialog)->alignment(), Qt::AlignCenter);
}

void TestSymbolSpecificationDialog::sectionsAndCaptions()
{
    SymbolDataStorage store;
    // The store is empty: the layout and captions are built even with no record to fill them.
    SymbolSpecificationDialog dialog("EURUSD", &store);
    auto* scroll = dialog.findChild<QScrollArea*>();
    QVERIFY(scroll);
    QVERIFY(scroll->widgetResizable());

    // The order of the titles list follows findChildren, so the comparison also pins the order in
    // which the boxes were created.
    const QList<QGroupBox*> boxes = scroll->widget()->findChildren<QGroupBox*>();
    QStringList titles;
    for (QGroupBox* box : boxes)
        titles << box->title();
    QCOMPARE(titles, (QStringList{"Instrument Specifications", "Swap Details", "Swap Rates", "Quotes Session",
                                  "Trade Session"}));
    // Stacked top to bottom in that order.
    dialog.show();
    // Box geometry is only meaningful once the dialog is shown and laid out, so the y order is
    // checked after exposure.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (int i = 1; i < boxes.size(); ++i)
        QVERIFY(boxes.at(i)->y() > boxes.at(i - 1)->y());

    const QStringList days{"Sunday:", "Monday:", "Tuesday:", "Wednesday:", "Thursday:", "Friday:", "Saturday:"};
    const QList<QStringList> captions{
        {"Symbol:", "Description:", "Digits:", "Contract Size:", "Min Volume:", "Max Volume:", "Step Volume:"},
        {"Type:", "Days:", "Long:", "Short:"},
        days,
        days,
        days};
    const QStringList patterns{"spec_%1", "swap_%1", "swap_rate_%1", "quotes_%1", "trade_%1"};
    for (int b = 0; b < boxes.size(); ++b) {
        for (int row = 0; row < captions.at(b).size(); ++row) {
            // Each row: a bold caption beside its value label.
            auto* value = boxes.at(b)->findChild<QLabel*>(patterns.at(b).arg(row));
            QVERIFY2(value, qPrintable(patterns.at(b).arg(row)));
            QLabel* caption = nullptr;
            // A caption is matched by its text and a vertical centre equal to its value label's,
            // which is how "same row" is tested.
            for (QLabel* label : boxes.at(b)->findChildren<QLabel*>()) {
                if (label->text() == captions.at(b).at(row)
                    && label->geometry().center().y() == value->geometry().center().y())
                    caption = label;
            }
            QVERIFY2(caption, qPrintable(captions.at(b).at(row)));
            QCOMPARE(caption->styleSheet(), QString("font-weight: bold;"));
            QVERIFY(caption->x() < value->x());
        }
    }
    // Every value label has one caption, so the scroll content holds exactly 2 × 32 = 64 labels.
    // The header lies outside it.
    QCOMPARE(scroll->widget()->findChildren<QLabel*>().size(), 2 * allValueNames().size());
}

void TestSymbolSpecificationDialog::specificationValues_data()
{
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QStringList>("expected");

    // Expected order is digits, contract size, min, max and step volume. The volumes appear scaled
    // down by 10000 to two decimals: 100 → 0.01, 100000 → 10.00.
    QTest::newRow("default limits") << QJsonObject() << QStringList{"5", "100000", "0.01", "10.00", "0.01"};
    QTest::newRow("tiny min volume") << QJsonObject{{"min_vol", 1}}
                                     << QStringList{"5", "100000", "0.00", "10.00", "0.01"};
    QTest::newRow("large volumes") << QJsonObject{{"min_vol", 10000}, {"max_vol", 5000000}, {"step_vol", 2500}}
                                   << QStringList{"5", "100000", "1.00", "500.00", "0.25"};
    QTest::newRow("contract 1e6") << QJsonObject{{"c_size", 1000000}}
                                  << QStringList{"5", "1e+06", "0.01", "10.00", "0.01"};
    QTest::newRow("contract 0.5") << QJsonObject{{"c_size", 0.5}} << QStringList{"5", "0.5", "0.01", "10.00", "0.01"};
    QTest::newRow("contract 6 significant")
        << QJsonObject{{"c_size", 1234567.0}} << QStringList{"5", "1.23457e+06", "0.01", "10.00", "0.01"};
    QTest::newRow("digits 0") << QJsonObject{{"digits", 0}} << QStringList{"0", "100000", "0.01", "10.00", "0.01"};
    QTest::newRow("digits 10") << QJsonObject{{"digits", 10}} << QStringList{"10", "100000", "0.01", "10.00", "0.01"};
    QTest::newRow("absurd digits") << QJsonObject{{"digits", 2147483647}}
                                   << QStringList{"10", "100000", "0.01", "10.00", "0.01"};
    QTest::newRow("digits 11") << QJsonObject{{"digits", 11}} << QStringList{"10", "100000", "0.01", "10.00", "0.01"};
    QTest::newRow("negative digits") << QJsonObject{{"digits", -7}}
                                     << QStringList{"0", "100000", "0.01", "10.00", "0.01"};
}

void TestSymbolSpecificationDialog::specificationValues()
{
    QFETCH(QJsonObject, changes);
    QFETCH(QStringList, expected);
    QJsonObject json = symbolJson("EURUSD");
    for (auto it = changes.begin(); it != changes.end(); ++it)
        json.insert(it.key(), it.value());
    SymbolDataStorage store;
    // AUDUSD comes first, so the dialog must pick the record by name rather than take the first
    // one.
    loadStore(store, {symbolJson("AUDUSD"), json});

    QElapsedTimer clock;
    clock.start();
    SymbolSpecificationDialog dialog("EURUSD", &store);
    QVERIFY(clock.elapsed() < 60000); // only formatting billions of digits fails
    QCOMPARE(valueTexts(dialog, SpecNames), QStringList({"EURUSD", "Euro vs US Dollar"}) + expected);
}

// The symbol and its description are the server's texts: markup in them is
// shown as the characters it is, never drawn.
void TestSymbolSpecificationDialog::serverTextsShowAsText()
{
    const QString symbol = QStringLiteral("<b>EU</b>");
    const QString description = QStringLiteral("<h1 style='font-size:40pt; color:red'>Euro</h1>");
    QJsonObject json = symbolJson(symbol);
    json.insert("desc", description);
    SymbolDataStorage store;
    loadStore(store, {json});
    SymbolSpecificationDialog dialog(symbol, &store);
    QCOMPARE(header(dialog)->text(), "Symbol: " + symbol);
    QCOMPARE(valueText(dialog, "spec_0"), symbol);
    QCOMPARE(valueText(dialog, "spec_1"), description);
    for (QLabel* label : {header(dialog), dialog.findChild<QLabel*>("spec_0"), dialog.findChild<QLabel*>("spec_1")}) {
        // Plain-text format shows tags literally, so the label's text equals the server string.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // One line of the label's own font: no 40 pt heading.
        QVERIFY2(label->sizeHint().height() < 2 * label->fontMetrics().height(), qPrintable(label->objectName()));
    }
}

void TestSymbolSpecificationDialog::fixedRowsForAKnownSymbol()
{
    SymbolDataStorage store;
    loadStore(store, {symbolJson("EURUSD")});
    SymbolSpecificationDialog dialog("EURUSD", &store);
    // These rows come out the same for this record: swap type 0, 360 days, zero long and short
    // rates, 3 on Wednesday, and all-day sessions every weekday.
    QCOMPARE(valueTexts(dialog, numbered("swap_%1", 4)), (QStringList{"0", "360", "0", "0"}));
    QCOMPARE(valueTexts(dialog, numbered("swap_rate_%1", 7)), (QStringList{"0", "1", "1", "3", "1", "1", "0"}));
    const QStringList allDay{"00:00 - 23:59", "00:00 - 23:59", "00:00 - 23:59", "00:00 - 23:59",
                             "00:00 - 23:59", "00:00 - 23:59", "00:00 - 23:59"};
    QCOMPARE(valueTexts(dialog, numbered("quotes_%1", 7)), allDay);
    QCOMPARE(valueTexts(dialog, numbered("trade_%1", 7)), allDay);
}

void TestSymbolSpecificationDialog::noValuesWithoutARecord_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("withStore");
    QTest::newRow("unknown symbol") << "XAUUSD" << true;
    // The lookup is case-sensitive, so "eurusd" finds no record though EURUSD is stored.
    QTest::newRow("case differs") << "eurusd" << true;
    QTest::newRow("no store") << "EURUSD" << false;
    QTest::newRow("empty symbol") << "" << true;
}

void TestSymbolSpecificationDialog::noValuesWithoutARecord()
{
    QFETCH(QString, symbol);
    QFETCH(bool, withStore);
    SymbolDataStorage store;
    loadStore(store, {symbolJson("EURUSD")});
    // A null store must be accepted and treated like a missing record.
    SymbolSpecificationDialog dialog(symbol, withStore ? &store : nullptr);

    QCOMPARE(dialog.windowTitle(), "Instrument Specifications - " + symbol);
    QCOMPARE(header(dialog)->text(), "Symbol: " + symbol);
    const QStringList names = allValueNames();
    QCOMPARE(names.size(), 32);
    // QVector<QString>(32) gives 32 empty strings, so every value label stays blank.
    QCOMPARE(valueTexts(dialog, names), QStringList(QVector<QString>(32).toList()));
    // The five sections are built even when no value is filled in.
    QCOMPARE(dialog.findChildren<QGroupBox*>().size(), 5);
}

void TestSymbolSpecificationDialog::filledOnceWhenBuilt()
{
    SymbolDataStorage store;
    loadStore(store, {symbolJson("EURUSD")});
    SymbolSpecificationDialog dialog("EURUSD", &store);
    QJsonObject changed = symbolJson("EURUSD");
    changed.insert("digits", 3);
    changed.insert("desc", "Changed");
    // Reloading the store after construction changes the stored record but must not touch the open
    // dialog.
    loadStore(store, {changed});
    QCOMPARE(store.symbolInfo("EURUSD").digits, 3);
    // The dialog still shows the description and digits it read when it was built.
    QCOMPARE(valueText(dialog, "spec_1"), QString("Euro vs US Dollar"));
    QCOMPARE(valueText(dialog, "spec_2"), QString("5"));
}

QTEST_MAIN(TestSymbolSpecificationDialog)
#include "tst_symbolspecificationdialog.moc"
