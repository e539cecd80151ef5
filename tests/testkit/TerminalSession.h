#pragma once

// A main window fed by a real trade client logged in to the test peer.

#include "AccountPaths.h"
#include "SessionState.h"
#include "TestWindow.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeServerPeer.h"

#include <QDir>
#include <QSignalSpy>
#include <QTableView>
#include <memory>

struct TerminalSession
{
    static constexpr qint64 Login = 5001;
    static QString server() { return QStringLiteral("Test-Server"); }
    static QString accountFolder() { return AccountPaths::accountFolder(server(), Login); }
    static QString shownSymbolsPath() { return accountFolder() + QStringLiteral("/shown_symbols.json"); }

    TradeServerPeer peer;
    std::unique_ptr<TradeClient> client;
    std::unique_ptr<Client_Terminal> window;
    // The login's settling, heard from the window's first moment: it comes
    // a while after the login, when the views have shaped their rows.
    std::unique_ptr<QSignalSpy> loginSettled;

    // Also forgets the account files: a saved account marked online would
    // log the next session's window in on its own.
    ~TerminalSession()
    {
        loginSettled.reset();
        window.reset();
        client.reset();
        QDir(AccountPaths::configDir()).removeRecursively();
    }

    // Listens, builds the window and logs in; true once the login succeeded.
    bool start(const QJsonObject& loginExtra = QJsonObject())
    {
        if (!peer.listen())
            return false;
        peer.setLoginReplyExtra(loginExtra);
        client = std::make_unique<TradeClient>();
        // The peer answers pings on this (GUI) thread: while the window keeps
        // the thread busy under load, a pong comes late for a reason no real
        // server has, and the re-login would clear what the test pushed.
        client->setPongTimeout(60000);
        auto* testWindow = new TestWindow(client.get());
        window.reset(testWindow);
        loginSettled = std::make_unique<QSignalSpy>(testWindow->terminal()->session(), &SessionState::loginSettled);
        QSignalSpy loggedIn(client.get(), &TradeClient::loginSuccess);
        if (!client->connectToServer(peer.url(), Login, QStringLiteral("pw"), server()))
            return false;
        return TestHelpers::waitForSignals(loggedIn, 1, 10000);
    }

    // A table of the window: a view over its own model.
    QTableView* view(const char* name) const { return window->findChild<QTableView*>(QLatin1String(name)); }

    // The text of a view's cell, or "<none>" when the cell has no data.
    static QString text(const QTableView* table, int row, int column)
    {
        const QVariant shown = table->model()->index(row, column).data();
        return shown.isValid() ? shown.toString() : QStringLiteral("<none>");
    }

    static int rowCount(const QTableView* table) { return table->model()->rowCount(); }

    template <class Table>
    static QStringList column(const Table* table, int column, bool visibleOnly = true)
    {
        QStringList texts;
        for (int row = 0; row < rowCount(table); ++row) {
            if (!visibleOnly || !table->isRowHidden(row))
                texts << text(table, row, column);
        }
        return texts;
    }

    template <class Table>
    static int rowOf(const Table* table, const QString& key)
    {
        for (int row = 0; row < rowCount(table); ++row) {
            if (text(table, row, 0) == key)
                return row;
        }
        return -1;
    }
};
