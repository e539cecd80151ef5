#include "SimMarket.h"

namespace {

constexpr int WalkTickMs = 100;

} // namespace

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

SimMarket::SimMarket(const QStringList& symbols, double movesPerSecond, quint32 seed, QObject* parent)
    : QObject(parent)
    , m_random(seed)
{
    for (const SimInstrument& instrument : catalogue()) {
        if (symbols.isEmpty() || symbols.contains(instrument.name))
            m_instruments.append(instrument);
    }
    for (SimInstrument& instrument : m_instruments) {
        instrument.dayHigh = instrument.bid;
        instrument.dayLow = instrument.bid;
    }
    m_moveChance = qBound(0.0, movesPerSecond * WalkTickMs / 1000.0, 1.0);
    connect(&m_timer, &QTimer::timeout, this, &SimMarket::walk);
    if (m_moveChance > 0.0)
        m_timer.start(WalkTickMs);
}

const SimInstrument* SimMarket::find(const QString& symbol) const
{
    for (const SimInstrument& instrument : m_instruments) {
        if (instrument.name == symbol)
            return &instrument;
    }
    return nullptr;
}

bool SimMarket::setBid(const QString& symbol, double bid)
{
    for (SimInstrument& instrument : m_instruments) {
        if (instrument.name == symbol) {
            move(instrument, bid);
            return true;
        }
    }
    return false;
}

void SimMarket::walk()
{
    for (SimInstrument& instrument : m_instruments) {
        if (m_random.generateDouble() >= m_moveChance)
            continue;
        move(instrument, instrument.bid + instrument.step * (m_random.generateDouble() - 0.5) * 2);
    }
}

void SimMarket::move(SimInstrument& instrument, double bid)
{
    instrument.bid = instrument.rounded(qMax(instrument.step, bid));
    instrument.dayHigh = qMax(instrument.dayHigh, instrument.bid);
    instrument.dayLow = qMin(instrument.dayLow, instrument.bid);
    emit quoteChanged(instrument.name);
}
