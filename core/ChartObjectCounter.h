#pragma once

#include <QString>
#include <functional>

// The per-symbol counter of drawn-object ids, kept in the program's
// settings store ("<symbol>_objects"), and the rule for the next id.
// Everything stays within 0..ChartObjectData::MaxId: no id is ever
// computed past that bound, whatever the store or a settings file held.
class ChartObjectCounter
{
public:
    // The stored counter, 0 when none. An entry that is no number or lies
    // outside 0..MaxId is damaged: it is removed, with one journal line.
    static int stored(const QString& symbol);
    // Stores the counter, held within 0..MaxId.
    static void store(const QString& symbol, int value);
    // The id after `highest` while that stays within MaxId; past the bound,
    // the lowest id that `taken` does not claim.
    static int nextId(int highest, const std::function<bool(int)>& taken);

private:
    static QString key(const QString& symbol);
};
