/*
 * Keeps one shared clock that batches chart redraws into frames. request() queues an ask in
 * m_waiting and arms the single-shot frame timer; startFrame() moves the waiting asks into
 * m_drawing and starts the zero-interval step timer; drawNext() then draws from m_drawing once per
 * event-loop pass until the budget is spent. drawDueFrame() lets a caller start a due frame early
 * and draw only its light asks at once.
 */
#include "ChartFrameClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

ChartFrameClock* ChartFrameClock::instance()
{
    // Parented to the application object, so the clock dies with it; the QPointer then reads null
    // and a later call makes a new clock.
    static QPointer<ChartFrameClock> clock;
    if (!clock)
        clock = new ChartFrameClock(QCoreApplication::instance());
    return clock;
}

ChartFrameClock::ChartFrameClock(QObject* parent)
    : QObject(parent)
{
    m_frame.setSingleShot(true);
    m_frame.setInterval(FrameMs);
    m_step.setInterval(0);
    connect(&m_frame, &QTimer::timeout, this, &ChartFrameClock::startFrame);
    connect(&m_step, &QTimer::timeout, this, &ChartFrameClock::drawNext);
}

int ChartFrameClock::indexOf(const QVector<Ask>& asks, const QWidget* chart)
{
    for (int i = 0; i < asks.size(); ++i) {
        if (asks.at(i).chart == chart)
            return i;
    }
    return -1;
}

void ChartFrameClock::request(QWidget* chart, const std::function<void()>& draw, const std::function<bool()>& light)
{
    // A second ask for a chart already waiting or being drawn is dropped, so the first ask's draw
    // function is the one that runs.
    if (!chart || indexOf(m_waiting, chart) >= 0 || indexOf(m_drawing, chart) >= 0)
        return;
    m_waiting.append({chart, draw, light});
    if (!m_frame.isActive())
        m_frame.start();
}

void ChartFrameClock::cancel(QWidget* chart)
{
    const int waiting = indexOf(m_waiting, chart);
    if (waiting >= 0)
        m_waiting.remove(waiting);
    const int drawing = indexOf(m_drawing, chart);
    if (drawing >= 0)
        m_drawing.remove(drawing);
}

bool ChartFrameClock::isRequested(const QWidget* chart) const
{
    return indexOf(m_waiting, chart) >= 0 || indexOf(m_drawing, chart) >= 0;
}

// A frame still being drawn when the next is due takes the new asks on.
void ChartFrameClock::startFrame()
{
    // Stopped because drawDueFrame can start a frame before the armed timer fires, which would
    // otherwise start a second frame.
    m_frame.stop();
    m_lastFrame.start();
    m_drawing += m_waiting;
    m_waiting.clear();
    if (!m_drawing.isEmpty() && !m_step.isActive())
        m_step.start();
}

void ChartFrameClock::drawDueFrame()
{
    // hasExpired(FrameMs - 1) means at least FrameMs ms since the last frame began; at 30 ms it
    // returns and the armed timer starts the frame later.
    if (m_waiting.isEmpty() || (m_lastFrame.isValid() && !m_lastFrame.hasExpired(FrameMs - 1)))
        return;
    startFrame();
    QElapsedTimer pass;
    pass.start();
    for (int i = 0; i < m_drawing.size() && !pass.hasExpired(PassBudgetMs);) {
        const Ask& ask = m_drawing.at(i);
        // Heavy asks, and asks whose chart is gone, stay in place for drawNext.
        if (!ask.chart || !ask.light || !ask.light()) {
            ++i;
            continue;
        }
        // Taken out before drawing, so a draw that asks again lands in m_waiting for the next
        // frame.
        const Ask drawn = m_drawing.takeAt(i);
        drawn.draw();
    }
    if (m_drawing.isEmpty())
        m_step.stop();
}

void ChartFrameClock::drawNext()
{
    QElapsedTimer pass;
    pass.start();
    // The budget is checked only between draws, so each pass draws at least one chart, and a
    // replot over 1 ms is drawn alone.
    while (!m_drawing.isEmpty() && !pass.hasExpired(PassBudgetMs)) {
        const Ask ask = m_drawing.takeFirst();
        if (ask.chart)
            ask.draw();
    }
    if (m_drawing.isEmpty())
        m_step.stop();
}
