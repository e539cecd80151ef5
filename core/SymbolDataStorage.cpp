#include "SymbolDataStorage.h"

#include "OwnerThread.h"
#include "Protocol.h"

#include <QJsonArray>
#include <QReadLocker>
#include <QWriteLocker>

SymbolDataStorage::SymbolDataStorage(QObject* parent)
    : QObject(parent)
{}

TickData SymbolDataStorage::tick(const QString& symbol) const
{
    QReadLocker locker(&lock);
    return latestTicks.value(symbol);
}

QStringList SymbolDataStorage::symbols() const
{
    QReadLocker locker(&lock);
    return symbolMap.keys();
}

QStringList SymbolDataStorage::shownSymbols() const
{
    QReadLocker locker(&lock);
    QStringList names;
    for (auto it = symbolMap.cbegin(); it != symbolMap.cend(); ++it) {
        if (it->shown)
            names.append(it.key());
    }
    return names;
}

SymbolInfo SymbolDataStorage::symbolInfo(const QString& symbol) const
{
    QReadLocker locker(&lock);
    return symbolMap.value(symbol);
}

int SymbolDataStorage::digits(const QString& symbol) const
{
    QReadLocker locker(&lock);
    const auto it = symbolMap.constFind(symbol);
    return it == symbolMap.cend() ? 0 : it->digits;
}

QStringList SymbolDataStorage::marketWatchSymbols() const
{
    QReadLocker locker(&lock);
    return marketWatchLocked();
}

int SymbolDataStorage::tickCount() const
{
    QReadLocker locker(&lock);
    return latestTicks.size();
}

QStringList SymbolDataStorage::marketWatchLocked() const
{
    return QStringList(marketWatch.cbegin(), marketWatch.cend());
}

void SymbolDataStorage::onSymbolListReceived(const QJsonObject& reply)
{
    VELMARIX_OWNER_THREAD_ONLY();
    const QJsonArray array = reply.value(Protocol::Key::Array).toArray();
    QMap<QString, SymbolInfo> parsed;
    bool changed = false;
    {
        QReadLocker locker(&lock);
        for (const QJsonValue& element : array) {
            const SymbolInfo info = SymbolInfo::fromJson(element.toObject());
            if (info.name.isEmpty())
                continue;
            const auto stored = symbolMap.constFind(info.name);
            if (stored == symbolMap.cend() || *stored != info)
                changed = true;
            parsed.insert(info.name, info);
        }
    }
    if (sameSymbols(parsed, changed))
        return;

    QStringList list;
    QList<TickData> early;
    {
        QWriteLocker locker(&lock);
        symbolMap = parsed;
        pruneTicksLocked();
        early = takeListedEarlyLocked();
        list = rebuildMarketWatch();
    }
    emit symbolListChanged(list);
    emit symbolSettingChanged();
    if (!early.isEmpty())
        emit ticksUpdated(early);
}

bool SymbolDataStorage::sameSymbols(const QMap<QString, SymbolInfo>& parsed, bool changed) const
{
    if (changed)
        return false;
    QReadLocker locker(&lock);
    return parsed.keys() == symbolMap.keys();
}

// Every symbol shown; the two major pairs and their variants lead the list.
QStringList SymbolDataStorage::rebuildMarketWatch()
{
    QVector<QString> front;
    QVector<QString> back;
    for (auto it = symbolMap.begin(); it != symbolMap.end(); ++it) {
        const QString& name = it.key();
        const bool major = name.contains(QLatin1String("EURUSD"), Qt::CaseInsensitive)
                           || name.contains(QLatin1String("GBPUSD"), Qt::CaseInsensitive);
        (major ? front : back).append(name);
        it->shown = true;
    }
    marketWatch = front + back;
    return marketWatchLocked();
}

// Ticks of symbols the list no longer names would otherwise stay for ever.
void SymbolDataStorage::pruneTicksLocked()
{
    for (auto it = latestTicks.begin(); it != latestTicks.end();) {
        if (symbolMap.contains(it.key()))
            ++it;
        else
            it = latestTicks.erase(it);
    }
}

void SymbolDataStorage::holdEarlyLocked(const TickData& tick)
{
    if (earlyTicks.size() < MaxEarlyTicks || earlyTicks.contains(tick.symbol))
        earlyTicks.insert(tick.symbol, tick);
}

// The held quotes of listed symbols become their latest; the rest go.
QList<TickData> SymbolDataStorage::takeListedEarlyLocked()
{
    QList<TickData> listed;
    for (const TickData& tick : qAsConst(earlyTicks)) {
        if (symbolMap.contains(tick.symbol) && !latestTicks.contains(tick.symbol)) {
            latestTicks.insert(tick.symbol, tick);
            listed.append(tick);
        }
    }
    earlyTicks.clear();
    return listed;
}

bool SymbolDataStorage::isSound(const TickData& tick)
{
    if (tick.symbol.isEmpty())
        return false;
    const QString flaw = tick.flaw();
    if (flaw.isEmpty())
        return true;
    flawLog.report(
        LogText(QT_TRANSLATE_NOOP("Journal", "Ignored a price of %1: %2"), {tick.symbol, flaw}).withWordAt(1));
    return false;
}

// The quote is kept at once, so a lookup between batches is current; it is
// announced with the next batch only, so no receiver sees it twice. Before
// the symbol list arrives nothing is known: such a quote comes again with
// the symbol's next price.
void SymbolDataStorage::onSymbolPriceReceived(const QJsonObject& reply)
{
    VELMARIX_OWNER_THREAD_ONLY();
    const TickData tick = TickData::fromJson(reply);
    if (!isSound(tick))
        return;
    QWriteLocker locker(&lock);
    if (symbolMap.contains(tick.symbol))
        latestTicks.insert(tick.symbol, tick);
}

// A batch of sound quotes of listed symbols, the usual one, is passed on
// as it came, unshared: copying a hundred quotes cost more than storing
// them. Only const access, then, until a quote must go.
void SymbolDataStorage::onUpdatedTicks(const QList<TickData>& ticks)
{
    VELMARIX_OWNER_THREAD_ONLY();
    QList<TickData> accepted = ticks;
    for (int i = 0; i < accepted.size();) {
        if (isSound(accepted.at(i)))
            ++i;
        else
            accepted.removeAt(i);
    }
    {
        QWriteLocker locker(&lock);
        for (int i = 0; i < accepted.size();) {
            const TickData& tick = accepted.at(i);
            // A symbol with a quote is listed (unlisted ones are pruned):
            // most ticks cost this one lookup.
            const auto latest = latestTicks.find(tick.symbol);
            if (latest != latestTicks.end()) {
                *latest = tick;
                ++i;
            } else if (symbolMap.contains(tick.symbol)) {
                latestTicks.insert(tick.symbol, tick);
                ++i;
            } else {
                holdEarlyLocked(tick);
                accepted.removeAt(i);
            }
        }
    }
    if (!accepted.isEmpty())
        emit ticksUpdated(accepted);
}

void SymbolDataStorage::setSymbolShown(const QString& symbol, bool shown)
{
    VELMARIX_OWNER_THREAD_ONLY();
    {
        QWriteLocker locker(&lock);
        const auto info = symbolMap.find(symbol);
        if (info != symbolMap.end())
            info->shown = shown;
        const int index = marketWatch.indexOf(symbol);
        if (index >= 0 && !shown)
            marketWatch.remove(index);
        else if (index < 0 && shown)
            marketWatch.append(symbol);
        else
            return;
    }
    emit symbolShownChanged(symbol, shown);
}

void SymbolDataStorage::setShownSymbols(const QSet<QString>& shown)
{
    VELMARIX_OWNER_THREAD_ONLY();
    QStringList list;
    {
        QWriteLocker locker(&lock);
        if (!applyShownLocked(shown))
            return;
        list = marketWatchLocked();
    }
    emit symbolListChanged(list);
}

// One pass over the list drops the first entry of each newly hidden
// symbol; the newly shown ones follow in ascending order. Names the map
// lacks stay where they are. Answers whether the list changed.
bool SymbolDataStorage::applyShownLocked(const QSet<QString>& shown)
{
    QSet<QString> toHide;
    for (auto it = symbolMap.begin(); it != symbolMap.end(); ++it) {
        it->shown = shown.contains(it.key());
        if (!it->shown)
            toHide.insert(it.key());
    }
    QVector<QString> kept;
    kept.reserve(marketWatch.size());
    QSet<QString> listed;
    listed.reserve(marketWatch.size());
    for (const QString& name : qAsConst(marketWatch)) {
        listed.insert(name);
        // remove() answers whether the name was there: only its first entry goes.
        if (!toHide.remove(name))
            kept.append(name);
    }
    for (auto it = symbolMap.cbegin(); it != symbolMap.cend(); ++it) {
        if (it->shown && !listed.contains(it.key()))
            kept.append(it.key());
    }
    if (kept == marketWatch)
        return false;
    marketWatch = kept;
    return true;
}

void SymbolDataStorage::setMarketWatchSymbols(const QStringList& names, bool notify)
{
    VELMARIX_OWNER_THREAD_ONLY();
    setMarketWatchVector(QVector<QString>(names.cbegin(), names.cend()), notify);
}

void SymbolDataStorage::setMarketWatchVector(const QVector<QString>& names, bool notify)
{
    VELMARIX_OWNER_THREAD_ONLY();
    QStringList list;
    {
        QWriteLocker locker(&lock);
        marketWatch = names;
        list = marketWatchLocked();
    }
    if (notify)
        emit symbolListChanged(list);
}

void SymbolDataStorage::clear()
{
    VELMARIX_OWNER_THREAD_ONLY();
    QWriteLocker locker(&lock);
    marketWatch.clear();
    symbolMap.clear();
    latestTicks.clear();
    earlyTicks.clear();
}

void SymbolDataStorage::clearSymbols()
{
    VELMARIX_OWNER_THREAD_ONLY();
    clear();
}
