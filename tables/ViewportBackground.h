#pragma once

#include <QObject>
#include <QRect>

class QAbstractItemDelegate;
class QAbstractScrollArea;

// Fills a view's viewport background itself, one rectangle of the update
// region at a time, each under its own clip. Qt fills the region under the
// paint event's clip, and with the many small rectangles of a quote batch
// (the cells that changed) every fill then goes span by span. Where the
// cells paint their own background, only what lies beyond them is filled.
class ViewportBackground : public QObject
{
    Q_OBJECT

public:
    // Takes over the viewport's background fill; the viewport is then
    // opaque, so nothing under it repaints either.
    static void install(QAbstractScrollArea* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ViewportBackground(QAbstractScrollArea* view);
    QRect cellsPaintingTheirBackground() const;
    static bool drawsRows(const QAbstractItemDelegate* delegate);

    QAbstractScrollArea* m_view;
};
