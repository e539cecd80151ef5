#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One saved drawn object of a chart: two points (bar index, price) and the
// display name the chart window gave it.
//
// Names carry the object's id: "Horizontal Line 12", "Fibonacci 7 (23.6%)".
// Ids live in 1..MaxId, far enough below the int limit that the next id and
// a Fibonacci label's id (line id + 1) are always representable.
struct ChartObjectData
{
    static constexpr int MaxId = 999999999;

    enum class IdState { None, Valid, OutOfRange };

    int x1 = 0;
    double y1 = 0.0;
    int x2 = 0;
    double y2 = 0.0;
    QString name;

    // Lists are the same when every object sits at the same points; names
    // are labels and do not count.
    static bool samePlacement(const QList<ChartObjectData>& a, const QList<ChartObjectData>& b);

    // One word of a name read as an id: None when it is no number, Valid
    // (with *id set) within 1..MaxId, OutOfRange for any other number,
    // however many digits it has.
    static IdState readId(const QString& word, int* id);
    // The id of this object's name: the second word of a Fibonacci name,
    // the last word of any other.
    IdState nameId(int* id) const;
    // Finite prices: an infinite or NaN price cannot be drawn.
    bool hasFinitePrices() const;
};

Q_DECLARE_METATYPE(ChartObjectData)
