#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <functional>

class QWidget;

// One redraw clock for every chart window of the program. A chart with
// something new asks for the next frame; each frame (every FrameMs) draws
// every chart that asked, once. A pass of the event loop draws charts until
// it has spent PassBudgetMs, then leaves the rest to the next pass: a whole
// replot, which takes longer, is drawn alone in its pass, so ten charts
// never hold the GUI thread for ten replots in a row, while the live
// redraws of a tick batch, a fraction of a millisecond each, land in one
// pass, and the window is composed and flushed once for them, not once
// per chart.
// Runs only while a chart waits: an idle program costs no wake-ups.
class ChartFrameClock : public QObject
{
    Q_OBJECT

public:
    static constexpr int FrameMs = 50;
    static constexpr int PassBudgetMs = 1;

    // The GUI thread's clock; it goes with the application object.
    static ChartFrameClock* instance();

    // `draw` runs once at the next frame for `chart` (later asks before
    // that frame are the same ask), unless the chart goes first. `light`
    // tells whether the draw would be a quick one (a live redraw, not a
    // whole replot).
    void request(QWidget* chart, const std::function<void()>& draw, const std::function<bool()>& light = {});
    void cancel(QWidget* chart);
    bool isRequested(const QWidget* chart) const;
    // Starts the frame now, when a frame is due (FrameMs after the last
    // began), and draws its light asks at once: a tick batch's live
    // redraws then happen in the pass that took the batch, and the window
    // is composed and flushed once for the tables and the charts together.
    // Whole replots wait for the next pass, as in any frame, so that the
    // batch's pass does not grow by one.
    void drawDueFrame();

private:
    explicit ChartFrameClock(QObject* parent);

    struct Ask
    {
        QPointer<QWidget> chart;
        std::function<void()> draw;
        std::function<bool()> light;
    };

    void startFrame();
    void drawNext();
    static int indexOf(const QVector<Ask>& asks, const QWidget* chart);

    QTimer m_frame;            // single shot: armed while a chart waits
    QElapsedTimer m_lastFrame; // since the last frame began
    QTimer m_step;             // zero-time: the next chart of the frame
    QVector<Ask> m_waiting;    // for the next frame
    QVector<Ask> m_drawing;    // the frame being drawn, one per pass
};
