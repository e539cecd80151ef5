#include "AboutDialog.h"

#include <QEvent>
#include "ui_AboutDialog.h"

#include "AppConstants.h"

#include <QDate>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLocale>
#include <QLayout>
#include <QScreen>
#include <QUrl>

namespace {

// Pages below the product's web site; the host is a deployment setting.
QUrl sitePage(const QString& path)
{
    QUrl url(webSiteUrl);
    url.setPath(path);
    return url;
}

void shrinkFont(QWidget* widget, double factor)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() / factor);
    widget->setFont(font);
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
    setCodeTexts();
    if (singleBrokerBuild) {
        ui->infoLabel->hide();
        ui->licenseLabel->hide();
    }
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    scaleFontsForDpi();
    setMinimumSize(700, 410);
}

// The build date with the month named in the chosen language.
QString AboutDialog::buildDateText()
{
    const QString format = QStringLiteral("d MMMM yyyy");
    const QDate date = QLocale::c().toDate(buildDate, format);
    //: The locale whose month names the build date uses (e.g. tr_TR).
    const QLocale locale(tr("en_US"));
    return date.isValid() ? locale.toString(date, format) : buildDate;
}

// The texts the form does not hold: product, version, date and links.
void AboutDialog::setCodeTexts()
{
    ui->titleLabel->setText(productDisplayName);
    ui->versionLabel->setText(tr("Version") + QLatin1Char(' ') + appVersion);
    ui->buildDateLabel->setText(tr("Last Updated:") + QLatin1Char(' ') + buildDateText());
    ui->websiteLabel->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(webSiteUrl.toHtmlEscaped()));
    ui->licenseLabel->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                  .arg(sitePage(QStringLiteral("/eula")).toString().toHtmlEscaped(),
                                       tr("End-user license agreement").toHtmlEscaped()));
}

void AboutDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        setCodeTexts();
    }
    QDialog::changeEvent(event);
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

void AboutDialog::scaleFontsForDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    setMaximumSize(int(available.width() * 0.8), int(available.height() * 0.8));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const double factor = screen->logicalDotsPerInch() / 96.0;
    shrinkFont(this, factor);
    for (QWidget* child : findChildren<QWidget*>()) {
        // Only fonts set on the widget itself: an inherited font has been
        // scaled with the dialog already and must not shrink twice.
        if (child->testAttribute(Qt::WA_SetFont))
            shrinkFont(child, factor);
        child->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    if (layout())
        layout()->setSizeConstraint(QLayout::SetMaximumSize);
}

void AboutDialog::on_iosButton_clicked()
{
    QDesktopServices::openUrl(sitePage(QStringLiteral("/apps/ios")));
}

void AboutDialog::on_androidButton_clicked()
{
    QDesktopServices::openUrl(sitePage(QStringLiteral("/apps/android")));
}
