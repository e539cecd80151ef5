#pragma once

#include "LogThrottle.h"
#include "SymbolInfo.h"
#include "TickData.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QSet>
#include <QStringList>
#include <QVector>

// The symbols of the logged-in account, their latest quotes and the
// market-watch list. Quotes are kept only for symbols of the symbol list
// and only when sound (TickData::flaw), so a server cannot grow the tick
// map with invented names or spoil a good quote with a broken frame.
// A quote may be flushed before the symbol list that preceded it on the
// wire has been delivered; a bounded few such quotes wait for the next
// list and are announced with it. Written on the GUI thread; the script
// thread reads copies. No signal goes out while the lock is held, since receivers read
// the store again.
//
// Threads: any thread may call the const methods (copies under the lock);
// every method that changes the store belongs to its own thread (the GUI
// thread) and checks it.
class SymbolDataStorage : public QObject
{
    Q_OBJECT

public:
    explicit SymbolDataStorage(QObject* parent = nullptr);

    // Copies; a name the store lacks yields a default record and inserts nothing.
    TickData tick(const QString& symbol) const;
    QStringList symbols() const;
    QStringList shownSymbols() const;
    SymbolInfo symbolInfo(const QString& symbol) const;
    int digits(const QString& symbol) const;
    QStringList marketWatchSymbols() const;
    // How many symbols have a stored quote.
    int tickCount() const;

    void onSymbolListReceived(const QJsonObject& reply);
    void onSymbolPriceReceived(const QJsonObject& reply);

    // One symbol shown (its entry joins the end of the market-watch list)
    // or hidden (its first entry leaves it), announced by
    // symbolShownChanged alone: a list of tens of thousands of symbols is
    // not sent again for one name.
    void setSymbolShown(const QString& symbol, bool shown);
    // A whole selection in one change: every symbol of the map is shown
    // exactly when `shown` names it. The market-watch list ends as calling
    // setSymbolShown for each symbol in ascending order would leave it, and
    // is announced once, if it changed. Linear in the list and the map.
    void setShownSymbols(const QSet<QString>& shown);
    void setMarketWatchSymbols(const QStringList& names, bool notify);
    void setMarketWatchVector(const QVector<QString>& names, bool notify);
    void clear();
    void clearSymbols();

public slots:
    void onUpdatedTicks(const QList<TickData>& ticks);

signals:
    // Each batch of ticks, once: the one tick route of the terminal.
    void ticksUpdated(QList<TickData> ticks);
    void symbolListChanged(QStringList symbols);
    // The market-watch list changed by one entry of `symbol`: appended
    // when `shown`, its first entry removed when not.
    void symbolShownChanged(QString symbol, bool shown);
    void symbolSettingChanged();

private:
    // Sound: a flawed quote is logged now and then (never under the lock).
    bool isSound(const TickData& tick);
    void pruneTicksLocked();
    void holdEarlyLocked(const TickData& tick);
    QList<TickData> takeListedEarlyLocked();
    bool sameSymbols(const QMap<QString, SymbolInfo>& parsed, bool changed) const;
    QStringList rebuildMarketWatch();
    QStringList marketWatchLocked() const;
    bool applyShownLocked(const QSet<QString>& shown);

    QVector<QString> marketWatch;
    QMap<QString, SymbolInfo> symbolMap;
    QHash<QString, TickData> latestTicks; // of listed symbols only
    // Quotes of names not (yet) listed, newest per name, at most MaxEarlyTicks.
    QMap<QString, TickData> earlyTicks;
    static constexpr int MaxEarlyTicks = 256;
    mutable QReadWriteLock lock;
    LogThrottle flawLog{QStringLiteral("Terminal"), 10000};
};
