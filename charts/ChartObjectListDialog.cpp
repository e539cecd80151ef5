/*
 * Builds a small form in code and shows the drawn objects of the parent SymbolChartWidget. Each
 * row keeps its QCPAbstractItem pointer in its UserRole data, which the delete slots read back and
 * pass to the chart's removeObject. The slots are bound by name, so the form has to exist before
 * connectSlotsByName runs.
 */
#include "ChartObjectListDialog.h"

#include "SymbolChartWidget.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>

struct ChartObjectListDialog::Form
{
    QLabel* label = nullptr;
    QListWidget* listWidget = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* deleteAllButton = nullptr;
    QPushButton* closeButton = nullptr;
};

ChartObjectListDialog::ChartObjectListDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Form)
{
    // Registers the item pointer type that each row carries inside a QVariant.
    qRegisterMetaType<QCPAbstractItem*>();
    buildForm();
    // Binds each on_<objectName>_<signal> slot to the child of that name; buildForm must run
    // first.
    QMetaObject::connectSlotsByName(this);
    retranslateForm();
    refreshObjectList();
}

ChartObjectListDialog::~ChartObjectListDialog()
{
    delete ui;
}

void ChartObjectListDialog::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ChartObjectListDialog"));
    resize(300, 200);
    auto* horizontal = new QHBoxLayout(this);
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    auto* left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout"));
    ui->label = new QLabel(this);
    // These object names are what connectSlotsByName matches against the slot names; if one is
    // renamed, its slot silently stops being connected.
    ui->label->setObjectName(QStringLiteral("label"));
    ui->listWidget = new QListWidget(this);
    ui->listWidget->setObjectName(QStringLiteral("listWidget"));
    left->addWidget(ui->label);
    left->addWidget(ui->listWidget);
    horizontal->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout_2"));
    ui->deleteButton = new QPushButton(this);
    ui->deleteButton->setObjectName(QStringLiteral("deleteButton"));
    ui->deleteAllButton = new QPushButton(this);
    ui->deleteAllButton->setObjectName(QStringLiteral("deleteAllButton"));
    ui->closeButton = new QPushButton(this);
    ui->closeButton->setObjectName(QStringLiteral("closeButton"));
    right->addWidget(ui->deleteButton);
    right->addWidget(ui->deleteAllButton);
    right->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    right->addWidget(ui->closeButton);
    horizontal->addLayout(right);
}

void ChartObjectListDialog::retranslateForm()
{
    setWindowTitle(tr("Object List"));
    ui->label->setText(tr("Object List"));
    ui->deleteButton->setText(tr("Delete"));
    ui->deleteAllButton->setText(tr("Delete all"));
    ui->closeButton->setText(tr("Close"));
}

void ChartObjectListDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateForm();
        // Rebuilds the rows as well, so their display names are produced again after the language
        // changes.
        refreshObjectList();
    }
}

void ChartObjectListDialog::refreshObjectList()
{
    auto* chart = qobject_cast<SymbolChartWidget*>(parent());
    // When the parent is not a chart window, the list is left exactly as it was.
    if (!chart)
        return;
    ui->listWidget->clear();
    // A QMap is ordered by key, and the key here is the item pointer, so rows follow item
    // addresses rather than the order the objects were drawn.
    const QMap<QCPAbstractItem*, QString> objects = chart->currentObjects();
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        auto* row = new QListWidgetItem(SymbolChartWidget::objectDisplayName(it.value()), ui->listWidget);
        row->setData(Qt::UserRole, QVariant::fromValue(it.key()));
    }
    // Clearing and refilling the list leaves no row selected, so Delete starts out disabled.
    ui->deleteButton->setEnabled(false);
    if (objects.isEmpty())
        ui->deleteAllButton->setEnabled(false);
}

void ChartObjectListDialog::on_listWidget_currentRowChanged(int currentRow)
{
    ui->deleteButton->setEnabled(currentRow >= 0);
}

void ChartObjectListDialog::on_closeButton_clicked()
{
    accept();
}

void ChartObjectListDialog::on_deleteButton_clicked()
{
    auto* chart = qobject_cast<SymbolChartWidget*>(parent());
    QListWidgetItem* row = ui->listWidget->currentItem();
    if (!chart || !row)
        return;
    auto* item = row->data(Qt::UserRole).value<QCPAbstractItem*>();
    // A row whose data holds no item pointer does nothing.
    if (!item)
        return;
    chart->removeObject(item);
    // The selection is cleared before the rows are rebuilt, so Delete is not left enabled for a
    // row that no longer exists.
    ui->listWidget->setCurrentRow(-1);
    refreshObjectList();
}

void ChartObjectListDialog::on_deleteAllButton_clicked()
{
    auto* chart = qobject_cast<SymbolChartWidget*>(parent());
    if (!chart)
        return;
    // Every pointer is read from the rows before the list is cleared; no refresh follows, so the
    // list is emptied by hand afterwards.
    for (int i = 0; i < ui->listWidget->count(); ++i) {
        if (auto* item = ui->listWidget->item(i)->data(Qt::UserRole).value<QCPAbstractItem*>())
            chart->removeObject(item);
    }
    ui->listWidget->clear();
    ui->deleteAllButton->setEnabled(false);
    ui->deleteButton->setEnabled(false);
}
