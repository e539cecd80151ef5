/*
 * Writes through QSaveFile once the folder is ensured, replacing the old file only on a complete
 * commit.
 */
#include "AccountFileWriter.h"

#include "AccountPaths.h"

#include <QFileInfo>
#include <QSaveFile>

bool AccountFileWriter::write(const QString& path, const QByteArray& content, Mode mode)
{
    if (!AccountPaths::ensurePrivateFolder(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    QIODevice::OpenMode openMode = QIODevice::WriteOnly;
    if (mode == Mode::Text)
        openMode |= QIODevice::Text;
    if (!file.open(openMode))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write cancels, so the old file never gets partial content.
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
