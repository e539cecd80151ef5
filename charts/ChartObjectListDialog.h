#pragma once

#include <QDialog>

#include <qcustomplot.h>

class QLabel;
class QListWidget;
class QPushButton;

// Lists the drawn objects of a chart window's current timeframe and deletes
// one or all of them through the window's registry. The chart window is the
// parent; the dialog is built per use and run modally.
class ChartObjectListDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ChartObjectListDialog(QWidget* parent);
    ~ChartObjectListDialog() override;

    void refreshObjectList();

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_listWidget_currentRowChanged(int currentRow);
    void on_closeButton_clicked();
    void on_deleteButton_clicked();
    void on_deleteAllButton_clicked();

private:
    struct Form;
    void buildForm();
    void retranslateForm();
    Form* ui;
};
