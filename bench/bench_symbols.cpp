// Logging in to a trade server that lists many symbols: the main window,
// shown, with the order ticket open, logs in to a loopback trade server on
// a thread of its own that sends its symbol list right after its login
// reply, as a server does. The account's first login, with a short list,
// opens its four default chart windows (timed too, not judged: a cost of
// chart windows, whatever the list); the logins measured then keep them,
// with lists of 10,000 and then 50,000 symbols. Each login runs until the
// market watch shows the list and the login has settled (the saved choice
// of shown symbols applied again, unshown rows hidden):
// - no choice saved (as at a first login: every symbol shown, the choice
//   written);
// - half of the symbols chosen;
// then, the ticket still open, the market-watch list emptied at once and
// filled with every symbol at once (the saved choice applied again after
// each). Printed for each: the GUI thread's longest event (its own longest
// stretch, the time the window answers nothing; target under 100 ms at
// 10,000 symbols and under 500 ms at 50,000) with its CPU time and what it
// was, and, as the baseline of the same run, the bare parse of the list's
// bytes.
//
// `bench_symbols --serve COUNT` serves such a login on loopback for a run
// of the real program: it prints the server's address, answers every
// login and sends a list of COUNT symbols after it.
//
// The run uses a private home folder, so no account file of the user is
// touched.

#include "AccountPaths.h"
#include "ChartWindowManager.h"
#include "EventTimingApplication.h"
#include "MarketWatchPanel.h"
#include "MetaTypes.h"
#include "New_Order.h"
#include "PrivateHomeChild.h"
#include "RunEventLoop.h"
#include "SessionState.h"
#include "ShowSymbolDialog.h"
#include "SymbolDataStorage.h"
#include "TerminalContext.h"
#include "TestWindow.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "TradeServerPeer.h"
#include "WorkspaceFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QListView>
#include <QListWidget>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

namespace {

QString server()
{
    return QStringLiteral("Bench-Server");
}

// Names as brokers list them: a few majors among many others, so the
// market watch's leading group is not empty.
QStringList symbolNames(int count)
{
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (i % 5000 == 0)
            names.append(QStringLiteral("EURUSD.%1").arg(i));
        else
            names.append(QStringLiteral("SYM%1.x").arg(i, 6, 10, QLatin1Char('0')));
    }
    return names;
}

QByteArray symbolListBytes(int count)
{
    QList<QPair<QString, int>> symbols;
    for (const QString& name : symbolNames(count))
        symbols.append({name, 5});
    return QJsonDocument(TradeReplies::symbolList(symbols)).toJson(QJsonDocument::Compact);
}

// A trade server on a thread of its own: the list is built and sent there,
// so the GUI thread's figures are the terminal's alone.
class ListingServer : public QObject
{
public:
    ListingServer()
    {
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_peer = std::make_unique<TradeServerPeer>();
                m_peer->listen();
                m_url = m_peer->url();
                // Queued: the login reply the peer sends goes out first.
                connect(m_peer.get(), &TradeServerPeer::frameReceived, this, &ListingServer::onFrame,
                        Qt::QueuedConnection);
            },
            Qt::BlockingQueuedConnection);
    }

    ~ListingServer() override
    {
        QMetaObject::invokeMethod(
            this, [this] { m_peer.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString url() const { return m_url; }

    // The list every later login gets.
    void setCount(int count)
    {
        QMetaObject::invokeMethod(
            this, [this, count] { m_list = QString::fromUtf8(symbolListBytes(count)); }, Qt::BlockingQueuedConnection);
    }

    std::atomic<int> listsSent{0};

private:
    void onFrame(const QString& text)
    {
        const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
        if (request.value(QStringLiteral("req_code")).toInt() != 1)
            return;
        m_peer->pushText(m_list);
        ++listsSent;
    }

    QThread m_thread;
    std::unique_ptr<TradeServerPeer> m_peer;
    QString m_url;
    QString m_list;
};

struct Bench
{
    EventTimingApplication& app;
    ListingServer& listing;
    TradeClient& client;
    TestWindow& window;
    bool failed = false;

    SymbolDataStorage* store() const { return window.terminal()->symbolStore(); }
    QTableView* watch() const { return m_watch; }
    QTableView* m_watch = window.findChild<QTableView*>(QStringLiteral("symbolTableWidget"));

    int shownRows() const
    {
        int rows = 0;
        for (int row = 0; row < watch()->model()->rowCount(); ++row)
            rows += watch()->isRowHidden(row) ? 0 : 1;
        return rows;
    }

    void report(const char* what, int count, bool done, double parseMs, bool judged = true)
    {
        const double target = count > 10000 ? 500.0 : 100.0;
        if (!done) {
            std::printf("%s, %d symbols: NOT DONE (market watch rows: %d); no figure\n", what, count,
                        watch()->model()->rowCount());
            failed = true;
            return;
        }
        const bool met = app.longestWallMs < target;
        failed = failed || (judged && !met);
        std::printf("%s, %d symbols: longest GUI event %.1f ms (CPU %.1f ms), target under %.0f ms: %s; "
                    "bare parse of the list %.1f ms, longest event / parse %.1f x (rows shown: %d; the longest: %s)\n",
                    what, count, app.longestWallMs, app.longestCpuMs, target,
                    !judged ? "not judged"
                    : met   ? "met"
                            : "NOT MET",
                    parseMs, app.longestWallMs / parseMs, shownRows(), qPrintable(app.longestWhat));
    }

    // From the login to the market watch showing `rows` rows, settled.
    void login(const char* what, qint64 account, int count, int rows, double parseMs, bool judged = true)
    {
        if (client.isConnected()) {
            client.logout();
            waitFor([&] { return !window.terminal()->session()->isLoggedIn(); }, 10000);
        }
        QSignalSpy settled(window.terminal()->session(), &SessionState::loginSettled);
        QCoreApplication::processEvents();
        app.startTiming();
        client.connectToServer(listing.url(), account, QStringLiteral("pw"), server());
        // Cheap checks first: the poll runs on the GUI thread too.
        const bool done = waitFor(
            [&] {
                return settled.count() > 0 && watch()->model()->rowCount() == rows && store()->symbols().size() == count
                       && shownRows() == rows;
            },
            300000);
        // The choice is applied once more 50 ms after the list: its round too.
        waitFor([] { return false; }, 500);
        app.stopTiming();
        report(what, count, done, parseMs, judged);
    }

    // The market-watch list replaced at once by every symbol ("Show All")
    // or by none ("Hide All"), the ticket open; the market watch then
    // applies the account's saved choice again, as it does after any
    // change of the list: that round is timed too.
    void showAll(bool shown, int count, int chosen, double parseMs)
    {
        const QStringList names = shown ? store()->symbols() : QStringList();
        QSignalSpy announced(store(), &SymbolDataStorage::symbolListChanged);
        app.startTiming();
        QTimer::singleShot(0, store(), [this, names] { store()->setMarketWatchSymbols(names, true); });
        const bool done = waitFor([&] { return announced.count() > 0; }, 300000)
                          && waitFor([&] { return watch()->model()->rowCount() == chosen; }, 300000);
        waitFor([] { return false; }, 500);
        app.stopTiming();
        report(shown ? "every symbol put in the market watch at once (Show All), the choice applied again"
                     : "the market watch emptied at once (Hide All), the choice applied again",
               count, done, parseMs);
    }
};

// One symbol shown or hidden in the chooser, and the chooser opened, with
// every symbol of the account listed: the new way (the program's) against
// the old way, redone here, in the same run.
struct ChooserBench
{
    EventTimingApplication& app;
    TestWindow& window;
    bool failed = false;

    SymbolDataStorage* store() const { return window.terminal()->symbolStore(); }
    MarketWatchPanel* panel() const { return window.marketWatchPanel(); }
    QString folder() const { return AccountPaths::accountFolder(server(), 7001); }

    void report(const char* what, const char* way, int count, double targetMs, bool judged)
    {
        const bool met = app.longestWallMs < targetMs;
        failed = failed || (judged && !met);
        std::printf("%s, %d symbols, %s: longest GUI event %.1f ms (CPU %.1f ms), target under %.0f ms: %s (the "
                    "longest: %s)\n",
                    what, count, way, app.longestWallMs, app.longestCpuMs, targetMs,
                    !judged ? "the baseline, not judged"
                    : met   ? "met"
                            : "NOT MET",
                    qPrintable(app.longestWhat));
    }

    // The old chooser: a list widget item per symbol, its box from the
    // saved choice, built whole before it is shown.
    QDialog* oldChooser()
    {
        auto* dialog = new QDialog(&window);
        auto* list = new QListWidget(dialog);
        (new QVBoxLayout(dialog))->addWidget(list);
        const std::optional<QStringList> saved = WorkspaceFiles(folder()).readShownSymbolSelection();
        const QSet<QString> chosen = saved ? QSet<QString>(saved->cbegin(), saved->cend()) : QSet<QString>();
        for (const QString& symbol : store()->symbols()) {
            auto* item = new QListWidgetItem(symbol);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(!saved || chosen.contains(symbol) ? Qt::Checked : Qt::Unchecked);
            list->addItem(item);
        }
        return dialog;
    }

    // From the event that builds and shows the chooser to its first paint.
    void open(bool oldWay, int count)
    {
        QDialog* dialog = nullptr;
        app.startTiming();
        QTimer::singleShot(0, &window, [&] {
            dialog = oldWay ? oldChooser() : panel()->makeSymbolChooser(&window);
            dialog->resize(392, 600);
            dialog->show();
        });
        const bool done = waitFor([&] { return dialog && dialog->isVisible(); }, 300000);
        waitFor([] { return false; }, 300);
        app.stopTiming();
        if (!done)
            failed = true;
        report("the symbol chooser opened", oldWay ? "the old way (an item per symbol)" : "the new way", count, 200.0,
               !oldWay);
        delete dialog;
    }

    // The old way's click: the store's list announced whole (the market
    // watch refills and applies the saved choice again 50 ms later) and both
    // files written at once on the GUI thread.
    void oldClick(const QString& symbol, bool shown, QStringList& choice)
    {
        QVector<QString> list = QVector<QString>::fromList(store()->marketWatchSymbols());
        if (shown)
            list.append(symbol);
        else
            list.removeOne(symbol);
        if (shown)
            choice.append(symbol);
        else
            choice.removeOne(symbol);
        choice.sort();
        store()->setMarketWatchVector(list, true);
        const WorkspaceFiles files(folder());
        files.writeShownSymbols(choice);
        files.writeSymbols(choice);
    }

    // Unticks and ticks again `clicks` shown symbols, one click at a time
    // from the event loop, then lets the choice be saved.
    void clicks(bool oldWay, int count, int clicks)
    {
        std::unique_ptr<ShowSymbolDialog> chooser(oldWay ? nullptr : panel()->makeSymbolChooser(&window));
        auto* list = chooser ? chooser->findChild<QListView*>(QStringLiteral("symbolList")) : nullptr;
        if (chooser) {
            chooser->resize(392, 600);
            chooser->show();
            waitFor([&] { return chooser->isVisible(); }, 300000);
        }
        QStringList choice = store()->shownSymbols();
        const QStringList shown = choice;
        app.startTiming();
        bool done = true;
        for (int i = 0; i < clicks; ++i) {
            const QString symbol = shown.at((i / 2) * (shown.size() / (clicks / 2 + 1)));
            const bool show = i % 2 == 1;
            if (list) {
                // The user's way: the row current, Space pressed.
                list->setCurrentIndex(list->model()->index(
                    list->model()
                        ->match(list->model()->index(0, 0), Qt::DisplayRole, symbol, 1, Qt::MatchExactly)
                        .value(0)
                        .row(),
                    0));
                QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
                QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier));
            } else {
                QTimer::singleShot(0, &window, [&, symbol, show] { oldClick(symbol, show, choice); });
            }
            done = waitFor([&] { return store()->marketWatchSymbols().contains(symbol) == show; }, 300000) && done;
            // The old way applies the saved choice again 50 ms later.
            waitFor([] { return false; }, oldWay ? 300 : 50);
        }
        // The choice saved, a moment after the last click.
        waitFor([] { return false; }, 1000);
        app.stopTiming();
        done = done && waitFor([&] { return WorkspaceFiles(folder()).readShownSymbolSelection() == shown; }, 60000);
        if (!done) {
            std::printf("one symbol shown or hidden, %s: NOT DONE\n", oldWay ? "the old way" : "the new way");
            failed = true;
        }
        report("one symbol shown or hidden in the chooser (the longest of the clicks and the saving)",
               oldWay ? "the old way (the whole list announced, the rows refilled, the choice applied again, the "
                        "files written at once)"
                      : "the new way",
               count, 16.0, !oldWay);
    }
};

double parseMs(int count)
{
    const QByteArray bytes = symbolListBytes(count);
    const qint64 start = threadCpuNs();
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
    const double ms = (threadCpuNs() - start) / 1e6;
    return parsed.isObject() ? ms : -1;
}

int runBenchmark(int argc, char** argv)
{
    EventTimingApplication app(argc, argv);
    registerMetaTypes();
    ListingServer listing;
    TradeClient client;
    // The listing server answers pings on its own thread; a busy GUI
    // thread does not delay them, but a loaded machine may.
    client.setPongTimeout(60000);
    TestWindow window(&client);
    window.resize(1600, 1000);
    window.show();
    auto* ticket = window.findChild<New_Order*>();
    ticket->setRequestType(New_Order::NewOrder, 0);
    ticket->show();
    Bench bench{app, listing, client, window};

    // The account's first login, with a short list: its four default chart
    // windows open, and the window's first-use costs are paid. The logins
    // measured then keep those windows, so their figures are the list's.
    constexpr qint64 Account = 7001;
    const WorkspaceFiles files(AccountPaths::accountFolder(server(), Account));
    listing.setCount(100);
    bench.login("the account's first login (its 4 default chart windows opened; not a target)", Account, 100, 100,
                parseMs(100), false);
    for (const int count : {10000, 50000}) {
        const double parse = parseMs(count);
        listing.setCount(count);
        // As at the first login to a server that lists these symbols.
        QFile::remove(files.folder() + QStringLiteral("/shown_symbols.json"));
        bench.login("login, no choice of symbols saved (all shown, the choice written)", Account, count, count, parse);
        // Half of the symbols chosen, saved as the chooser saves them, once
        // the login's own saving of every symbol is written.
        waitFor([&] { return files.readShownSymbolSelection().value_or(QStringList()).size() == count; }, 60000);
        QStringList half;
        const QStringList names = bench.store()->symbols();
        for (int i = 0; i < names.size(); i += 2)
            half.append(names.at(i));
        files.writeShownSymbols(half);
        bench.login("login with half of the symbols chosen", Account, count, int(half.size()), parse);
        bench.showAll(false, count, int(half.size()), parse);
        bench.showAll(true, count, int(half.size()), parse);
        std::printf("  (order ticket %s, %d symbols in its list; %d chart windows open)\n",
                    ticket->isVisible() ? "open" : "NOT OPEN",
                    ticket->findChild<QComboBox*>(QStringLiteral("symbolComboBox"))->count(),
                    int(window.chartWindowManager()->charts().size()));
    }
    // The symbol chooser with every symbol listed (the half chosen shown).
    ChooserBench chooser{app, window};
    const int listed = int(bench.store()->symbols().size());
    chooser.open(true, listed);
    chooser.open(false, listed);
    chooser.clicks(true, listed, 4);
    chooser.clicks(false, listed, 10);
    client.logout();
    return bench.failed || chooser.failed ? 1 : 0;
}

// Serves logins with a list of `count` symbols until ended.
int serve(int argc, char** argv, int count)
{
    QCoreApplication app(argc, argv);
    ListingServer listing;
    listing.setCount(count);
    std::printf("%s\n", qPrintable(listing.url()));
    std::fflush(stdout);
    return app.exec();
}

} // namespace

// The application-data folder is fixed when the program loads, so the
// measured run is a child process started with a private home.
int main(int argc, char** argv)
{
    // Each figure as it is measured, also into a file: a run stopped early keeps them.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 3 && std::strcmp(argv[1], "--serve") == 0)
        return serve(argc, argv, std::atoi(argv[2]));
    return benchmarkMain("bench_symbols", argc, argv, runBenchmark);
}
