#pragma once

// GUI lateness as the benchmarks measure it: a probe on a fixed schedule,
// due times start + k x period. When it fires, every due time passed since
// the last firing is one sample, so a stalled GUI yields more samples, not
// fewer.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

class FixedScheduleProbe
{
public:
    explicit FixedScheduleProbe(int periodMs)
        : periodNs(qint64(periodMs) * 1000000)
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] { fire(); });
    }

    void start()
    {
        samples.clear();
        next = 1;
        clock.start();
        timer.start(int(periodNs / 1000000));
    }

    void stop() { timer.stop(); }

    // Milliseconds late, one entry per due time.
    const std::vector<double>& lateness() const { return samples; }

private:
    void fire()
    {
        const qint64 now = clock.nsecsElapsed();
        for (; next * periodNs <= now; ++next)
            samples.push_back((now - next * periodNs) / 1e6);
        timer.start(int((next * periodNs - now + 999999) / 1000000));
    }

    const qint64 periodNs;
    QTimer timer;
    QElapsedTimer clock;
    qint64 next = 1;
    std::vector<double> samples;
};

// The p-th percentile (0..1) by rank; 0 for no values.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(p * values.size()));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}
