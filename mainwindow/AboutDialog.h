#pragma once

#include <QDialog>

namespace Ui {
class AboutDialog;
}

// The product's name, logo, version, build date and web site.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    // Fits the fonts and the largest size to the primary screen.
    void scaleFontsForDpi();

private slots:
    void on_iosButton_clicked();
    void on_androidButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setCodeTexts();
    static QString buildDateText();

    Ui::AboutDialog* ui;
};
