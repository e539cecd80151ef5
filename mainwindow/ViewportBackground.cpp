/*
 * Paints a scroll view's viewport background itself: install marks the viewport opaque so Qt skips
 * its own fill, and an event filter fills each rectangle of every paint event's region with the
 * palette's background brush before the view draws.
 */
#include "ViewportBackground.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>

ViewportBackground::ViewportBackground(QObject* parent)
    : QObject(parent)
{
}

void ViewportBackground::install(QAbstractScrollArea* view)
{
    QWidget* viewport = view->viewport();
    viewport->setAttribute(Qt::WA_OpaquePaintEvent);
    // The filter is the viewport's child, so it is deleted along with the viewport.
    viewport->installEventFilter(new ViewportBackground(viewport));
}

// Runs before the view paints its cells over the background.
bool ViewportBackground::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return false;
    auto* viewport = static_cast<QWidget*>(watched);
    const QBrush brush = viewport->palette().brush(viewport->backgroundRole());
    QPainter painter(viewport);
    for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
        painter.setClipRect(rect);
        painter.fillRect(rect, brush);
    }
    return false;
}
