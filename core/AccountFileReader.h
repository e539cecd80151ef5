#pragma once

#include <QByteArray>
#include <QString>

// Reads an account file whole, but never one beyond a sane size: a file of
// absurd size (gigabytes) is refused without being read, logged under
// "Terminal" and left untouched. Such a file is put aside, never truncated,
// before anything replaces it (keepAside).
class AccountFileReader
{
public:
    enum class Status { Ok, Missing, Unreadable, TooLarge };
    enum class Mode { Binary, Text };
    struct Result
    {
        Status status = Status::Missing;
        QByteArray content; // only with Ok
    };

    // At most `limit` bytes; a larger file (or a device that never ends)
    // gives TooLarge and a journal line.
    static Result read(const QString& path, qint64 limit, Mode mode = Mode::Binary);
    static bool isTooLarge(const QString& path, qint64 limit);
    // Renames the file to "<path>.<tag>-<time>" (numbered when taken) and
    // logs where it went; the new path, or empty when it could not move.
    static QString keepAside(const QString& path, const QString& tag);
};
