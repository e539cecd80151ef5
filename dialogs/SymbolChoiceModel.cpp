/*
 * Holds the chooser's rows as two parallel arrays, names and tick flags, indexed by row. The
 * constructor sets every flag once. After that only setData changes a flag, and each real change
 * is reported to views through dataChanged and to the dialog through symbolTicked.
 */
#include "SymbolChoiceModel.h"

#include <QSet>

SymbolChoiceModel::SymbolChoiceModel(const QStringList& symbols, const std::optional<QStringList>& selection,
                                     QObject* parent)
    : QAbstractListModel(parent)
    , m_symbols(symbols)
    , m_ticked(symbols.size(), true)
{
    // With no selection, every flag keeps the true it was built with.
    if (!selection)
        return;
    // Looked up in a set: tens of thousands of symbols stay one pass.
    const QSet<QString> chosen(selection->cbegin(), selection->cend());
    for (int row = 0; row < m_symbols.size(); ++row)
        m_ticked[row] = chosen.contains(m_symbols.at(row));
}

int SymbolChoiceModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : m_symbols.size();
}

QVariant SymbolChoiceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_symbols.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_symbols.at(index.row());
    case Qt::CheckStateRole:
        return m_ticked.at(index.row()) ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

bool SymbolChoiceModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_symbols.size() || role != Qt::CheckStateRole)
        return false;
    // Any check state other than Qt::Checked, partial included, counts as unticked.
    const bool ticked = value.toInt() == Qt::Checked;
    // An unchanged box reports success but emits nothing, so the store is not written again.
    if (m_ticked.at(index.row()) == ticked)
        return true;
    m_ticked[index.row()] = ticked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit symbolTicked(m_symbols.at(index.row()), ticked);
    return true;
}

Qt::ItemFlags SymbolChoiceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}

QStringList SymbolChoiceModel::tickedSymbols() const
{
    QStringList ticked;
    // Reserved for the case where every row is ticked.
    ticked.reserve(m_symbols.size());
    for (int row = 0; row < m_symbols.size(); ++row) {
        if (m_ticked.at(row))
            ticked.append(m_symbols.at(row));
    }
    return ticked;
}
