#pragma once

#include <QString>
#include <QStringList>

class QAbstractItemView;
class QTableView;

// The shared look of the market-watch, trade, net-trade and history tables:
// a grey 8-point header of fixed height and a 7-point body with rows to fit.
void styleTableWidget(QTableView* table);

// The longest text a table cell shows. Server texts of any length reach the
// tables; laying out a megabyte in one cell would stall the window.
constexpr int MaxCellTextLength = 256;
// The text as a cell shows it: cut to MaxCellTextLength characters, the last
// of them an ellipsis, when longer.
QString cellText(const QString& text);

// One whole row selected at a time.
void selectWholeRows(QAbstractItemView* table);
