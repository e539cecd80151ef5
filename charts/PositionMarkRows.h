#pragma once

#include "PositionMark.h"

#include <QList>
#include <QMap>
#include <QVector>
#include <functional>

// Which of a chart's position marks can be seen, however many there are:
// those in the price range, one line per pixel row and style (side,
// pending or not), and a few labels abreast within a label's height. A mark
// in view whose label is not drawn is counted on the label drawn last
// before it (in price order), which then reads "+N": no position is left
// out without a sign. The marks are sorted by price once, when they
// change; a look-up then steps from pixel row to pixel row (a binary
// search each), so 100,000 positions cost what the rows they cover cost,
// and on one price what a single position costs.
class PositionMarkRows
{
public:
    // A mark that shows its line, its label or both.
    struct Shown
    {
        int mark = 0; // its index in the marks given
        bool line = false;
        bool label = false;
        Qt::Alignment labelAlignment = Qt::AlignVCenter; // where the label sits on its line
        int more = 0;                                    // marks near the label whose own labels are not drawn
    };

    // The price pane as the next replot draws it.
    struct Pane
    {
        double lowest = 0; // the price range shown
        double highest = 0;
        int top = 0; // the pane's first and last pixel rows
        int bottom = 0;
        int labelHeight = 1;
        std::function<double(double price)> rowOf; // a price's pixel row; monotonic
    };

    // Labels within a label's height of each other, drawn side by side.
    static constexpr int LabelsAbreast = 3;

    void setMarks(const QList<PositionMark>& marks);
    // In ascending mark order; at most a few per pixel row of the pane.
    QVector<Shown> shown(const Pane& pane) const;

    // A label is centred on its line, except at the edges of the pane: there
    // it sits above the line at the bottom and below it at the top, so none
    // is drawn half under the time axis or cut off at the top. Answers the
    // label's middle pixel row.
    static int labelMiddle(int row, const Pane& pane, Qt::Alignment* vertical);

private:
    struct Entry
    {
        double price;
        int mark;
    };
    using Run = QVector<Entry>; // ascending price, then mark

    static int styleOf(const PositionMark& mark);
    // Calls `visit` with the first entry of each pixel row in the price
    // range and the number of entries on that row.
    static void forEachRow(const Run& run, const Pane& pane,
                           const std::function<void(const Entry&, int row, int count)>& visit);
    void addLines(const Pane& pane, QMap<int, Shown>& shown) const;
    void addLabels(const Pane& pane, QMap<int, Shown>& shown) const;

    Run all;
    Run byStyle[4];
};
