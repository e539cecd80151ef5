#include "MessageBox.h"
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "AppConstants.h"
#include "ClientLanguage.h"
#include "SessionController.h"

#include <QCoreApplication>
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

} // namespace

void Client_Terminal::switchLanguage(const QString& languageFile)
{
    QTranslator& translator = languageTranslator();
    QCoreApplication::removeTranslator(&translator);
    if (!languageFile.isEmpty()) {
        if (translator.load(languageFile)) {
            QCoreApplication::installTranslator(&translator);
        } else {
            qWarning() << "Failed to load translation file:" << languageFile;
            MessageBox::warning(this, tr("Error"), tr("Failed to translate."), QMessageBox::Ok);
        }
    }
    ui->retranslateUi(this);
    retranslateCodeTexts();
    language->retranslate();
    rebuildWindowTitle();
}

// retranslateUi put back the form's own title. With no account logged in
// (or being logged in) there is none to name, so the start-up title stands, in the chosen language.
void Client_Terminal::rebuildWindowTitle()
{
    if (titleNamesAccount)
        setWindowTitle(session->accountTitle());
    else
        setWindowTitle(productDisplayName + QLatin1Char(' ') + tr("Client Terminal"));
}
