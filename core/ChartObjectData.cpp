#include "ChartObjectData.h"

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
