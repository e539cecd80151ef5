#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class SymbolChoiceModel;
class SymbolDataStorage;
class Ui_ShowSymbolDialog;

// The symbol chooser of the market watch: every symbol of the store with a
// check box. A tick or untick takes effect at once in the store and is
// reported through shownSymbolsChanged(), on which the main window saves
// the choice for the account. The boxes start from the account's choice
// (saved in "shown_symbols.json"), not from the store's flags: with nothing
// chosen every symbol starts ticked, while an empty choice means none.
// The list is a view over a model of the names, so that tens of thousands
// of symbols open at once.
class ShowSymbolDialog : public QDialog
{
    Q_OBJECT

public:
    // `accountFolder` is the folder of the logged-in account, whose saved
    // choice sets the boxes. Without a store the list stays empty; without
    // a folder every symbol starts ticked.
    ShowSymbolDialog(SymbolDataStorage* storage, const QString& accountFolder, QWidget* parent = nullptr);
    // The boxes from `choice`, the account's choice as the caller knows it
    // (every symbol ticked without one).
    ShowSymbolDialog(SymbolDataStorage* storage, const std::optional<QStringList>& choice, QWidget* parent = nullptr);
    ~ShowSymbolDialog() override;

    SymbolChoiceModel* model() const { return m_model; }

signals:
    // A symbol was shown or hidden in the store.
    void shownSymbolsChanged();

private:
    void onSymbolTicked(const QString& symbol, bool ticked);

    Ui_ShowSymbolDialog* ui;
    SymbolDataStorage* m_storage;
    SymbolChoiceModel* m_model = nullptr;
};
