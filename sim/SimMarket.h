#pragma once

#include "SimInstrument.h"
#include "SimPriceWalk.h"

#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>
#include <vector>

// The symbols the simulated broker quotes and their prices: a random walk
// of each bid at a chosen rate of moves a second, reproducible from a seed,
// and a hook that sets a bid outright, so a test or a demo can drive the
// price to a chosen level. Each symbol's walk has a past of its own (see
// SimPriceWalk), which the chart history and past trades are read from.
class SimMarket : public QObject
{
    Q_OBJECT

public:
    // Every symbol the broker knows, at its starting price.
    static QList<SimInstrument> catalogue();

    // symbols: the names to quote, all of the catalogue when empty; unknown
    // names are left out. movesPerSecond 0 holds the prices still. The past
    // passes through the waypoints.
    SimMarket(const QStringList& symbols, double movesPerSecond, quint32 seed,
              const QList<SimPriceWalk::Waypoint>& waypoints = {}, QObject* parent = nullptr);

    const QList<SimInstrument>& instruments() const { return m_instruments; }
    const SimInstrument* find(const QString& symbol) const;
    // Sets a symbol's bid (rounded to its digits, above zero); false for a
    // symbol not quoted.
    bool setBid(const QString& symbol, double bid);
    // The bid of a symbol at a time of the past (0 for a symbol not quoted).
    double bidAt(const QString& symbol, qint64 time);
    // A symbol's bars of period seconds from first to last (times that are
    // multiples of the period).
    QList<SimPriceWalk::Bar> bars(const QString& symbol, qint64 first, qint64 last, qint64 period);

signals:
    void quoteChanged(const QString& symbol);

private:
    void walk();
    void move(int index, double bid);
    int indexOf(const QString& symbol) const;

    QList<SimInstrument> m_instruments;
    std::vector<SimPriceWalk> m_walks; // one for each instrument, in the same order
    QRandomGenerator m_random;
    QTimer m_timer;
    double m_moveChance = 0.0; // of each symbol on each timer tick
};
