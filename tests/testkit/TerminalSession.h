#pragma once

// A main window fed by a real trade client logged in to the test peer.

#include "AccountPaths.h"
#include "TestWindow.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeServerPeer.h"

#include <QDir>
#include <QSignalSpy>
#include <QTableWidget>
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

    // Also forgets the account files: a saved account marked online would
    // log the next session's window in on its own.
    ~TerminalSession()
    {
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
        window = std::make_unique<TestWindow>(client.get());
        QSignalSpy loggedIn(client.get(), &TradeClient::loginSuccess);
        if (!client->connectToServer(peer.url(), Login, QStringLiteral("pw"), server()))
            return false;
        return TestHelpers::waitForSignals(loggedIn, 1, 10000);
    }

    QTableWidget* table(const char* name) const
    {
        return window->findChild<QTableWidget*>(QLatin1String(name));
    }

    // The text of a cell, or "<none>" when the cell has no item.
    static QString text(const QTableWidget* table, int row, int column)
    {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }

    static QStringList column(const QTableWidget* table, int column, bool visibleOnly = true)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (!visibleOnly || !table->isRowHidden(row))
                texts << text(table, row, column);
        }
        return texts;
    }

    static int rowOf(const QTableWidget* table, const QString& key)
    {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (text(table, row, 0) == key)
                return row;
        }
        return -1;
    }
};
