#pragma once

// A widget as its window shows it once pending paints are done (the
// window's back buffer, not a fresh paint as QWidget::grab makes): only
// what a change asked to repaint has changed there.

#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

inline QImage shownOnScreen(QWidget& widget)
{
    QCoreApplication::processEvents();
    QWidget* window = widget.window();
    const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
    return screen.copy(QRect(widget.mapTo(window, QPoint(0, 0)), widget.size())).convertToFormat(QImage::Format_RGB32);
}

// The widget painted whole, in the same format.
inline QImage paintedWhole(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
