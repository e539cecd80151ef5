#pragma once

#include "SimInstrument.h"

#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>

// The symbols the simulated broker quotes and their prices: a random walk
// of each bid at a chosen rate of moves a second, reproducible from a seed,
// and a hook that sets a bid outright, so a test or a demo can drive the
// price to a chosen level.
class SimMarket : public QObject
{
    Q_OBJECT

public:
    // Every symbol the broker knows, at its starting price.
    static QList<SimInstrument> catalogue();

    // symbols: the names to quote, all of the catalogue when empty; unknown
    // names are left out. movesPerSecond 0 holds the prices still.
    SimMarket(const QStringList& symbols, double movesPerSecond, quint32 seed, QObject* parent = nullptr);

    const QList<SimInstrument>& instruments() const { return m_instruments; }
    const SimInstrument* find(const QString& symbol) const;
    // Sets a symbol's bid (rounded to its digits, above zero); false for a
    // symbol not quoted.
    bool setBid(const QString& symbol, double bid);
    QRandomGenerator& random() { return m_random; }

signals:
    void quoteChanged(const QString& symbol);

private:
    void walk();
    void move(SimInstrument& instrument, double bid);

    QList<SimInstrument> m_instruments;
    QRandomGenerator m_random;
    QTimer m_timer;
    double m_moveChance = 0.0; // of each symbol on each timer tick
};
