#pragma once

class QTableWidget;

// The shared look of the market-watch, trade, net-trade and history tables:
// a grey 8-point header of fixed height and a 7-point body with rows to fit.
void styleTableWidget(QTableWidget* table);
