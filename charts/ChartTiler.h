#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>

class QMdiArea;
class QMdiSubWindow;

// Lays the chart area's windows out side by side in rows, in the order they
// were opened (the area's own tiling follows the order they were last
// active, so a reconnect that activates them anew shuffled them). Every
// window fits the visible area exactly, the rows fill its height and the
// windows of the last row its width, so no window reaches past the area
// and no scroll bar appears. While the windows stay where it put them, the
// layout follows the area's size (the first login tiles before the main
// window has its final size).
class ChartTiler : public QObject
{
    Q_OBJECT

public:
    explicit ChartTiler(QMdiArea* area, QObject* parent = nullptr);

    void tile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QMdiSubWindow*> tiledWindows() const;
    bool stillTiled() const;

    QPointer<QMdiArea> area;
    // Kept apart from the area: while the area is torn down its viewport's
    // last events must not call into the half-destroyed area.
    QPointer<QWidget> viewport;
    QHash<const QMdiSubWindow*, QRect> placed; // where the last tiling put each window
};
