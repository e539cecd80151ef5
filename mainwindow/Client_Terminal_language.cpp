#include "MessageBox.h"
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "AppConstants.h"
#include "ClientLanguage.h"
#include "SessionController.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <QtDebug>

namespace {

// The one translator for languages: made by the first switch, it lives
// until the exit-time destructors run.
QTranslator& languageTranslator()
{
    static QTranslator translator;
    return translator;
}

// Qt's own texts (standard buttons, the colour dialog) come from the
// catalogues Qt installs; without them those few texts stay English.
QTranslator& qtTranslator()
{
    static QTranslator translator;
    return translator;
}

void loadQtCatalogue(const QString& languageFile)
{
    QTranslator& translator = qtTranslator();
    QCoreApplication::removeTranslator(&translator);
    const QString catalogue = ClientLanguage::qtCatalogueFor(languageFile);
    if (catalogue.isEmpty())
        return;
    if (translator.load(catalogue, QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
    else
        qWarning() << "Qt's own catalogue not found:" << catalogue;
}

} // namespace

void Client_Terminal::switchLanguage(const QString& languageFile)
{
    QTranslator& translator = languageTranslator();
    QCoreApplication::removeTranslator(&translator);
    loadQtCatalogue(languageFile);
    if (!languageFile.isEmpty()) {
        if (translator.load(languageFile)) {
            QCoreApplication::installTranslator(&translator);
        } else {
            qWarning() << "Failed to load translation file:" << languageFile;
            MessageBox::warning(this, tr("Error"), tr("Failed to translate."), QMessageBox::Ok);
        }
    }
    // Qt's Arabic catalogue mirrors the application on install; the terminal
    // keeps its left-to-right layout (charts, tables, the ticket) in every language.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    ui->retranslateUi(this);
    retranslateCodeTexts();
    fitToolBarRows(); // the texts' widths changed
    language->retranslate();
    rebuildWindowTitle();
}

// retranslateUi put back the form's own title. With no account logged in
// (or being logged in) there is none to name, so the start-up title stands, in the chosen language.
void Client_Terminal::rebuildWindowTitle()
{
    if (titleNamesAccount)
        setWindowTitle(accountTitle());
    else
        setWindowTitle(productDisplayName + QLatin1Char(' ') + tr("Client Terminal"));
}
