#pragma once

#include "CandleSeries.h"
#include "CandleStick.h"
#include "ChartColor.h"
#include "ChartObjectData.h"
#include "LogThrottle.h"
#include "ChartSettingsFile.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>

class TradeClient;

// Candle history and chart settings of the account in use, in memory and in
// the account's folder.
//
// History: one series per symbol and period, filled from the account's
// files after setAccount, from the server's replies and from finished bars.
// All file work runs in order on one thread the manager owns and waits for
// when it goes; the GUI thread never blocks on a file. historyMutex guards
// the cache.
//
// Settings (colours per symbol, drawn objects and price levels per symbol
// and period) live on the GUI thread only. A write never replaces a section
// the cache has not loaded: it keeps what the file holds. A damaged settings
// file is kept aside ("<file>.damaged-<time>") with one journal line, and
// what was read whole goes into a new file.
//
// Threads: any thread may call candles(), series(), changedSince() and
// defaultColors() (copies under historyMutex). Every other method belongs to
// the manager's own thread (the GUI thread) and checks it: the requests
// asked for, the account, the settings and the file queue live there.
class ChartManager : public QObject
{
    Q_OBJECT

public:
    explicit ChartManager(TradeClient* client, QObject* parent = nullptr);
    ~ChartManager() override;

    // Bars kept per symbol and period, in memory and in its history file:
    // 200,000 (on M1 some twenty weeks of trading, on H1 over thirty years),
    // enough for any chart a person reads and a few tens of MB at most per
    // series in the terminal. A series may grow by an eighth more before it
    // is cut back to the cap, so that a live chart at the cap starts over
    // once per 25,000 new bars rather than on every one.
    static constexpr int MaxBars = 200000;
    static constexpr int MaxBarsSlack = MaxBars / 8;

    // Whether a symbol is one the server listed; set by the terminal. Unset,
    // every symbol counts as listed.
    void setSymbolCheck(std::function<bool(const QString&)> listed);
    // The open time of the earliest bar of the series changed since
    // `revision` (a value `current` gave before): the minimum of qint64 when
    // any bar may have changed (or `revision` is too old to tell), the
    // maximum when none did. `current` receives the revision now.
    qint64 changedSince(const QString& symbol, int period, quint64 revision, quint64* current) const;

    void requestChartHistory(const QString& symbol, int interval, qint64 from, qint64 to);
    // Oldest first; empty (and nothing inserted) when none is cached.
    QList<CandleStick> candles(const QString& symbol, int period) const;
    // The same bars, shared until written: a reader wanting a few of them
    // copies only those.
    CandleSeries series(const QString& symbol, int period) const;
    void setAccount(qint64 login, const QString& serverName);
    // Blocks until every queued file load, rewrite and append has finished.
    void waitForFileThreads();

    static QList<ChartColor> defaultColors();
    QList<ChartColor> chartColors(const QString& symbol, int period);
    QList<ChartObjectData> chartObjects(const QString& symbol, int period);
    void setChartColors(const QString& symbol, int period, const QList<ChartColor>& colors, bool save);
    void setChartObjects(const QString& symbol, int period, const QList<ChartObjectData>& objects, bool save);
    void setPriceLevels(const QString& symbol, int period, const QList<double>& levels, bool save);
    void saveChartSettings(const QString& symbol, int period);
    bool loadChartSettings(const QString& symbol, int period);
    bool writeChartSettings(const QString& symbol, int period);

public slots:
    // A chart-history reply as the server sent it: taken only for a listed
    // symbol and a period asked for, its bad bars left out.
    void onChartHistoryReply(const QJsonObject& reply);
    // Stores a reply's bars (from the server through onChartHistoryReply).
    void updateChartHistoryFromServer(const QJsonObject& chart_object);
    void appendCandleStick(const QString& symbol, int period, qlonglong timestamp, double open, double high, double low,
                           double close);

signals:
    void readyChartHistory(QString symbol, int period);
    // Around setAccount with another account: a chart window living on
    // saves its colours and drawings under the account before, then takes
    // the new account's.
    void accountAboutToChange();
    void accountChanged();

private:
    // The owner-thread test calls the private methods from a wrong thread.
    friend struct OwnerThreadProbe;
    // How a settings file read went: not there, whole, damaged and kept
    // aside, or damaged and stuck where it is (it could not be moved).
    enum class SettingsRead { Missing, Whole, KeptAside, Stuck };

    SettingsRead readSettingsFile(const QString& path, ChartSettingsFile::Content* content);
    QString historyPath(const QString& symbol, int period) const;
    QString settingsPath(const QString& symbol, int period) const;
    void runOnFileThread(std::function<void()> job);
    void loadAllHistory(quint64 forGeneration, const QString& folder);
    void storeLoadedSeries(quint64 forGeneration, const QString& symbol, int period, CandleSeries loaded);
    static void saveHistory(const QString& path, const CandleSeries& series);
    void queueSave(const QString& path, const CandleSeries& bars);
    void savePending(const QString& path);
    // Under historyMutex: records that `series` changed from bar `from` on.
    void noteChangeLocked(const QString& symbol, int period, int from, const CandleSeries& series);

    // Per series, the changes since `base` (revision, earliest time changed);
    // a change of every bar moves `base` and empties the list.
    struct ChangeLog
    {
        quint64 base = 0;
        QVector<QPair<quint64, qint64>> changes;
    };

    qint64 login = 0;
    QString serverName;
    TradeClient* client = nullptr;
    QMap<QString, QMap<int, CandleSeries>> history;
    QMap<QString, QList<ChartColor>> colors;
    QMap<QString, QMap<int, QList<ChartObjectData>>> objects;
    QMap<QString, QMap<int, QList<double>>> levels;
    mutable QMutex historyMutex;
    quint64 revision = 0;                           // under historyMutex
    QMap<QString, QMap<int, ChangeLog>> changeLogs; // under historyMutex
    std::function<bool(const QString&)> isListed;
    QSet<QPair<QString, int>> requested; // (symbol, period) asked for, on the GUI thread
    LogThrottle refusedLog{QStringLiteral("Terminal"), 10000};
    LogThrottle badBarsLog{QStringLiteral("Terminal"), 10000};
    // Bars waiting for the file thread, by file: one write takes them all.
    QMutex saveMutex;
    QMap<QString, CandleSeries> pendingSaves;
    // Raised on every account change and on destruction; file work started
    // for an earlier value belongs to another account and is dropped.
    std::atomic<quint64> generation{0};
    QThreadPool fileThread;
};
