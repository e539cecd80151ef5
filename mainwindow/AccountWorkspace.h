#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>

class ChartWindowManager;
class TerminalContext;
struct WorkspaceChart;

// An account's workspace files: its symbol list, chart windows, window
// layout and state, saved at login and logout and restored at its next
// login. The window's layout is reached through the hooks it is given.
class AccountWorkspace
{
public:
    // How the files read and set the window's layout.
    struct Layout
    {
        std::function<QByteArray()> geometry;
        std::function<QByteArray()> state;
        std::function<void(const QByteArray&)> restoreGeometry;
        std::function<void(const QByteArray&)> restoreState;
    };
    AccountWorkspace(TerminalContext* context, ChartWindowManager* chartWindows, const Layout& layout);

    void saveWorkspace(qint64 login, const QString& serverName, const QString& serverUrl,
                       const QStringList& symbols) const;
    enum Windows {
        ReopenSavedWindows, // the saved chart windows, layout and window state
        KeepOpenWindows,    // the open chart windows are reloaded, nothing else moves
    };
    void restoreWorkspace(qint64 login, const QString& serverName, Windows windows = ReopenSavedWindows) const;
    // The session's chart windows are about to close: their lines are kept,
    // so the next login of the account reopens them.
    void saveOpenCharts() const;

private:
    void restoreCharts(qint64 login, const QString& serverName, const QList<WorkspaceChart>& saved,
                       const QStringList& symbols) const;

    TerminalContext* context;
    ChartWindowManager* chartWindows;
    Layout layout;
};
