#include "ClientLanguage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

// Every text of the main window's form must have a finished translation in
// both catalogues: a new form text without one fails here, not in front of
// a Turkish or Arabic user.

namespace {

QString sourcePath(const QString& relative)
{
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../") + relative;
}

// The translatable texts of a Designer form (those not marked notr="true").
QStringList formTexts(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("string"))
            continue;
        const bool untranslated = xml.attributes().value(QLatin1String("notr")) == QLatin1String("true");
        const QString text = xml.readElementText();
        if (!untranslated && !text.isEmpty() && !texts.contains(text))
            texts << text;
    }
    return texts;
}

// Source text -> translation of the finished messages of one context.
QHash<QString, QString> finishedMessages(const QString& path, const QString& context)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QString> messages;
    QXmlStreamReader xml(&file);
    QString currentContext, source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            currentContext = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && currentContext == context) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString translation = xml.readElementText();
            if (type.isEmpty() && !translation.isEmpty())
                messages.insert(source, translation);
        }
    }
    return xml.hasError() ? QHash<QString, QString>() : messages;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void formReadsItsTexts();
    void everyFormTextIsTranslated_data();
    void everyFormTextIsTranslated();
    void compiledCatalogueTranslatesTheForm_data();
    void compiledCatalogueTranslatesTheForm();
};

void TestTranslations::formReadsItsTexts()
{
    const QStringList texts = formTexts(sourcePath(QStringLiteral("mainwindow/Client_Terminal.ui")));
    QVERIFY(texts.contains(QStringLiteral("&File")));
    QVERIFY(texts.contains(QStringLiteral("Net Trade")));
    QVERIFY(texts.size() > 40);
}

void TestTranslations::everyFormTextIsTranslated_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("Turkish") << QStringLiteral("resources/translations/translations-turkish.ts");
    QTest::newRow("Arabic") << QStringLiteral("resources/translations/translations-arabic.ts");
}

void TestTranslations::everyFormTextIsTranslated()
{
    QFETCH(QString, catalogue);
    const QHash<QString, QString> messages =
        finishedMessages(sourcePath(catalogue), QStringLiteral("Client_Terminal"));
    QVERIFY2(!messages.isEmpty(), qPrintable(catalogue));
    QStringList missing;
    for (const QString& text : formTexts(sourcePath(QStringLiteral("mainwindow/Client_Terminal.ui")))) {
        if (!messages.contains(text))
            missing << text;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("untranslated: ") + missing.join(QStringLiteral(" | "))));
}

void TestTranslations::compiledCatalogueTranslatesTheForm_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("file_title");
    QTest::addColumn<QString>("languages");
    QTest::newRow("Turkish") << ClientLanguage::turkishFile() << QStringLiteral("&Dosya") << QString();
    QTest::newRow("Arabic") << ClientLanguage::arabicFile() << QStringLiteral("&ملف") << QStringLiteral("اللغات");
}

void TestTranslations::compiledCatalogueTranslatesTheForm()
{
    QFETCH(QString, file);
    QFETCH(QString, file_title);
    QFETCH(QString, languages);
    QTranslator translator;
    QVERIFY(translator.load(file));
    QCOMPARE(translator.translate("Client_Terminal", "&File"), file_title);
    QCOMPARE(translator.translate("ClientLanguage", "Languages"), languages);
    // Texts that read the same in every language are carried all the same.
    QCOMPARE(translator.translate("Client_Terminal", "F9"), QStringLiteral("F9"));
    // No layout-direction entry: Arabic keeps the left-to-right layout.
    QVERIFY(translator.translate("QGuiApplication", "QT_LAYOUT_DIRECTION").isEmpty());
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
