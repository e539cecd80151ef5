#include "ShowSymbolDialog.h"
#include "ui_ShowSymbolDialog.h"

#include "SymbolDataStorage.h"
#include "WorkspaceFiles.h"

#include <QSet>

ShowSymbolDialog::ShowSymbolDialog(SymbolDataStorage* storage, const QString& accountFolder, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_ShowSymbolDialog)
    , m_storage(storage)
{
    ui->setupUi(this);
    if (m_storage)
        fillList(m_storage->symbols(), WorkspaceFiles(accountFolder).readShownSymbolSelection());
    // The title stays English whatever the language.
    setWindowTitle(tr("Show/Hide Symbols"));
}

ShowSymbolDialog::~ShowSymbolDialog()
{
    delete ui;
}

void ShowSymbolDialog::fillList(const QStringList& symbols, const std::optional<QStringList>& selection)
{
    ui->listWidget->clear();
    // Looked up in a set: tens of thousands of symbols stay one pass.
    const QSet<QString> chosen = selection ? QSet<QString>(selection->cbegin(), selection->cend()) : QSet<QString>();
    for (const QString& symbol : symbols) {
        // Built whole before it enters the list, so filling reports no change.
        auto* item = new QListWidgetItem(symbol);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool shown = !selection || chosen.contains(symbol);
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
        ui->listWidget->addItem(item);
    }
}

void ShowSymbolDialog::on_listWidget_itemChanged(QListWidgetItem* item)
{
    if (!m_storage || !item)
        return;
    m_storage->setSymbolShown(item->text(), item->checkState() == Qt::Checked);
    emit shownSymbolsChanged();
}
