#pragma once

#include <QTableWidgetItem>

// A table cell that sorts numbers by value and keeps the totals row out of
// any sort order: a totals-row item compares false both ways.
class FooterItem : public QTableWidgetItem
{
public:
    // Data role that marks an item of the totals row (holding true).
    static constexpr int TotalsRole = Qt::UserRole + 100;

    explicit FooterItem(const QString& text = QString());
    ~FooterItem() override;

    bool operator<(const QTableWidgetItem& other) const override;
};
