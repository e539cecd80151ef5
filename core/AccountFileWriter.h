#pragma once

#include <QByteArray>
#include <QString>

// Writes an account file whole or not at all: the content goes to a
// temporary file beside it, which replaces the old file only once complete.
// The file is readable and writable by its owner only.
class AccountFileWriter
{
public:
    enum class Mode { Binary, Text };

    // Creates the folder (owner-only) when missing. False when nothing was
    // replaced; the old file then stays as it was.
    static bool write(const QString& path, const QByteArray& content, Mode mode = Mode::Binary);
};
