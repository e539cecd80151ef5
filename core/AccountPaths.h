#pragma once

#include <QString>
#include <QVector>

// Where account files live: "<appDataPath>/<productName>/config", one folder
// per server name and, below it, one per login. A server name comes from the
// broker directory, so it is never trusted as a path: characters a file
// system refuses, path separators and a leading dot are percent-encoded, so
// every name maps to exactly one folder inside the configuration folder and
// back. Ordinary names keep their own text as folder name.
class AccountPaths
{
public:
    struct AccountFolder
    {
        QString serverName;
        qint64 login = 0;
        QString path;
    };
    // Whether a character must be percent-encoded in a file name made from
    // outside text: controls, path separators, what file systems refuse, and
    // "%" itself so that decoding is exact.
    static bool mustEncode(QChar c);

    static QString configDir();
    static QString accountsFile();

    // The folder name of a server; empty when the name cannot be used
    // (empty, or too long for a file name once encoded).
    static QString serverFolderName(const QString& serverName);
    // The server name a folder stands for (the inverse of serverFolderName).
    static QString serverNameFromFolder(const QString& folderName);

    // "<configDir>/<server folder>/<login>"; empty for a refused server name.
    static QString accountFolder(const QString& serverName, qint64 login);

    // Every account folder: server folders (not hidden) sorted by name
    // ignoring case, and in each the folders whose name is a non-zero
    // decimal number, sorted the same way (so "100" before "20").
    static QVector<AccountFolder> accountFolders();

    // Whether `path` resolves (links followed) to a place strictly inside
    // the configuration folder.
    static bool isInsideConfigDir(const QString& path);

    // Creates `path` with its missing parents; every folder from `path` up
    // to the product folder is made owner-only.
    static bool ensurePrivateFolder(const QString& path);

private:
    static QString productDir();
};
