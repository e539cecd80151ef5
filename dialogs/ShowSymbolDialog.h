#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QListWidgetItem;
class SymbolDataStorage;
class Ui_ShowSymbolDialog;

// The symbol chooser of the market watch: every symbol of the store with a
// check box. A tick or untick takes effect at once in the store and is
// reported through shownSymbolsChanged(), on which the main window saves
// the choice for the account. The boxes start from the saved choice of the
// account ("shown_symbols.json"), not from the store's flags: with nothing
// saved every symbol starts ticked, while a saved empty choice means none.
class ShowSymbolDialog : public QDialog
{
    Q_OBJECT

public:
    // `accountFolder` is the folder of the logged-in account, whose saved
    // choice sets the boxes. Without a store the list stays empty; without
    // a folder every symbol starts ticked.
    ShowSymbolDialog(SymbolDataStorage* storage, const QString& accountFolder, QWidget* parent = nullptr);
    ~ShowSymbolDialog() override;

signals:
    // A symbol was shown or hidden in the store.
    void shownSymbolsChanged();

private slots:
    void on_listWidget_itemChanged(QListWidgetItem* item);

private:
    void fillList(const QStringList& symbols, const std::optional<QStringList>& selection);

    Ui_ShowSymbolDialog* ui;
    SymbolDataStorage* m_storage;
};
