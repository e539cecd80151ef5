/*
 * Tests the About dialog: its fixed texts, the vendor labels it hides, its font sizes and minimum
 * size, and a build date whose month follows an installed translation catalogue. Each test builds
 * its own dialog and finds labels through label(). A label whose object name changed comes back
 * null, and the test then fails on that pointer.
 */
#include "AboutDialog.h"
#include "AppConstants.h"
#include "InstalledCatalogue.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void texts();
    void singleBrokerBuildHidesVendorLines();
    void fontsKeepTheirSizesAt96Dpi();
    void buildDateFollowsTheLanguage_data();
    void buildDateFollowsTheLanguage();

private:
    static QLabel* label(AboutDialog& dialog, const char* name)
    {
        // findChild searches the dialog's whole tree by object name and returns null when no label
        // has that name.
        return dialog.findChild<QLabel*>(QLatin1String(name));
    }
};

void TestAboutDialog::texts()
{
    AboutDialog dialog;
    // No translator is installed here, so every text is compared in its English source form.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
    QCOMPARE(label(dialog, "titleLabel")->text(), QStringLiteral("Velmarix"));
    QCOMPARE(label(dialog, "versionLabel")->text(), QStringLiteral("Version 1.1.49"));
    QCOMPARE(label(dialog, "buildDateLabel")->text(), QStringLiteral("Last Updated: 25 March 2026"));
    QCOMPARE(label(dialog, "websiteLabel")->text(), QStringLiteral("<a href=\"%1\">%1</a>").arg(webSiteUrl));
    QVERIFY(label(dialog, "websiteLabel")->openExternalLinks());
    QVERIFY(label(dialog, "logoLabel")->text().contains(QLatin1String(":/icon/orvanta.ico")));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("iosButton"))->text(), QStringLiteral("iOS"));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("androidButton"))->text(), QStringLiteral("Android"));
    // The title bar carries no context help button.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.minimumSize(), QSize(700, 410));
}

void TestAboutDialog::singleBrokerBuildHidesVendorLines()
{
    AboutDialog dialog;
    // The dialog must be shown first, since isVisible() is false for every label of a hidden
    // window; the visible version label proves the two hidden labels are hidden on their own.
    dialog.show();
    QVERIFY(!label(dialog, "infoLabel")->isVisible());
    QVERIFY(!label(dialog, "licenseLabel")->isVisible());
    QVERIFY(label(dialog, "versionLabel")->isVisible());
}

void TestAboutDialog::fontsKeepTheirSizesAt96Dpi()
{
    AboutDialog dialog;
    // Point sizes are compared as the dialog sets them.
    QCOMPARE(label(dialog, "titleLabel")->font().pointSize(), 16);
    QVERIFY(label(dialog, "titleLabel")->font().bold());
    QCOMPARE(label(dialog, "versionLabel")->font().pointSize(), 14);
    QCOMPARE(label(dialog, "buildDateLabel")->font().pointSize(), 12);
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("iosButton"))->font().pointSize(), 8);
}

void TestAboutDialog::buildDateFollowsTheLanguage_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("month");
    // Each row pairs a catalogue in the resources with the month name it should produce.
    QTest::newRow("Turkish") << QStringLiteral(":/translations/translations-turkish.qm") << QStringLiteral("Mart");
    QTest::newRow("Arabic") << QStringLiteral(":/translations/translations-arabic.qm") << QStringLiteral("مارس");
}

// The month is named in the chosen language while the dialog is open, and
// in English again once the language goes.
void TestAboutDialog::buildDateFollowsTheLanguage()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, month);
    AboutDialog dialog;
    {
        // The constructor delivers the posted LanguageChange events at once, so the dialog has
        // retranslated before its label is read.
        InstalledCatalogue installed(catalogue);
        QVERIFY(installed.isInstalled());
        const QString text = label(dialog, "buildDateLabel")->text();
        // On failure, QVERIFY2 prints the label's actual text.
        QVERIFY2(text.contains(month) && !text.contains(QLatin1String("March")), qPrintable(text));
    }
    // Leaving the scope removes the translator and delivers the events again, so the label must
    // read in English once more.
    QCOMPARE(label(dialog, "buildDateLabel")->text(), QStringLiteral("Last Updated: 25 March 2026"));
}

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
