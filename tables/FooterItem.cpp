/*
 * Sorts table items: if either item is in the totals row, the comparison is false; two texts that
 * both parse as doubles compare by value; anything else falls back to the base item's comparison.
 */
#include "FooterItem.h"

FooterItem::FooterItem(const QString& text)
    : QTableWidgetItem(text)
{}

FooterItem::~FooterItem() = default;

bool FooterItem::operator<(const QTableWidgetItem& other) const
{
    if (other.data(TotalsRole).toBool() || data(TotalsRole).toBool())
        return false;

    bool thisIsNumber = false;
    bool otherIsNumber = false;
    const double thisValue = text().toDouble(&thisIsNumber);
    const double otherValue = other.text().toDouble(&otherIsNumber);
    if (thisIsNumber && otherIsNumber)
        return thisValue < otherValue;

    return QTableWidgetItem::operator<(other);
}
