#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

class QThreadPool;

// Saves an account's choice of shown symbols ("shown_symbols.json") and its
// market-watch list ("symbols") without holding up the GUI thread: a change
// only records the latest lists, and a short while after the last change
// they are written on a thread of their own, each file replaced atomically.
// Writes run one at a time in the order they were asked for, and a write
// that a later one for the same folder supersedes is skipped, so the files
// end with the latest lists. flush() (also on destruction) writes what is
// left and waits for it, a bounded time.
//
// Threads: the object is used on the thread it lives on (the GUI thread),
// except unsavedSelection(), which any thread may call. The files are
// written on the saver's one writing thread, each through a QSaveFile
// (WorkspaceFiles), so a reader finds the old list or the new one whole.
class ShownSymbolsSaver : public QObject
{
    Q_OBJECT

public:
    static constexpr int DelayMs = 300;
    // How long flush() waits for the writes; beyond it they finish alone.
    static constexpr int FlushWaitMs = 20000;

    explicit ShownSymbolsSaver(QObject* parent = nullptr);
    ~ShownSymbolsSaver() override;

    // The account in `folder` chose `selection` (the chooser's ticks).
    void saveSelection(const QString& folder, const QStringList& selection);
    // The market watch of the account in `folder` shows `symbols`; an
    // empty list is not written (the symbols are not known yet).
    void saveMarketWatch(const QString& folder, const QStringList& symbols);
    // The choice asked to be saved for `folder` and not yet written, the
    // latest; nothing when the file holds the latest.
    std::optional<QStringList> unsavedSelection(const QString& folder) const;
    // Writes what waits, now, and waits (a bounded time) until it is
    // written. Meant for the end: when the wait runs out (a stuck disk),
    // nothing asked later is written.
    void flush();

private:
    struct Lists
    {
        QString folder;
        std::optional<QStringList> selection;
        std::optional<QStringList> marketWatch;
    };
    // Shared with the writing thread: what is asked and not yet written.
    struct Unsaved
    {
        mutable QMutex lock;
        quint64 lastWrite = 0;
        // Folder -> the latest choice asked to be saved and not yet written,
        // and the number of the write taking it (0: none has it yet).
        QHash<QString, QStringList> selectionOf;
        QHash<QString, quint64> selectionWriteOf;
        // Folder -> the number of the latest write with its market-watch list.
        QHash<QString, quint64> marketWatchWriteOf;
    };

    void keep(const QString& folder, std::optional<QStringList> selection, std::optional<QStringList> marketWatch);
    void startWrite();
    static void write(const Lists& lists, quint64 number, const std::shared_ptr<Unsaved>& unsaved);

    std::optional<Lists> m_waiting;
    QTimer m_timer;
    std::shared_ptr<Unsaved> m_unsaved;
    std::unique_ptr<QThreadPool> m_pool;
};
