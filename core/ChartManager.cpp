#include "ChartManager.h"

#include "AccountFileReader.h"
#include "ChartPaths.h"
#include "CandleHistoryFile.h"
#include "ChartColorRole.h"
#include "ChartSettingsFile.h"
#include "JsonRead.h"
#include "Logger.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "TradeClient.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QMutexLocker>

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
    fileThread.waitForDone();
}

void ChartManager::runOnFileThread(std::function<void()> job)
{
    fileThread.start(std::move(job));
}

void ChartManager::waitForFileThreads()
{
    fileThread.waitForDone();
}

QString ChartManager::historyPath(const QString& symbol, int period) const
{
    if (login == 0 || serverName.isEmpty() || symbol.isEmpty() || period <= 0)
        return QString();
    const QString folder = ChartPaths::historyFolder(serverName, login);
    const QString name = ChartPaths::historyFileName(symbol, period);
    return folder.isEmpty() || name.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

QString ChartManager::settingsPath(const QString& symbol, int period) const
{
    const QString folder = ChartPaths::settingsFolder(serverName, login);
    const QString name = ChartPaths::settingsFileName(symbol, period);
    return folder.isEmpty() || name.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

void ChartManager::requestChartHistory(const QString& symbol, int interval, qint64 from, qint64 to)
{
    if (!client || symbol.isEmpty() || interval <= 0 || from < 0)
        return;
    client->sendJson(ProtocolRequests::chartHistory(symbol, interval, from, to));
}

QList<CandleStick> ChartManager::candles(const QString& symbol, int period) const
{
    return series(symbol, period).toList(); // the list is built outside the lock
}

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
    if (newLogin == login && newServerName == serverName)
        return;
    login = newLogin;
    serverName = newServerName;
    {
        QMutexLocker locker(&historyMutex);
        history.clear();
    }
    // Colours, objects and levels belong to the account they were read from.
    colors.clear();
    objects.clear();
    levels.clear();
    const quint64 current = ++generation;
    if (login == 0 || serverName.isEmpty())
        return;
    const QString folder = ChartPaths::historyFolder(serverName, login);
    if (!folder.isEmpty())
        runOnFileThread([this, current, folder] { loadAllHistory(current, folder); });
}

// File thread. Each series goes to the GUI thread, which drops it when the
// account changed meanwhile.
void ChartManager::loadAllHistory(quint64 forGeneration, const QString& folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (generation != forGeneration)
            return;
        QString symbol;
        int period = 0;
        if (!ChartPaths::parseHistoryFileName(entry.fileName(), &symbol, &period))
            continue;
        CandleSeries loaded = CandleHistoryFile::read(entry.filePath());
        if (loaded.isEmpty())
            continue;
        QMetaObject::invokeMethod(this, [this, forGeneration, symbol, period, loaded] {
            storeLoadedSeries(forGeneration, symbol, period, loaded);
        }, Qt::QueuedConnection);
    }
}

void ChartManager::storeLoadedSeries(quint64 forGeneration, const QString& symbol, int period,
                                     CandleSeries loaded)
{
    if (generation != forGeneration)
        return;
    {
        QMutexLocker locker(&historyMutex);
        CandleSeries& series = history[symbol][period];
        // A server reply that came first is newer than the file.
        loaded.merge(series);
        series = std::move(loaded);
    }
    emit readyChartHistory(symbol, period);
}

void ChartManager::updateChartHistoryFromServer(const QJsonObject& chart_object)
{
    const QJsonArray array = chart_object.value(Protocol::Key::Array).toArray();
    if (array.isEmpty())
        return;
    const QString symbol = JsonRead::toString(chart_object.value(Protocol::Key::Symbol));
    const int interval = JsonRead::toInt(chart_object.value(Protocol::Key::Interval));
    if (symbol.isEmpty() || interval <= 0)
        return;

    QVector<CandleStick> bars;
    bars.reserve(array.size());
    for (const QJsonValue& element : array)
        bars.append(CandleStick::fromJson(element.toObject()));
    const CandleSeries reply(std::move(bars));

    CandleSeries snapshot;
    {
        QMutexLocker locker(&historyMutex);
        CandleSeries& series = history[symbol][interval];
        series.merge(reply);
        snapshot = series;
    }
    emit readyChartHistory(symbol, interval);

    const QString path = historyPath(symbol, interval);
    if (!path.isEmpty())
        runOnFileThread([path, snapshot] { saveHistory(path, snapshot.withoutNewest()); });
}

// File thread. The bars already in the file are kept under the new ones, so
// a rewrite never loses what the file held, whatever the cache had loaded.
void ChartManager::saveHistory(const QString& path, const CandleSeries& series)
{
    if (series.isEmpty() || !CandleHistoryFile::fits(path) || !QDir().mkpath(QFileInfo(path).path()))
        return;
    CandleSeries merged = CandleHistoryFile::read(path);
    merged.merge(series);
    CandleHistoryFile::write(path, merged.bars());
}

void ChartManager::appendCandleStick(const QString& symbol, int period, qlonglong timestamp,
                                     double open, double high, double low, double close)
{
    const CandleStick bar{timestamp, open, high, low, close};
    {
        QMutexLocker locker(&historyMutex);
        const auto bySymbol = history.find(symbol);
        if (bySymbol == history.end())
            return;
        const auto series = bySymbol->find(period);
        if (series == bySymbol->end() || series->isEmpty() || !series->putNewest(bar))
            return;
    }
    const QString path = historyPath(symbol, period);
    if (path.isEmpty())
        return;
    runOnFileThread([path, bar] {
        if (QDir().mkpath(QFileInfo(path).path()))
            CandleHistoryFile::append(path, bar);
    });
}

QList<ChartColor> ChartManager::defaultColors()
{
    return {ChartColor::fromRgb(0, 0, 0),       ChartColor::fromRgb(255, 255, 255),
            ChartColor::fromRgb(255, 255, 255), ChartColor::fromRgb(0, 200, 200),
            ChartColor::fromRgb(220, 38, 38),   ChartColor::fromRgb(70, 70, 70),
            ChartColor::fromRgb(0, 200, 200),   ChartColor::fromRgb(220, 38, 38)};
}

QList<ChartColor> ChartManager::chartColors(const QString& symbol, int period)
{
    QList<ChartColor> list = colors.value(symbol);
    if (list.isEmpty() && loadChartSettings(symbol, period))
        list = colors.value(symbol);
    const QList<ChartColor> defaults = defaultColors();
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
    const QList<ChartObjectData> cached = objects.value(symbol).value(period);
    if (!cached.isEmpty())
        return cached;
    if (loadChartSettings(symbol, period))
        return objects.value(symbol).value(period);
    return {};
}

void ChartManager::setChartColors(const QString& symbol, int period, const QList<ChartColor>& list,
                                  bool save)
{
    if (list == colors.value(symbol))
        return;
    colors.insert(symbol, list);
    if (save)
        writeChartSettings(symbol, period);
}

void ChartManager::setChartObjects(const QString& symbol, int period,
                                   const QList<ChartObjectData>& list, bool save)
{
    if (ChartObjectData::samePlacement(list, objects.value(symbol).value(period)))
        return;
    objects[symbol].insert(period, list);
    if (save)
        writeChartSettings(symbol, period);
}

void ChartManager::setPriceLevels(const QString& symbol, int period, const QList<double>& list, bool save)
{
    if (list == levels.value(symbol).value(period))
        return;
    levels[symbol].insert(period, list);
    if (save)
        writeChartSettings(symbol, period);
}

void ChartManager::saveChartSettings(const QString& symbol, int period)
{
    writeChartSettings(symbol, period);
}

bool ChartManager::loadChartSettings(const QString& symbol, int period)
{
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
    if (!ChartSettingsFile::read(path, content))
        return SettingsRead::Missing;
    if (content->damage.isEmpty())
        return SettingsRead::Whole;
    const QString aside = AccountFileReader::keepAside(path, QStringLiteral("damaged"));
    const QString what = QStringLiteral("The chart settings file %1 is damaged (%2; %3 unusable entries skipped)")
                             .arg(path, content->damage)
                             .arg(content->skipped);
    if (aside.isEmpty()) {
        Logger::instance()->log(QStringLiteral("Terminal"),
                                what + QStringLiteral(" and could not be kept aside; it was left unchanged."));
        return SettingsRead::Stuck;
    }
    Logger::instance()->log(QStringLiteral("Terminal"),
                            what + QStringLiteral("; it was kept as %1 and what was read whole stays.").arg(aside));
    return SettingsRead::KeptAside;
}

bool ChartManager::writeChartSettings(const QString& symbol, int period)
{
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
