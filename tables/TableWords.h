#pragma once

#include <Qt>
#include <QString>

class QTableWidget;
class QTableWidgetItem;

// Table cells whose text is an English word of the program or the server
// (a side, an order type, a state, a deal kind, a totals label). The cell
// shows the word in the language installed and keeps the English one, which
// the statement and the row colours read whatever the language.
namespace TableWords {

constexpr int SourceRole = Qt::UserRole + 101;

// The word as shown: its translation in the "TableWords" context, or the
// word itself when there is none (a word the server made up).
QString shown(const QString& english);
// The item shows `english` translated and keeps the English text.
void setWord(QTableWidgetItem* item, const QString& english);
// The item shows `text` and keeps `english`, its English wording (a line
// of figures whose owner rewrites it on a language change).
void setText(QTableWidgetItem* item, const QString& text, const QString& english);
// The English text of a word cell; any other cell's text as it stands.
QString source(const QTableWidgetItem* item);
// Every word cell of the table in the language installed now; lines set
// by setText are left to their owner.
void retranslate(QTableWidget* table);

} // namespace TableWords
