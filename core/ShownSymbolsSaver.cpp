#include "ShownSymbolsSaver.h"

#include "Logger.h"
#include "WorkspaceFiles.h"

#include <QMutexLocker>
#include <QRunnable>
#include <QThreadPool>

ShownSymbolsSaver::ShownSymbolsSaver(QObject* parent)
    : QObject(parent)
    , m_unsaved(std::make_shared<Unsaved>())
    , m_pool(std::make_unique<QThreadPool>())
{
    // One thread: the writes keep their order.
    m_pool->setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    m_timer.setInterval(DelayMs);
    connect(&m_timer, &QTimer::timeout, this, &ShownSymbolsSaver::startWrite);
}

ShownSymbolsSaver::~ShownSymbolsSaver()
{
    flush();
}

void ShownSymbolsSaver::saveSelection(const QString& folder, const QStringList& selection)
{
    keep(folder, selection, std::nullopt);
}

void ShownSymbolsSaver::saveMarketWatch(const QString& folder, const QStringList& symbols)
{
    if (!symbols.isEmpty())
        keep(folder, std::nullopt, symbols);
}

// Lists waiting for another folder are handed to the writer first: each
// write is of one folder.
void ShownSymbolsSaver::keep(const QString& folder, std::optional<QStringList> selection,
                             std::optional<QStringList> marketWatch)
{
    if (folder.isEmpty())
        return;
    if (m_waiting && m_waiting->folder != folder)
        startWrite();
    if (!m_waiting)
        m_waiting = Lists{folder, std::nullopt, std::nullopt};
    if (selection) {
        m_waiting->selection = std::move(selection);
        QMutexLocker locker(&m_unsaved->lock);
        m_unsaved->selectionOf.insert(folder, *m_waiting->selection);
        // Written by the write that takes these lists, numbered when it starts.
        m_unsaved->selectionWriteOf.insert(folder, 0);
    }
    if (marketWatch)
        m_waiting->marketWatch = std::move(marketWatch);
    m_timer.start();
}

std::optional<QStringList> ShownSymbolsSaver::unsavedSelection(const QString& folder) const
{
    QMutexLocker locker(&m_unsaved->lock);
    const auto it = m_unsaved->selectionOf.constFind(folder);
    if (it == m_unsaved->selectionOf.cend())
        return std::nullopt;
    return *it;
}

void ShownSymbolsSaver::startWrite()
{
    m_timer.stop();
    if (!m_waiting || !m_pool)
        return;
    const Lists lists = std::move(*m_waiting);
    m_waiting.reset();
    quint64 number = 0;
    {
        QMutexLocker locker(&m_unsaved->lock);
        number = ++m_unsaved->lastWrite;
        if (lists.selection)
            m_unsaved->selectionWriteOf.insert(lists.folder, number);
        if (lists.marketWatch)
            m_unsaved->marketWatchWriteOf.insert(lists.folder, number);
    }
    const std::shared_ptr<Unsaved> unsaved = m_unsaved;
    m_pool->start(QRunnable::create([lists, number, unsaved] { write(lists, number, unsaved); }));
}

// On the writing thread. A list that a later write (or one waiting to
// start) replaces is skipped: the files end with the latest lists.
void ShownSymbolsSaver::write(const Lists& lists, quint64 number, const std::shared_ptr<Unsaved>& unsaved)
{
    bool selectionLatest = false;
    bool marketWatchLatest = false;
    {
        QMutexLocker locker(&unsaved->lock);
        selectionLatest = lists.selection && unsaved->selectionWriteOf.value(lists.folder) == number;
        marketWatchLatest = lists.marketWatch && unsaved->marketWatchWriteOf.value(lists.folder) == number;
    }
    const WorkspaceFiles files(lists.folder);
    if (selectionLatest && !files.writeShownSymbols(*lists.selection))
        Logger::instance()->log(QStringLiteral("Terminal"),
                                LogText(QT_TRANSLATE_NOOP("Journal", "Cannot write %1"),
                                        {lists.folder + QStringLiteral("/shown_symbols.json")}));
    if (marketWatchLatest && !files.writeSymbols(*lists.marketWatch))
        Logger::instance()->log(
            QStringLiteral("Terminal"),
            LogText(QT_TRANSLATE_NOOP("Journal", "Cannot write the symbol list of the account in %1"), {lists.folder}));
    QMutexLocker locker(&unsaved->lock);
    if (unsaved->selectionWriteOf.value(lists.folder) == number) {
        unsaved->selectionOf.remove(lists.folder);
        unsaved->selectionWriteOf.remove(lists.folder);
    }
    if (unsaved->marketWatchWriteOf.value(lists.folder) == number)
        unsaved->marketWatchWriteOf.remove(lists.folder);
}

void ShownSymbolsSaver::flush()
{
    startWrite();
    if (!m_pool || m_pool->waitForDone(FlushWaitMs))
        return;
    // A stuck disk: a pool's destruction would wait for the write without
    // end, so it is left to finish alone, its lists kept until it does.
    (void)m_pool.release();
}
