/*
 * Keeps candle series per symbol and period in memory and in the account's history files, and
 * keeps each chart's colours, drawn objects and price levels in its settings file. setAccount
 * clears the caches, raises generation and queues a load of the whole history folder on the single
 * file thread; each file read there goes back to the owner thread by a queued call, where
 * storeLoadedSeries merges it under historyMutex. Server replies pass onChartHistoryReply's
 * filter, merge into the cache, record a change for changedSince and queue one combined save per
 * file; finished bars arrive through appendCandleStick and are appended to the file. Settings are
 * read from the file on first use and written back section by section, and a write keeps any
 * section the cache never loaded.
 */
#include "ChartManager.h"

#include "AccountFileReader.h"
#include "ChartPaths.h"
#include "CandleHistoryFile.h"
#include "ChartColorRole.h"
#include "ChartSettingsFile.h"
#include "JsonRead.h"
#include "Logger.h"
#include "OwnerThread.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "TradeClient.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QMutexLocker>

#include <limits>

namespace {
// Pairs asked for are few (symbols times periods); a bound all the same.
constexpr int maxRequestedPairs = 100000;
// Changes remembered per series for the windows that show it.
constexpr int maxLoggedChanges = 64;
// Symbol names taken from server replies are cut to this many characters in journal lines.
constexpr int maxLoggedNameLength = 64;
} // namespace

ChartManager::ChartManager(TradeClient* client, QObject* parent)
    : QObject(parent)
    , client(client)
{
    // One thread: loads, rewrites and appends reach the files in the order
    // they were asked for.
    fileThread.setMaxThreadCount(1);
}

ChartManager::~ChartManager()
{
    ++generation; // a running load stops at its next file
    // The wait also covers queued saves and appends, and savePending's job captures this, so it
    // must finish before the manager is gone.
    fileThread.waitForDone();
}

void ChartManager::setSymbolCheck(std::function<bool(const QString&)> listed)
{
    VELMARIX_OWNER_THREAD_ONLY();
    isListed = std::move(listed);
}

void ChartManager::runOnFileThread(std::function<void()> job)
{
    fileThread.start(std::move(job));
}

void ChartManager::waitForFileThreads()
{
    VELMARIX_OWNER_THREAD_ONLY();
    fileThread.waitForDone();
}

// Empty when no account is set (login 0 or no server), when the symbol or period is unusable, or
// when ChartPaths yields no folder or name; every caller treats empty as "leave the disk alone".
QString ChartManager::historyPath(const QString& symbol, int period) const
{
    if (login == 0 || serverName.isEmpty() || symbol.isEmpty() || period <= 0)
        return QString();
    const QString folder = ChartPaths::historyFolder(serverName, login);
    const QString name = ChartPaths::historyFileName(symbol, period);
    return folder.isEmpty() || name.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

// Unlike historyPath, this does not check the account or symbol itself; it relies on ChartPaths
// giving an empty folder or name for them.
QString ChartManager::settingsPath(const QString& symbol, int period) const
{
    const QString folder = ChartPaths::settingsFolder(serverName, login);
    const QString name = ChartPaths::settingsFileName(symbol, period);
    return folder.isEmpty() || name.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

// The pair is recorded before the request is sent, so the reply passes onChartHistoryReply. An
// unlisted symbol is still requested but not recorded, so its reply is refused. Once
// maxRequestedPairs are recorded, new pairs are not added and their replies are refused too.
// Without a client the pair is recorded and nothing is sent.
void ChartManager::requestChartHistory(const QString& symbol, int interval, qint64 from, qint64 to)
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (symbol.isEmpty() || interval <= 0 || from < 0)
        return;
    if ((!isListed || isListed(symbol)) && requested.size() < maxRequestedPairs)
        requested.insert({symbol, interval});
    if (!client)
        return;
    client->sendJson(ProtocolRequests::chartHistory(symbol, interval, from, to));
}

QList<CandleStick> ChartManager::candles(const QString& symbol, int period) const
{
    return series(symbol, period).toList(); // the list is built outside the lock
}

// A copy taken under the lock, or an empty series; constFind means a lookup never inserts an entry
// into the maps.
CandleSeries ChartManager::series(const QString& symbol, int period) const
{
    QMutexLocker locker(&historyMutex);
    const auto bySymbol = history.constFind(symbol);
    if (bySymbol == history.cend())
        return {};
    const auto found = bySymbol->constFind(period);
    if (found == bySymbol->cend())
        return {};
    return *found;
}

void ChartManager::setAccount(qint64 newLogin, const QString& newServerName)
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (newLogin == login && newServerName == serverName)
        return;
    // Emitted while login and serverName still hold the old account, so listeners save to the old
    // account's settings paths.
    emit accountAboutToChange();
    login = newLogin;
    serverName = newServerName;
    {
        QMutexLocker locker(&historyMutex);
        history.clear();
        changeLogs.clear();
    }
    // Colours, objects and levels belong to the account they were read from.
    colors.clear();
    objects.clear();
    levels.clear();
    // The new generation makes any load of the previous account stop between files, and
    // storeLoadedSeries drops what it already queued.
    const quint64 current = ++generation;
    // A load is queued only for a real account; with login 0 or no server the cache stays empty.
    if (login != 0 && !serverName.isEmpty()) {
        const QString folder = ChartPaths::historyFolder(serverName, login);
        if (!folder.isEmpty())
            runOnFileThread([this, current, folder] { loadAllHistory(current, folder); });
    }
    emit accountChanged();
}

// File thread. Each series goes to the GUI thread, which drops it when the
// account changed meanwhile.
void ChartManager::loadAllHistory(quint64 forGeneration, const QString& folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        // Checked before each file, so an account change or the destructor ends the loop at the
        // next file and not only when the folder is done.
        if (generation != forGeneration)
            return;
        QString symbol;
        int period = 0;
        // Files whose names do not parse as a symbol and period are skipped.
        if (!ChartPaths::parseHistoryFileName(entry.fileName(), &symbol, &period))
            continue;
        // At most MaxBars of the newest records are read; screen then removes bad bars and returns
        // how many it removed, which is only journaled when it is not zero.
        QVector<CandleStick> bars = CandleHistoryFile::readNewest(entry.filePath(), MaxBars);
        QString flaw;
        if (const int dropped = CandleSeries::screen(bars, false, &flaw)) {
            Logger::instance()->log(QStringLiteral("Terminal"),
                                    LogText(QT_TRANSLATE_NOOP("Journal", "History file %1: %2 bad bars left out (%3)."),
                                            {entry.fileName(), QString::number(dropped), flaw})
                                        .withWordAt(2));
        }
        CandleSeries loaded(std::move(bars));
        if (loaded.isEmpty())
            continue;
        // Bars beyond the cap go from the file too (appends grow it).
        if (entry.size() / CandleHistoryFile::RecordSize > MaxBars + MaxBarsSlack)
            CandleHistoryFile::write(entry.filePath(), loaded.bars());
        // The series is copied into the call and handled on the owner thread, which checks the
        // generation again before storing it.
        QMetaObject::invokeMethod(
            this,
            [this, forGeneration, symbol, period, loaded] { storeLoadedSeries(forGeneration, symbol, period, loaded); },
            Qt::QueuedConnection);
    }
}

void ChartManager::storeLoadedSeries(quint64 forGeneration, const QString& symbol, int period, CandleSeries loaded)
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (generation != forGeneration)
        return;
    {
        QMutexLocker locker(&historyMutex);
        CandleSeries& series = history[symbol][period];
        // A server reply that came first is newer than the file.
        loaded.merge(series);
        loaded.keepNewest(MaxBars);
        series = std::move(loaded);
        // from 0 tells changedSince readers that every bar of the series may have changed.
        noteChangeLocked(symbol, period, 0, series);
    }
    emit readyChartHistory(symbol, period);
}

void ChartManager::onChartHistoryReply(const QJsonObject& reply)
{
    VELMARIX_OWNER_THREAD_ONLY();
    const QString symbol = JsonRead::toString(reply.value(Protocol::Key::Symbol));
    const int interval = JsonRead::toInt(reply.value(Protocol::Key::Interval));
    // With no symbol check set, every symbol counts as listed.
    const bool listed = !isListed || isListed(symbol);
    if (!listed || !requested.contains({symbol, interval})) {
        const char* const why = listed ? QT_TRANSLATE_NOOP("Journal", "not asked for")
                                       : QT_TRANSLATE_NOOP("Journal", "not a listed symbol");
        refusedLog.report(
            LogText(QT_TRANSLATE_NOOP("Journal", "Ignored chart history for %1, period %2: %3"),
                    {symbol.left(maxLoggedNameLength), QString::number(interval), QString::fromLatin1(why)})
                .withWordAt(2));
        return;
    }
    // Only a reply for a listed symbol and a recorded pair gets here; refusals go to refusedLog
    // with the symbol cut to maxLoggedNameLength.
    updateChartHistoryFromServer(reply);
}

void ChartManager::updateChartHistoryFromServer(const QJsonObject& chart_object)
{
    VELMARIX_OWNER_THREAD_ONLY();
    const QJsonArray array = chart_object.value(Protocol::Key::Array).toArray();
    // A reply with no bars, or one without a usable symbol or interval, changes nothing and emits
    // nothing.
    if (array.isEmpty())
        return;
    const QString symbol = JsonRead::toString(chart_object.value(Protocol::Key::Symbol));
    const int interval = JsonRead::toInt(chart_object.value(Protocol::Key::Interval));
    if (symbol.isEmpty() || interval <= 0)
        return;

    // Only the newest bars of a reply beyond the cap are read at all.
    const int first = std::max(0, array.size() - MaxBars);
    QVector<CandleStick> bars;
    bars.reserve(array.size() - first);
    for (int i = first; i < array.size(); ++i)
        bars.append(CandleStick::fromJson(array.at(i).toObject()));
    QString flaw;
    if (const int dropped = CandleSeries::screen(bars, true, &flaw)) {
        badBarsLog.report(
            LogText(QT_TRANSLATE_NOOP("Journal", "Chart history for %1, period %2: %3 bad bars left out (%4)."),
                    {symbol.left(maxLoggedNameLength), QString::number(interval), QString::number(dropped), flaw})
                .withWordAt(3));
    }
    // When screening removed every bar, nothing is stored and no signal goes out.
    if (bars.isEmpty())
        return;
    const CandleSeries reply(std::move(bars));

    CandleSeries toSave;
    {
        QMutexLocker locker(&historyMutex);
        CandleSeries& series = history[symbol][interval];
        // merge returns the index from which the cached series changed.
        int from = series.merge(reply);
        // Past 225,000 bars the series is cut to the newest 200,000. Every index then shifts, so
        // the change is recorded as starting at bar 0.
        if (series.size() > MaxBars + MaxBarsSlack) {
            series.keepNewest(MaxBars);
            from = 0;
        }
        noteChangeLocked(symbol, interval, from, series);
        // What changed and the bar before it, which was the newest and may
        // not have reached the file; the newest bar may still be forming:
        // the file gets it once it closed.
        const QVector<CandleStick>& all = series.bars();
        // For example, in 100 bars changed from index 98, first is 97 and bars 97 and 98 are
        // saved, without bar 99. When only the newest changed (from 99), only bar 98 is saved. A
        // one-bar series saves nothing.
        const int first = std::max(0, from - 1);
        if (first < all.size() - 1)
            toSave = CandleSeries(all.mid(first, all.size() - 1 - first));
    }
    // Emitted after the lock is released: a directly connected slot calling series() or
    // changedSince() locks historyMutex again.
    emit readyChartHistory(symbol, interval);

    const QString path = historyPath(symbol, interval);
    if (!path.isEmpty())
        queueSave(path, toSave);
}

// Each call takes a new revision. Used with from at or below 0, it means every bar changed: base
// moves to the new revision and the list empties. Otherwise it stores the open time of bar from,
// or the qint64 maximum when from is past the end.
void ChartManager::noteChangeLocked(const QString& symbol, int period, int from, const CandleSeries& series)
{
    const quint64 now = ++revision;
    ChangeLog& log = changeLogs[symbol][period];
    if (from <= 0) {
        log.base = now;
        log.changes.clear();
        return;
    }
    const qint64 time = from < series.size() ? series.bars().at(from).time : std::numeric_limits<qint64>::max();
    log.changes.append({now, time});
    // Beyond maxLoggedChanges (64), the oldest entry goes and base moves to its revision. A reader
    // whose revision is older than that then gets the minimum and redraws everything.
    if (log.changes.size() > maxLoggedChanges) {
        log.base = log.changes.constFirst().first;
        log.changes.removeFirst();
    }
}

// Example: base 10 with changes (12, time 500) and (15, time 300). Since 11 gives 300, since 12
// gives 300, since 15 gives the maximum, and since 9 is below base and gives the minimum. A series
// with no log also gives the minimum.
qint64 ChartManager::changedSince(const QString& symbol, int period, quint64 since, quint64* current) const
{
    QMutexLocker locker(&historyMutex);
    if (current)
        *current = revision;
    const auto bySymbol = changeLogs.constFind(symbol);
    if (bySymbol == changeLogs.cend())
        return std::numeric_limits<qint64>::min();
    const auto log = bySymbol->constFind(period);
    if (log == bySymbol->cend() || since < log->base)
        return std::numeric_limits<qint64>::min();
    qint64 from = std::numeric_limits<qint64>::max();
    for (const auto& change : log->changes) {
        if (change.first > since)
            from = std::min(from, change.second);
    }
    return from;
}

// Replies waiting for the file are merged: however many come, one write
// takes them all, and what waits is never more than the cap.
void ChartManager::queueSave(const QString& path, const CandleSeries& bars)
{
    if (bars.isEmpty())
        return;
    bool first = false;
    {
        QMutexLocker locker(&saveMutex);
        CandleSeries& pending = pendingSaves[path];
        // Only the call that finds no waiting bars schedules a job; later calls merge into the
        // waiting entry, which that job writes.
        first = pending.isEmpty();
        pending.merge(bars);
        pending.keepNewest(MaxBars);
    }
    if (first)
        runOnFileThread([this, path] { savePending(path); });
}

void ChartManager::savePending(const QString& path)
{
    CandleSeries bars;
    {
        QMutexLocker locker(&saveMutex);
        // take removes the entry, so a queueSave after this point schedules a new job for the bars
        // that come later.
        bars = pendingSaves.take(path);
    }
    saveHistory(path, bars);
}

// File thread. The bars already in the file are kept under the new ones, so
// a rewrite never loses what the file held, whatever the cache had loaded,
// but for the oldest beyond the cap.
void ChartManager::saveHistory(const QString& path, const CandleSeries& series)
{
    // Nothing is written for an empty series, a path CandleHistoryFile::fits rejects, or a folder
    // that cannot be made.
    if (series.isEmpty() || !CandleHistoryFile::fits(path) || !QDir().mkpath(QFileInfo(path).path()))
        return;
    CandleSeries merged(CandleHistoryFile::readNewest(path, MaxBars));
    merged.merge(series);
    merged.keepNewest(MaxBars);
    CandleHistoryFile::write(path, merged.bars());
}

// Acts only on a series already cached and not empty, and only when putNewest accepts the bar;
// otherwise neither cache nor file changes.
void ChartManager::appendCandleStick(const QString& symbol, int period, qlonglong timestamp, double open, double high,
                                     double low, double close)
{
    VELMARIX_OWNER_THREAD_ONLY();
    const CandleStick bar{timestamp, open, high, low, close};
    {
        QMutexLocker locker(&historyMutex);
        const auto bySymbol = history.find(symbol);
        if (bySymbol == history.end())
            return;
        const auto series = bySymbol->find(period);
        if (series == bySymbol->end() || series->isEmpty() || !series->putNewest(bar))
            return;
        // Only the newest bar is recorded as changed, unless the slack cap cut the series back, as
        // for replies.
        int from = series->size() - 1;
        if (series->size() > MaxBars + MaxBarsSlack) {
            series->keepNewest(MaxBars);
            from = 0;
        }
        noteChangeLocked(symbol, period, from, *series);
    }
    const QString path = historyPath(symbol, period);
    if (path.isEmpty())
        return;
    // The append is queued behind earlier loads and saves on the same thread, so it reaches the
    // file after them. It captures the path and bar, not this.
    runOnFileThread([path, bar] {
        if (QDir().mkpath(QFileInfo(path).path()))
            CandleHistoryFile::append(path, bar);
    });
}

QList<ChartColor> ChartManager::defaultColors()
{
    // Ordered as ChartColorRole: background, axis, line, bull candle, bear candle, grid, bull
    // outline and bear outline. There are eight entries, one per role index that chartColors
    // reads.
    return {ChartColor::fromRgb(0, 0, 0),     ChartColor::fromRgb(255, 255, 255), ChartColor::fromRgb(255, 255, 255),
            ChartColor::fromRgb(0, 200, 200), ChartColor::fromRgb(220, 38, 38),   ChartColor::fromRgb(70, 70, 70),
            ChartColor::fromRgb(0, 200, 200), ChartColor::fromRgb(220, 38, 38)};
}

QList<ChartColor> ChartManager::chartColors(const QString& symbol, int period)
{
    VELMARIX_OWNER_THREAD_ONLY();
    // Colours are kept per symbol, so period only chooses which settings file a load reads.
    QList<ChartColor> list = colors.value(symbol);
    if (list.isEmpty() && loadChartSettings(symbol, period))
        list = colors.value(symbol);
    const QList<ChartColor> defaults = defaultColors();
    // A saved list shorter than eight is filled from the defaults at the same positions; for
    // example, five saved colours get the default grid and outline colours.
    while (list.size() < ChartColorRoleCount)
        list.append(defaults.at(list.size()));
    for (int role = 0; role < ChartColorRoleCount; ++role) {
        if (!list.at(role).isValid())
            list[role] = defaults.at(role);
    }
    return list;
}

QList<ChartObjectData> ChartManager::chartObjects(const QString& symbol, int period)
{
    VELMARIX_OWNER_THREAD_ONLY();
    // An empty cached list looks the same as none, so it leads to a file read on every call.
    const QList<ChartObjectData> cached = objects.value(symbol).value(period);
    if (!cached.isEmpty())
        return cached;
    if (loadChartSettings(symbol, period))
        return objects.value(symbol).value(period);
    return {};
}

void ChartManager::setChartColors(const QString& symbol, int period, const QList<ChartColor>& list, bool save)
{
    VELMARIX_OWNER_THREAD_ONLY();
    // An unchanged list writes nothing. With save false only the cache changes, and the list
    // reaches the file on a later write of that symbol and period.
    if (list == colors.value(symbol))
        return;
    colors.insert(symbol, list);
    if (save)
        writeChartSettings(symbol, period);
}

void ChartManager::setChartObjects(const QString& symbol, int period, const QList<ChartObjectData>& list, bool save)
{
    VELMARIX_OWNER_THREAD_ONLY();
    // Only points are compared, so a list that differs in names alone is neither stored nor saved.
    if (ChartObjectData::samePlacement(list, objects.value(symbol).value(period)))
        return;
    objects[symbol].insert(period, list);
    if (save)
        writeChartSettings(symbol, period);
}

void ChartManager::setPriceLevels(const QString& symbol, int period, const QList<double>& list, bool save)
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (list == levels.value(symbol).value(period))
        return;
    levels[symbol].insert(period, list);
    if (save)
        writeChartSettings(symbol, period);
}

void ChartManager::saveChartSettings(const QString& symbol, int period)
{
    VELMARIX_OWNER_THREAD_ONLY();
    writeChartSettings(symbol, period);
}

// Returns false with no account folder, no path or no readable file. Colours from the file fill
// only an empty cache entry, so colours already cached for the symbol stay; objects and levels
// replace the cached ones for that period. A file that is damaged but could not be moved still
// gives what it read, and it is not rewritten.
bool ChartManager::loadChartSettings(const QString& symbol, int period)
{
    VELMARIX_OWNER_THREAD_ONLY();
    const QString folder = ChartPaths::settingsFolder(serverName, login);
    const QString path = settingsPath(symbol, period);
    if (path.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    ChartSettingsFile::Content content;
    const SettingsRead read = readSettingsFile(path, &content);
    if (read == SettingsRead::Missing)
        return false;
    if (content.hasColors && colors.value(symbol).isEmpty())
        colors.insert(symbol, content.colors);
    if (content.hasObjects)
        objects[symbol].insert(period, content.objects);
    if (content.hasLevels)
        levels[symbol].insert(period, content.levels);
    // What was read whole goes back into a new file at once.
    if (read == SettingsRead::KeptAside)
        writeChartSettings(symbol, period);
    return true;
}

ChartManager::SettingsRead ChartManager::readSettingsFile(const QString& path, ChartSettingsFile::Content* content)
{
    // Missing when ChartSettingsFile::read fails; Whole when it reports no damage; otherwise the
    // file is moved aside, and a move that fails leaves it Stuck.
    if (!ChartSettingsFile::read(path, content))
        return SettingsRead::Missing;
    if (content->damage.isEmpty())
        return SettingsRead::Whole;
    const QString aside = AccountFileReader::keepAside(path, QStringLiteral("damaged"));
    const QStringList what{path, content->damage, QString::number(content->skipped)};
    // Index 1 in what is the damage text, the %2 of the journal line, and is passed with
    // damageLine.
    const int damage = 1;
    if (aside.isEmpty()) {
        Logger::instance()->log(
            QStringLiteral("Terminal"),
            LogText(QT_TRANSLATE_NOOP("Journal", "The chart settings file %1 is damaged (%2; %3 unusable "
                                                 "entries skipped) and could not be kept aside; it was "
                                                 "left unchanged."),
                    what)
                .withLineAt(damage, content->damageLine));
        return SettingsRead::Stuck;
    }
    Logger::instance()->log(
        QStringLiteral("Terminal"),
        LogText(QT_TRANSLATE_NOOP("Journal", "The chart settings file %1 is damaged (%2; %3 unusable "
                                             "entries skipped); it was kept as %4 and what was read "
                                             "whole stays."),
                what + QStringList{aside})
            .withLineAt(damage, content->damageLine));
    return SettingsRead::KeptAside;
}

// Returns true without touching the disk when no section is cached for this symbol and period.
bool ChartManager::writeChartSettings(const QString& symbol, int period)
{
    VELMARIX_OWNER_THREAD_ONLY();
    const auto symbolObjects = objects.constFind(symbol);
    const auto symbolLevels = levels.constFind(symbol);
    const bool hasColors = colors.contains(symbol);
    const bool hasObjects = symbolObjects != objects.cend() && symbolObjects->contains(period);
    const bool hasLevels = symbolLevels != levels.cend() && symbolLevels->contains(period);
    if (!hasColors && !hasObjects && !hasLevels)
        return true;
    const QString path = settingsPath(symbol, period);
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    // A section never loaded keeps what the file holds: new colours for a
    // chart that has no bars yet must not wipe its saved drawings.
    ChartSettingsFile::Content content;
    // The file is read only when a section is not cached, so that section keeps the file's
    // content; a missing file leaves it empty. A damaged file that could not be moved aside
    // returns false and is not overwritten.
    if ((!hasColors || !hasObjects || !hasLevels) && readSettingsFile(path, &content) == SettingsRead::Stuck)
        return false;
    if (hasColors)
        content.colors = colors.value(symbol);
    if (hasObjects)
        content.objects = symbolObjects->value(period);
    if (hasLevels)
        content.levels = symbolLevels->value(period);
    return ChartSettingsFile::write(path, content);
}
