#pragma once

#include <Qt>
#include <QString>

// Table cells whose text is an English word of the program or the server
// (a side, an order type, a state, a deal kind, a totals label). The cell
// shows the word in the language installed and keeps the English one, which
// the statement and the row colours read whatever the language.
namespace TableWords {

constexpr int SourceRole = Qt::UserRole + 101;

// The word as shown: its translation in the "TableWords" context, or the
// word itself when there is none (a word the server made up).
QString shown(const QString& english);

} // namespace TableWords
