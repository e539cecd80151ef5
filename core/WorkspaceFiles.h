#pragma once

#include "WorkspaceChart.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The files of one account folder: "login", "symbols", "charts", "layout",
// "windowState" and "shown_symbols.json". Every write replaces the whole
// file atomically, owner-only, creating the folder (owner-only) first. A
// read answers nothing (std::nullopt) when the file does not open or is
// beyond a sane size for its kind; such a file is never read, and it is
// kept aside ("<name>.oversized-<time>") before a write replaces it.
class WorkspaceFiles
{
public:
    // What the first line of "login" holds: "login;password;server URL".
    struct LoginFile
    {
        bool opened = false;
        QString password;      // second field, only with exactly three
        QString serverAddress; // third field, likewise
    };

    explicit WorkspaceFiles(const QString& folder);
    // The folder of an account; invalid for a refused server name.
    static WorkspaceFiles forAccount(const QString& serverName, qint64 login);

    bool isValid() const { return !m_folder.isEmpty(); }
    QString folder() const { return m_folder; }
    bool exists() const;

    // "login" carries no password: the line is "login;;server URL". A
    // password belongs in the secret store.
    bool writeLogin(qint64 login, const QString& serverUrl) const;
    LoginFile readLogin() const;
    // Empties the password field of an existing "login", keeping the rest.
    bool blankLoginPassword() const;

    bool writeSymbols(const QStringList& symbols) const;
    std::optional<QStringList> readSymbols() const;

    bool writeCharts(const QList<WorkspaceChart>& charts) const;
    std::optional<QList<WorkspaceChart>> readCharts() const;

    bool writeLayout(const QByteArray& geometry) const;
    std::optional<QByteArray> readLayout() const;
    // "windowState" keeps the bytes of QMainWindow::saveState; beside it
    // "windowState.sha256" holds their SHA-256 in hex, since restoring
    // damaged state bytes can crash Qt.
    bool writeWindowState(const QByteArray& state) const;
    // Only state bytes that match their checksum; nothing when the file is
    // missing, or (with `problem` saying why) when it does not verify.
    std::optional<QByteArray> readWindowState(QString* problem = nullptr) const;

    // An indented JSON array of names; an empty list when the file is
    // missing, unreadable or not an array.
    bool writeShownSymbols(const QStringList& symbols) const;
    QStringList readShownSymbols() const;
    // The same file, telling "nothing saved" (std::nullopt: missing,
    // unreadable or not an array) from a saved empty choice.
    std::optional<QStringList> readShownSymbolSelection() const;

private:
    QString filePath(const QString& name) const;
    std::optional<QByteArray> readFile(const QString& name, bool text) const;
    bool writeTextLines(const QString& name, const QStringList& lines) const;
    bool writeFile(const QString& name, const QByteArray& content, bool text) const;

    QString m_folder;
};
