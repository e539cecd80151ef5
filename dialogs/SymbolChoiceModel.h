#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The symbol chooser's rows: a name and a check box each. The rows are
// made once, from plain lists, and a view asks only for the rows it shows:
// tens of thousands of symbols open at once. A box changed by the user (or
// by setData) is announced with its symbol; nothing else changes here.
class SymbolChoiceModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Every name of `symbols`, ticked when `selection` names it; without a
    // selection, every one ticked.
    SymbolChoiceModel(const QStringList& symbols, const std::optional<QStringList>& selection,
                      QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The ticked names, in the order of the rows.
    QStringList tickedSymbols() const;

signals:
    void symbolTicked(const QString& symbol, bool ticked);

private:
    QStringList m_symbols;
    QVector<bool> m_ticked;
};
