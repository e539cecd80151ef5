#include "PositionMarkRows.h"

#include <QHash>
#include <QtMath>
#include <algorithm>

int PositionMarkRows::styleOf(const PositionMark& mark)
{
    return (mark.isBuy ? 1 : 0) + (mark.pending ? 2 : 0);
}

// A price that is not a number has no row: it is never drawn.
void PositionMarkRows::setMarks(const QList<PositionMark>& marks)
{
    all.clear();
    for (Run& run : byStyle)
        run.clear();
    all.reserve(marks.size());
    for (int i = 0; i < marks.size(); ++i) {
        if (qIsFinite(marks.at(i).price))
            all.append({marks.at(i).price, i});
    }
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
        return a.price < b.price || (a.price == b.price && a.mark < b.mark);
    });
    for (const Entry& entry : qAsConst(all))
        byStyle[styleOf(marks.at(entry.mark))].append(entry);
}

void PositionMarkRows::forEachRow(const Run& run, const Pane& pane,
                                  const std::function<void(const Entry&, int row, int count)>& visit)
{
    const auto byPrice = [](const Entry& entry, double price) { return entry.price < price; };
    auto it = std::lower_bound(run.cbegin(), run.cend(), pane.lowest, byPrice);
    const auto end = std::upper_bound(run.cbegin(), run.cend(), pane.highest,
                                      [](double price, const Entry& entry) { return price < entry.price; });
    while (it != end) {
        const int row = qRound(pane.rowOf(it->price));
        // The rows follow the prices, so the rest of this row is a run: skip it.
        const auto next =
            std::partition_point(it, end, [&](const Entry& entry) { return qRound(pane.rowOf(entry.price)) == row; });
        visit(*it, row, int(next - it));
        it = next;
    }
}

int PositionMarkRows::labelMiddle(int row, const Pane& pane, Qt::Alignment* vertical)
{
    const int half = pane.labelHeight / 2;
    *vertical = Qt::AlignVCenter;
    if (row + half > pane.bottom) {
        *vertical = Qt::AlignBottom;
        return row - half;
    }
    if (row - half < pane.top) {
        *vertical = Qt::AlignTop;
        return row + half;
    }
    return row;
}

void PositionMarkRows::addLines(const Pane& pane, QMap<int, Shown>& shown) const
{
    for (const Run& run : byStyle) {
        forEachRow(run, pane, [&](const Entry& entry, int, int) {
            Shown& one = shown[entry.mark];
            one.mark = entry.mark;
            one.line = true;
        });
    }
}

// A label is drawn where fewer than LabelsAbreast others are within a
// label's height of it: those close together are set side by side (see the
// chart's stepLabelsAside), so a position beside a pending order keeps its
// label, while a crowd of them takes a bounded number. The marks of a crowd
// (and those sharing a pixel row) left without a label are counted on the
// last label drawn before them, the nearest below: it stands beside them.
void PositionMarkRows::addLabels(const Pane& pane, QMap<int, Shown>& shown) const
{
    QHash<int, int> labelsAt; // labels by their middle row
    int last = -1;            // the mark of the label drawn last
    forEachRow(all, pane, [&](const Entry& entry, int row, int count) {
        Qt::Alignment vertical;
        const int middle = labelMiddle(row, pane, &vertical);
        int near = 0;
        for (int r = middle - pane.labelHeight + 1; r < middle + pane.labelHeight; ++r)
            near += labelsAt.value(r);
        if (near >= LabelsAbreast) {
            if (last >= 0)
                shown[last].more += count;
            return;
        }
        ++labelsAt[middle];
        Shown& one = shown[entry.mark];
        one.mark = entry.mark;
        one.label = true;
        one.labelAlignment = vertical;
        one.more = count - 1;
        last = entry.mark;
    });
}

QVector<PositionMarkRows::Shown> PositionMarkRows::shown(const Pane& pane) const
{
    QMap<int, Shown> byMark;
    if (!(pane.lowest <= pane.highest) || !pane.rowOf)
        return {};
    addLines(pane, byMark);
    addLabels(pane, byMark);
    QVector<Shown> result;
    result.reserve(byMark.size());
    for (const Shown& one : qAsConst(byMark))
        result.append(one);
    return result;
}
