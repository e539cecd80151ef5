/*
 * Holds the quoted instruments and moves their bids. The constructor picks instruments from
 * catalogue(), gives each a SimPriceWalk for its past prices, and starts a timer that calls walk()
 * every WalkTickMs. Every bid change, random or set, goes through move(), which clamps, rounds,
 * widens the day range, records the bid into the walk and emits quoteChanged. Lookups by name go
 * through indexOf(), which relies on m_instruments and m_walks sharing indices.
 */
#include "SimMarket.h"

#include <QDateTime>
#include <cmath>

namespace {

constexpr int WalkTickMs = 100;
// A market held still still shows a past that moved at the default rate.
constexpr double PastMovesPerSecond = 3.0;

} // namespace

// dayHigh and dayLow are left at zero here; the constructor sets them to the opening bid.
QList<SimInstrument> SimMarket::catalogue()
{
    // name, description, path, digits, contract size, bid, spread, step, commission a lot a side
    return {
        {"EURUSD", "Euro vs US Dollar", "Forex\\Majors", 5, 100000, 1.08450, 0.00012, 0.00004, 3.0},
        {"GBPUSD", "Pound Sterling vs US Dollar", "Forex\\Majors", 5, 100000, 1.26720, 0.00015, 0.00005, 3.0},
        {"USDJPY", "US Dollar vs Japanese Yen", "Forex\\Majors", 3, 100000, 151.320, 0.014, 0.006, 3.0},
        {"USDCHF", "US Dollar vs Swiss Franc", "Forex\\Majors", 5, 100000, 0.90110, 0.00016, 0.00004, 3.0},
        {"AUDUSD", "Australian Dollar vs US Dollar", "Forex\\Majors", 5, 100000, 0.65480, 0.00014, 0.00003, 3.0},
        {"USDCAD", "US Dollar vs Canadian Dollar", "Forex\\Majors", 5, 100000, 1.35640, 0.00018, 0.00004, 3.0},
        {"NZDUSD", "New Zealand Dollar vs US Dollar", "Forex\\Majors", 5, 100000, 0.59870, 0.00020, 0.00003, 3.0},
        {"EURGBP", "Euro vs Pound Sterling", "Forex\\Crosses", 5, 100000, 0.85580, 0.00017, 0.00003, 3.0},
        {"XAUUSD", "Gold vs US Dollar", "Metals", 2, 100, 2330.45, 0.30, 0.25, 5.0},
        {"US500", "US 500 Index", "CFD\\Indices", 1, 1, 5210.5, 0.5, 0.8, 0.05},
        {"GER40", "Germany 40 Index", "CFD\\Indices", 1, 1, 18150.0, 1.0, 2.0, 0.05},
        {"UKOIL", "Brent Crude Oil", "CFD\\Energies", 2, 1000, 83.45, 0.04, 0.03, 2.0},
    };
}

SimMarket::SimMarket(const QStringList& symbols, double movesPerSecond, quint32 seed,
                     const QList<SimPriceWalk::Waypoint>& waypoints, QObject* parent)
    : QObject(parent)
    , m_random(seed)
{
    for (const SimInstrument& instrument : catalogue()) {
        // An empty list takes the whole catalogue, and names absent from the catalogue are
        // ignored.
        if (symbols.isEmpty() || symbols.contains(instrument.name))
            m_instruments.append(instrument);
    }
    // Each live move is even within +-step, so a minute of them spreads
    // step * sqrt(moves a minute / 3).
    const double movesPerMinute = 60.0 * (movesPerSecond > 0.0 ? movesPerSecond : PastMovesPerSecond);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    m_walks.reserve(size_t(m_instruments.size()));
    for (SimInstrument& instrument : m_instruments) {
        instrument.dayHigh = instrument.bid;
        instrument.dayLow = instrument.bid;
        // Each walk is built in the same order as m_instruments and with the same seed.
        m_walks.emplace_back(instrument, now, instrument.step * std::sqrt(movesPerMinute / 3.0), seed, waypoints);
    }
    // The chance that an instrument moves on one tick: 3 moves a second over 100 ms ticks gives
    // 0.3, and 10 or more a second caps it at 1.
    m_moveChance = qBound(0.0, movesPerSecond * WalkTickMs / 1000.0, 1.0);
    connect(&m_timer, &QTimer::timeout, this, &SimMarket::walk);
    // At zero the timer never starts, so bids change only through setBid().
    if (m_moveChance > 0.0)
        m_timer.start(WalkTickMs);
}

int SimMarket::indexOf(const QString& symbol) const
{
    for (int i = 0; i < m_instruments.size(); ++i) {
        if (m_instruments.at(i).name == symbol)
            return i;
    }
    return -1;
}

const SimInstrument* SimMarket::find(const QString& symbol) const
{
    const int index = indexOf(symbol);
    return index >= 0 ? &m_instruments.at(index) : nullptr;
}

bool SimMarket::setBid(const QString& symbol, double bid)
{
    const int index = indexOf(symbol);
    if (index < 0)
        return false;
    move(index, bid);
    return true;
}

double SimMarket::bidAt(const QString& symbol, qint64 time)
{
    const int index = indexOf(symbol);
    // An unknown symbol gives 0.0 rather than a price.
    return index >= 0 ? m_walks[size_t(index)].bidAt(time, QDateTime::currentSecsSinceEpoch()) : 0.0;
}

QList<SimPriceWalk::Bar> SimMarket::bars(const QString& symbol, qint64 first, qint64 last, qint64 period)
{
    const int index = indexOf(symbol);
    // An unknown symbol, or a period of zero or less, gives no bars.
    if (index < 0 || period <= 0)
        return {};
    return m_walks[size_t(index)].bars(first, last, period, QDateTime::currentSecsSinceEpoch());
}

void SimMarket::walk()
{
    for (int i = 0; i < m_instruments.size(); ++i) {
        if (m_random.generateDouble() >= m_moveChance)
            continue;
        const SimInstrument& instrument = m_instruments.at(i);
        // generateDouble() in [0, 1) maps to [-1, 1), so the move is even within one step either
        // way.
        move(i, instrument.bid + instrument.step * (m_random.generateDouble() - 0.5) * 2);
    }
}

void SimMarket::move(int index, double bid)
{
    SimInstrument& instrument = m_instruments[index];
    // The bid never drops below one step, and is then rounded to the symbol's digits.
    instrument.bid = instrument.rounded(qMax(instrument.step, bid));
    instrument.dayHigh = qMax(instrument.dayHigh, instrument.bid);
    instrument.dayLow = qMin(instrument.dayLow, instrument.bid);
    // The walk records the rounded bid at the current second.
    m_walks[size_t(index)].record(instrument.bid, QDateTime::currentSecsSinceEpoch());
    emit quoteChanged(instrument.name);
}
