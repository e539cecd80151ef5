/*
 * Checks that every text the program marks for translation has a finished translation in the
 * Turkish and Arabic catalogues. initTestCase runs lupdate over the program's source folders and
 * stores the extracted messages in sourceMessages, which every later test compares against, so it
 * must pass first. Catalogues are parsed into Message records and matched on a
 * context|source|comment key. Designer forms are parsed on their own to confirm the extraction
 * holds their texts. Other tests check that placeholders and mnemonics survive translation, and
 * load the compiled catalogues through QTranslator to see what the program actually gets.
 */
#include "ClientLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

// Every text that goes through the translation system, in code or in a
// Designer form, must have a finished translation in both catalogues. The
// list of texts is not kept by hand: lupdate extracts it afresh from the
// source folders on every run, so a new untranslated text fails here, not in
// front of a Turkish or Arabic user.

namespace {

// Folders that hold no part of the program the user sees.
const QStringList NotProgramFolders{QStringLiteral("tests"), QStringLiteral("bench")};

// Absolute: the test runs in a folder of its own.
QString sourceRoot()
{
    // Given at build time as a compile definition, so the path is fixed when the test is built,
    // not looked up at run time.
    return QStringLiteral(VELMARIX_SOURCE_DIR);
}

QString sourcePath(const QString& relative)
{
    // Joins with '/', the separator QDir::filePath and QDirIterator also use, so paths built here
    // compare equal as strings with those in formFiles() and programFolders().
    return sourceRoot() + QLatin1Char('/') + relative;
}

// The program's source folders: every top-level folder with its own
// CMakeLists.txt, so that a folder added later is scanned without notice.
QStringList programFolders()
{
    QStringList folders;
    const QDir root(sourceRoot());
    // Sorting by name keeps the folder list, and so lupdate's argument order, the same from run to
    // run.
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // A top-level folder without CMakeLists.txt, or one named in NotProgramFolders, is not
        // scanned even if it holds sources.
        if (!NotProgramFolders.contains(name)
            && QFileInfo::exists(root.filePath(name + QStringLiteral("/CMakeLists.txt"))))
            folders << root.filePath(name);
    }
    return folders;
}

QString lupdatePath()
{
    // Also a compile definition; initTestCase reports this path with the process error when it
    // cannot be started.
    return QStringLiteral(VELMARIX_LUPDATE);
}

// One <message> of a catalogue, with the context it sits in. Every test compares these records by
// key(), so context, source and comment must match exactly.
struct Message
{
    QString context;
    QString source;
    QString comment; // disambiguation; part of the message's identity
    // Set from numerus="yes": the translation is then a list of <numerusform> entries, and
    // QTranslator is asked with a count.
    bool numerus = false;
    QStringList translations; // one, or one per plural form
    bool finished = false;    // translated, and not marked unfinished or obsolete

    // Joins the three parts with '|'. For example, context Journal, source "Connected to %1" and
    // no comment give "Journal|Connected to %1|". The tests build lookups for texts without a
    // comment the same way, with a trailing '|'.
    QString key() const { return context + QLatin1Char('|') + source + QLatin1Char('|') + comment; }
    // Used only in failure messages, where context and source are enough to find the text.
    QString describe() const { return context + QStringLiteral(": \"") + source + QLatin1Char('"'); }
};

// Reads a <translation> element. The reader must be on its start element, and it is left past the
// end element.
void readTranslation(QXmlStreamReader& xml, Message& message)
{
    const QString type = xml.attributes().value(QLatin1String("type")).toString();
    // Any type attribute, such as unfinished or obsolete, makes the message unfinished. Only a
    // translation with no type counts as done.
    message.finished = type.isEmpty();
    if (!message.numerus) {
        message.translations << xml.readElementText();
        return;
    }
    // Each <numerusform> becomes one entry, in order. Any other child is skipped so that the
    // reader stays in step.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("numerusform"))
            message.translations << xml.readElementText();
        else
            xml.skipCurrentElement();
    }
}

// Called with the reader on a <message> start element. It reads the children up to the matching
// end element, so the caller's loop resumes after this message.
Message readMessage(QXmlStreamReader& xml, const QString& context)
{
    Message message;
    message.context = context;
    message.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("source"))
            message.source = xml.readElementText();
        else if (xml.name() == QLatin1String("comment"))
            message.comment = xml.readElementText();
        else if (xml.name() == QLatin1String("translation"))
            readTranslation(xml, message);
        else
            xml.skipCurrentElement();
    }
    // A translation with no type still fails if it is missing or has an empty text. For plurals, a
    // single empty form makes the whole message unfinished.
    message.finished = message.finished && !message.translations.isEmpty();
    for (const QString& translation : message.translations)
        message.finished = message.finished && !translation.isEmpty();
    return message;
}

// The messages of a catalogue in Qt's XML format; `error` set when it does
// not read as one.
QList<Message> readCatalogue(const QString& path, QString* error)
{
    // An empty list with `error` set; callers check `error` and not the list.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return {};
    }
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // In the catalogue format a context's <name> comes before its messages, so each message
        // takes the last name read.
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            messages << readMessage(xml, context);
    }
    // Messages read before the XML error are still returned; callers fail on `error` instead of
    // using them.
    if (xml.hasError())
        *error = path + QStringLiteral(": ") + xml.errorString();
    return messages;
}

// Lookups by key. When two messages share a key, the later one replaces the earlier, as
// QHash::insert does.
QHash<QString, Message> byKey(const QList<Message>& messages)
{
    QHash<QString, Message> keyed;
    for (const Message& message : messages)
        keyed.insert(message.key(), message);
    return keyed;
}

// A Designer form's context (its top-level class) and its translatable texts.
QPair<QString, QStringList> formTexts(const QString& path)
{
    // An unreadable form gives an empty context and no texts, which formReadsItsTexts reports as a
    // context mismatch.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString context;
    QStringList texts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Only the first <class> counts, because a form's top-level class comes first and later
        // <class> elements belong to nested declarations. A form whose first <class> is empty
        // would take the next one.
        if (xml.name() == QLatin1String("class") && context.isEmpty()) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("string")) {
            const bool untranslated = xml.attributes().value(QLatin1String("notr")) == QLatin1String("true");
            const QString text = xml.readElementText();
            // Empty and repeated strings are dropped, since lupdate keeps one message per context
            // and text.
            if (!untranslated && !text.isEmpty() && !texts.contains(text))
                texts << text;
        }
    }
    return {context, texts};
}

// Every .ui file at any depth under the scanned folders, in the order QDirIterator yields them.
QStringList formFiles()
{
    QStringList files;
    for (const QString& folder : programFolders()) {
        QDirIterator it(folder, {QStringLiteral("*.ui")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

// The placeholders, file-name patterns and mnemonics that code and Qt read
// out of a text: a translation must carry the same ones.
QStringList markers(const QString& text)
{
    // Matches %n, %1 to %99 with an optional L (as in %L1), file-dialog patterns such as
    // "(*.html)", and a single & before a letter or digit, taken as the mnemonic marker "&". Built
    // once, as a static.
    static const QRegularExpression marker(QStringLiteral("%(?:n|L?\\d{1,2})|\\(\\*\\.[^)]*\\)|&(?=[^&\\s])"));
    QStringList found;
    // Escaped "&&" is removed first, so "Save && Close" has no mnemonic while "&File" has one. A
    // copy is taken because replace works in place and text is const.
    auto it = marker.globalMatch(QString(text).replace(QLatin1String("&&"), QString()));
    while (it.hasNext())
        found << it.next().captured();
    // Sorting compares the markers as a multiset. A translation may reorder "%1 of %2" into "%2
    // ... %1", but it may not drop or repeat one.
    found.sort();
    return found;
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase first. Each *_data slot
// supplies the rows for the slot of the same name.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formReadsItsTexts();
    void extractionScansCodeAndForms_data();
    void extractionScansCodeAndForms();
    void extractionHoldsEveryFormText();
    void everySourceTextIsTranslated_data();
    void everySourceTextIsTranslated();
    void translationsKeepMarkers_data();
    void translationsKeepMarkers();
    void compiledCatalogueCarriesEverySourceText_data();
    void compiledCatalogueCarriesEverySourceText();
    void compiledCatalogueTranslatesTheForm_data();
    void compiledCatalogueTranslatesTheForm();

private:
    // Holds sources.ts, the extracted catalogue. The folder is deleted when the test object is
    // destroyed.
    QTemporaryDir workDir;
    QList<Message> sourceMessages; // what the program asks to have translated
};

void TestTranslations::initTestCase()
{
    QVERIFY(workDir.isValid());
    // Fails early, showing the root in use, if the source root is wrong and the main window folder
    // is not among the scanned folders.
    QVERIFY2(programFolders().contains(sourcePath(QStringLiteral("mainwindow"))), qPrintable(sourceRoot()));
    const QString extracted = workDir.filePath(QStringLiteral("sources.ts"));
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    // "-locations none" leaves out file and line references, which the tests do not need. The
    // extracted file is written fresh in workDir and never into the real catalogues.
    lupdate.start(lupdatePath(),
                  QStringList{QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none")}
                      + programFolders() + QStringList{QStringLiteral("-ts"), extracted});
    QVERIFY2(lupdate.waitForStarted(), qPrintable(lupdatePath() + QStringLiteral(": ") + lupdate.errorString()));
    // Waits up to two minutes for lupdate to scan every folder.
    QVERIFY(lupdate.waitForFinished(120000));
    // With the channels merged, readAll holds both normal output and errors for the failure
    // message.
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, lupdate.readAll().constData());
    QString error;
    sourceMessages = readCatalogue(extracted, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // An empty extraction would make every later comparison pass without checking anything.
    QVERIFY(!sourceMessages.isEmpty());
}

void TestTranslations::formReadsItsTexts()
{
    const auto [context, texts] = formTexts(sourcePath(QStringLiteral("mainwindow/Client_Terminal.ui")));
    QCOMPARE(context, QStringLiteral("Client_Terminal"));
    QVERIFY(texts.contains(QStringLiteral("&File")));
    QVERIFY(texts.contains(QStringLiteral("Net Trade")));
    // A lower bound on the main window's texts, so a parser that reads only a few strings does not
    // pass.
    QVERIFY(texts.size() > 40);
    // Texts marked as not for translation are left out.
    const QStringList demo = formTexts(sourcePath(QStringLiteral("dialogs/OpenDemoDlg.ui"))).second;
    QVERIFY(demo.contains(QStringLiteral("Register")));
    QVERIFY(!demo.contains(QStringLiteral("Dialog")));
}

// The extraction sees each way the program marks a text for translation.
void TestTranslations::extractionScansCodeAndForms_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::newRow("main window form") << "Client_Terminal"
                                      << "&File";
    QTest::newRow("dialog form") << "ChangePasswordDlg"
                                 << "Read-Only Password";
    QTest::newRow("tr() in a menu built on demand") << "Client_Terminal"
                                                    << "Close By Hedge";
    QTest::newRow("tr() in a file dialog") << "Client_Terminal"
                                           << "HTML Files(*.html)";
    QTest::newRow("translate() outside a class") << "OpenDemoDlg"
                                                 << "Demo Account";
    QTest::newRow("text kept for later") << "OpenDemoDlg"
                                         << "Can not create demo account!";
    QTest::newRow("core library") << "TradeResponse"
                                  << "Not enough money to execute this trade.";
    QTest::newRow("journal line kept for later") << "Journal"
                                                 << "Connected to %1";
    QTest::newRow("word put into a journal line") << "Journal"
                                                  << "time out of range";
}

void TestTranslations::extractionScansCodeAndForms()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    // Texts here have no disambiguation, so the key ends with an empty comment after the last '|'.
    QVERIFY(byKey(sourceMessages).contains(context + QLatin1Char('|') + source + QLatin1Char('|')));
}

void TestTranslations::extractionHoldsEveryFormText()
{
    const QStringList forms = formFiles();
    QVERIFY(forms.contains(sourcePath(QStringLiteral("mainwindow/Client_Terminal.ui"))));
    QVERIFY(forms.contains(sourcePath(QStringLiteral("dialogs/OpenDemoDlg.ui"))));
    const QHash<QString, Message> extracted = byKey(sourceMessages);
    QStringList missing;
    int texts = 0;
    for (const QString& form : forms) {
        const auto [context, strings] = formTexts(form);
        texts += strings.size();
        for (const QString& text : strings) {
            if (!extracted.contains(context + QLatin1Char('|') + text + QLatin1Char('|')))
                missing << context + QStringLiteral(": ") + text;
        }
    }
    // Guards against a vacuous pass: if the forms read as nearly empty, `missing` would be empty
    // too.
    QVERIFY(texts > 80);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not extracted: ") + missing.join(QStringLiteral(" | "))));
}

void TestTranslations::everySourceTextIsTranslated_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("Turkish") << QStringLiteral("resources/translations/translations-turkish.ts");
    QTest::newRow("Arabic") << QStringLiteral("resources/translations/translations-arabic.ts");
}

void TestTranslations::everySourceTextIsTranslated()
{
    QFETCH(QString, catalogue);
    QString error;
    // A message missing from the catalogue comes back from value() as a default Message whose
    // finished is false, so it counts as untranslated.
    const QHash<QString, Message> translated = byKey(readCatalogue(sourcePath(catalogue), &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList missing;
    for (const Message& message : qAsConst(sourceMessages)) {
        const Message entry = translated.value(message.key());
        // The plural flag must match too: a singular entry cannot serve a text the code asks for
        // with a count.
        if (!entry.finished || entry.numerus != message.numerus)
            missing << message.describe();
    }
    QVERIFY2(
        missing.isEmpty(),
        qPrintable(QStringLiteral("%1 untranslated: %2").arg(missing.size()).arg(missing.join(QStringLiteral(" | ")))));
}

void TestTranslations::translationsKeepMarkers_data()
{
    // Reuses the same catalogue rows, so marker checks cover both languages.
    everySourceTextIsTranslated_data();
}

void TestTranslations::translationsKeepMarkers()
{
    QFETCH(QString, catalogue);
    QString error;
    const QList<Message> messages = readCatalogue(sourcePath(catalogue), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList wrong;
    for (const Message& message : messages) {
        for (const QString& translation : message.translations) {
            // Only finished messages are checked; unfinished ones are already reported by
            // everySourceTextIsTranslated.
            if (message.finished && markers(translation) != markers(message.source))
                wrong << message.describe() + QStringLiteral(" -> \"") + translation + QLatin1Char('"');
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(" | "))));
}

void TestTranslations::compiledCatalogueCarriesEverySourceText_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Turkish") << ClientLanguage::turkishFile();
    QTest::newRow("Arabic") << ClientLanguage::arabicFile();
}

// What the program loads is the compiled catalogue in its resources: it must
// be built from catalogues that carry every text.
void TestTranslations::compiledCatalogueCarriesEverySourceText()
{
    QFETCH(QString, file);
    QTranslator translator;
    QVERIFY(translator.load(file));
    QStringList missing;
    for (const Message& message : qAsConst(sourceMessages)) {
        const QByteArray context = message.context.toUtf8();
        const QByteArray source = message.source.toUtf8();
        const QByteArray comment = message.comment.toUtf8();
        const QString text =
            translator.translate(context.constData(), source.constData(),
                                 message.comment.isEmpty() ? nullptr : comment.constData(), message.numerus ? 1 : -1);
        if (text.isEmpty())
            missing << message.describe();
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not compiled in: ") + missing.join(QStringLiteral(" | "))));
}

void TestTranslations::compiledCatalogueTranslatesTheForm_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("file_title");
    QTest::addColumn<QString>("languages");
    QTest::addColumn<QString>("close_position");
    QTest::addColumn<QString>("main_password");
    QTest::newRow("Turkish") << ClientLanguage::turkishFile() << QStringLiteral("&Dosya") << QStringLiteral("Diller")
                             << QStringLiteral("Pozisyonu Kapat") << QStringLiteral("Ana Şifre");
    QTest::newRow("Arabic") << ClientLanguage::arabicFile() << QStringLiteral("&ملف") << QStringLiteral("اللغات")
                            << QStringLiteral("إغلاق المركز") << QStringLiteral("كلمة المرور الرئيسية");
}

void TestTranslations::compiledCatalogueTranslatesTheForm()
{
    QFETCH(QString, file);
    QFETCH(QString, file_title);
    QFETCH(QString, languages);
    QFETCH(QString, close_position);
    QFETCH(QString, main_password);
    QTranslator translator;
    QVERIFY(translator.load(file));
    QCOMPARE(translator.translate("Client_Terminal", "&File"), file_title);
    QCOMPARE(translator.translate("ClientLanguage", "Languages"), languages);
    QCOMPARE(translator.translate("Client_Terminal", "Close Position"), close_position);
    QCOMPARE(translator.translate("ChangePasswordDlg", "Main Password"), main_password);
    // Texts that read the same in every language are carried all the same.
    QCOMPARE(translator.translate("Client_Terminal", "F9"), QStringLiteral("F9"));
    // No layout-direction entry: Arabic keeps the left-to-right layout.
    QVERIFY(translator.translate("QGuiApplication", "QT_LAYOUT_DIRECTION").isEmpty());
}

// Runs without a GUI application; QTranslator needs only the core application.
QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
