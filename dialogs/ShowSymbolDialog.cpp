/*
 * Builds the symbol chooser. The folder constructor reads the account's saved choice and passes it
 * to the second constructor, which fills a SymbolChoiceModel from the store's symbols and that
 * choice. Each box the user changes reaches onSymbolTicked, which writes it to the store and then
 * emits shownSymbolsChanged.
 */
#include "ShowSymbolDialog.h"
#include "ui_ShowSymbolDialog.h"

#include "SymbolChoiceModel.h"
#include "SymbolDataStorage.h"
#include "WorkspaceFiles.h"

ShowSymbolDialog::ShowSymbolDialog(SymbolDataStorage* storage, const QString& accountFolder, QWidget* parent)
    : ShowSymbolDialog(storage, WorkspaceFiles(accountFolder).readShownSymbolSelection(), parent)
{}

ShowSymbolDialog::ShowSymbolDialog(SymbolDataStorage* storage, const std::optional<QStringList>& choice,
                                   QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_ShowSymbolDialog)
    , m_storage(storage)
{
    ui->setupUi(this);
    m_model = new SymbolChoiceModel(m_storage ? m_storage->symbols() : QStringList(), choice, this);
    ui->symbolList->setModel(m_model);
    connect(m_model, &SymbolChoiceModel::symbolTicked, this, &ShowSymbolDialog::onSymbolTicked);
    // The title stays English whatever the language.
    setWindowTitle(tr("Show/Hide Symbols"));
}

ShowSymbolDialog::~ShowSymbolDialog()
{
    delete ui;
}

void ShowSymbolDialog::onSymbolTicked(const QString& symbol, bool ticked)
{
    // Without a store, a tick changes only the model's box; nothing is written or emitted.
    if (!m_storage)
        return;
    m_storage->setSymbolShown(symbol, ticked);
    emit shownSymbolsChanged();
}
