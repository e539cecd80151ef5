/*
 * Compares drawn-object lists by their points, reads ids out of name words without ever
 * overflowing an int, and checks that prices are finite.
 */
#include "ChartObjectData.h"

#include <QStringList>
#include <cmath>

bool ChartObjectData::samePlacement(const QList<ChartObjectData>& a, const QList<ChartObjectData>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const ChartObjectData& p = a.at(i);
        const ChartObjectData& q = b.at(i);
        if (p.x1 != q.x1 || p.y1 != q.y1 || p.x2 != q.x2 || p.y2 != q.y2)
            return false;
    }
    return true;
}

// Traces: "+0042" gives Valid 42, "-7" gives OutOfRange, "+" and "12a" give None. "0" gives
// OutOfRange because ids start at 1. A run of zeros followed by ten digits gives OutOfRange before
// any conversion.
ChartObjectData::IdState ChartObjectData::readId(const QString& word, int* id)
{
    // The digits are judged before any conversion: a number past every
    // integer type is out of range, not "no number".
    int start = 0;
    if (word.startsWith(QLatin1Char('-')) || word.startsWith(QLatin1Char('+')))
        start = 1;
    if (start >= word.size())
        return IdState::None;
    for (int i = start; i < word.size(); ++i) {
        if (word.at(i) < QLatin1Char('0') || word.at(i) > QLatin1Char('9'))
            return IdState::None;
    }
    // Safe only because an empty word already returned None at the start check.
    if (word.at(0) == QLatin1Char('-'))
        return IdState::OutOfRange;
    // Leading zeros aside, more than nine digits cannot be within MaxId.
    int first = start;
    // Stops before the last character, so "000" keeps one zero to convert.
    while (first < word.size() - 1 && word.at(first) == QLatin1Char('0'))
        ++first;
    if (word.size() - first > 9)
        return IdState::OutOfRange;
    const int value = word.midRef(first).toInt();
    if (value < 1 || value > MaxId)
        return IdState::OutOfRange;
    *id = value;
    return IdState::Valid;
}

ChartObjectData::IdState ChartObjectData::nameId(int* id) const
{
    // split always returns at least one word, so first() and last() have an element even for an
    // empty name, which reads as None.
    const QStringList words = name.split(QLatin1Char(' '));
    const bool fibonacci = words.first().contains(QLatin1String("Fibonacci"));
    if (fibonacci)
        return words.size() > 1 ? readId(words.at(1), id) : IdState::None;
    return readId(words.last(), id);
}

bool ChartObjectData::hasFinitePrices() const
{
    return std::isfinite(y1) && std::isfinite(y2);
}
