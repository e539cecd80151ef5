/*
 * Tiles the visible MDI sub-windows into a grid in the order they were created. It records each
 * window's resulting geometry in placed. A resize of the viewport retiles only while every tiled
 * window still has its recorded geometry, so once the user moves, opens or closes a window,
 * resizes no longer retile.
 */
#include "ChartTiler.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>

ChartTiler::ChartTiler(QMdiArea* chartArea, QObject* parent)
    : QObject(parent)
    , area(chartArea)
{
    // With a null area no filter is installed, and tile() returns at once.
    if (area) {
        viewport = area->viewport();
        viewport->installEventFilter(this);
    }
}

// Minimized windows keep their place in the area's corner, as the area's own
// tiling leaves them.
QList<QMdiSubWindow*> ChartTiler::tiledWindows() const
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isHidden() && !sub->isMinimized())
            windows.append(sub);
    }
    return windows;
}

void ChartTiler::tile()
{
    placed.clear();
    if (!area)
        return;
    const QList<QMdiSubWindow*> windows = tiledWindows();
    if (windows.isEmpty())
        return;
    const int count = windows.size();
    // For 5 windows this gives 3 columns and 2 rows, and the last row holds 2 windows, each half
    // the width; at 1200 px they start at x 0, 400 and 800 in the first row and at 0 and 600 in
    // the second.
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    const QRect room = area->viewport()->rect();
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int column = i % columns;
        // Each edge comes from the same integer formula as its neighbour's, so windows meet
        // without gaps and the last one ends at the full width.
        const int left = room.width() * column / inRow;
        const int right = room.width() * (column + 1) / inRow;
        const int top = room.height() * row / rows;
        const int bottom = room.height() * (row + 1) / rows;
        QMdiSubWindow* sub = windows.at(i);
        // A maximized window is restored first, so the geometry given applies to a normal window.
        if (sub->isMaximized())
            sub->showNormal();
        sub->setGeometry(QRect(left, top, right - left, bottom - top));
        // The geometry the window actually took is stored, not the rectangle that was asked for,
        // so stillTiled compares like with like.
        placed.insert(sub, sub->geometry());
    }
}

bool ChartTiler::stillTiled() const
{
    if (placed.isEmpty())
        return false;
    const QList<QMdiSubWindow*> windows = tiledWindows();
    // A window opened, closed or minimized since the last tiling changes the count and ends
    // retiling on resize.
    if (windows.size() != placed.size())
        return false;
    for (QMdiSubWindow* sub : windows) {
        const auto it = placed.constFind(sub);
        if (it == placed.cend() || it.value() != sub->geometry())
            return false;
    }
    return true;
}

bool ChartTiler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == viewport && area && stillTiled())
        tile();
    // The event always passes on; the filter only watches it.
    return QObject::eventFilter(watched, event);
}
