#pragma once

// When the quotes a table shows reach the screen. A paint of the table's
// viewport is watched as it happens: every row in view whose quote cell the
// paint covers is read then (the text the cell is being painted with), and
// counts as on screen once the event that caused the paint has been handled
// whole, i.e. once the window's back buffer went to the window system.
// SettlingApplication tells the log when that is.

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QTableView>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class ShownQuoteLog : public QObject
{
public:
    // A shown cell's text as a quote number of the row's stream; 0 when it
    // is none of the stream's.
    using Decode = std::function<int(int row, const QString& text)>;

    struct Shown
    {
        qint64 atNs = 0;
        int row = 0;
        int quote = 0;
    };

    // A quote sent to a row: its number in the row's stream (numbers grow
    // with each quote of a row) and when it went out.
    struct Sent
    {
        int row = 0;
        int quote = 0;
        qint64 atNs = 0;
    };

    struct Latencies
    {
        std::vector<double> ms; // one per quote shown, in the order sent
        qint64 neverShown = 0;
    };

    ShownQuoteLog(QTableView* table, int column, Decode decode)
        : m_table(table)
        , m_column(column)
        , m_decode(std::move(decode))
    {
        table->viewport()->installEventFilter(this);
    }

    void setRecording(bool on)
    {
        m_recording = on;
        m_pending.clear();
    }

    // The event being handled is done: what its paints drew is on screen.
    // Called on the table's thread only: the paints were read there.
    void settled()
    {
        if (m_pending.empty())
            return;
        const qint64 now = monotonicNs();
        for (const auto& [row, quote] : m_pending)
            m_shown.push_back(Shown{now, row, quote});
        m_pending.clear();
    }

    const std::vector<Shown>& shown() const { return m_shown; }

    // The first and last row in view.
    std::pair<int, int> rowsInView() const
    {
        const int first = qMax(0, m_table->rowAt(0));
        const int last = m_table->rowAt(m_table->viewport()->height() - 1);
        return {first, last < 0 ? m_table->model()->rowCount() - 1 : last};
    }

    // Each sent quote's time from its send to the first time its row showed
    // it or a later quote of the row (a quote replaced before a paint is as
    // late as the row looked stale); a quote of a row that showed nothing
    // as new after its send is never shown. `shown` in the order recorded,
    // rows below `rows`.
    static Latencies latencies(const std::vector<Sent>& sent, const std::vector<Shown>& shown, int rows)
    {
        // Per row: the times its newest quote so far went on screen.
        std::vector<std::vector<Shown>> newest(size_t(qMax(0, rows)));
        for (const Shown& s : shown) {
            if (s.row < 0 || s.row >= rows)
                continue;
            auto& row = newest[size_t(s.row)];
            if (row.empty() || s.quote > row.back().quote)
                row.push_back(s);
        }
        Latencies result;
        for (const Sent& quote : sent) {
            if (quote.row < 0 || quote.row >= rows)
                continue;
            const auto& row = newest[size_t(quote.row)];
            const auto at = std::lower_bound(row.begin(), row.end(), quote.quote,
                                             [](const Shown& s, int q) { return s.quote < q; });
            if (at == row.end())
                ++result.neverShown;
            else
                result.ms.push_back((at->atNs - quote.atNs) / 1e6);
        }
        return result;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!m_recording || event->type() != QEvent::Paint)
            return false;
        const QRegion painted = static_cast<QPaintEvent*>(event)->region();
        const auto [first, last] = rowsInView();
        for (int row = first; row <= last; ++row) {
            const QModelIndex cell = m_table->model()->index(row, m_column);
            if (!painted.intersects(m_table->visualRect(cell)))
                continue;
            const int quote = m_decode(row, cell.data().toString());
            if (quote > 0)
                m_pending.emplace_back(row, quote);
        }
        return false;
    }

private:
    QTableView* m_table;
    int m_column;
    Decode m_decode;
    bool m_recording = false;
    std::vector<std::pair<int, int>> m_pending;
    std::vector<Shown> m_shown;
};

// Tells a ShownQuoteLog when each event the GUI thread handles from its
// event loop is done (an event sent while another is handled is part of
// that one). Other threads' events pass here too, on their own threads, at
// any moment: they are no part of what the window shows, and counting them
// in would hold the GUI thread's events open while one of them runs (or
// settle the paints on that thread, when it ends).
class SettlingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    void setLog(ShownQuoteLog* log) { m_log = log; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        if (--m_depth == 0 && m_log)
            m_log->settled();
        return handled;
    }

private:
    ShownQuoteLog* m_log = nullptr;
    int m_depth = 0; // the GUI thread's only
};
