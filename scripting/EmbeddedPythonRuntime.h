#pragma once

#include <QString>

// The interpreter scripts run in: the system's CPython, with its home and
// standard library taken only from the folder "python" beside the program.
namespace EmbeddedPythonRuntime {

QString folderPath();      // <application folder>/python
QString libraryFileName(); // the interpreter library tested for
QString archiveFileName(); // e.g. python311.zip
QString pathFileName();    // e.g. python311._pth

// Empty when the folder holds the library, the archive and a path file
// with the archive and "." in it; otherwise the text to report.
QString checkFolder(const QString& folder);

} // namespace EmbeddedPythonRuntime

// Checks the folder and starts the interpreter on the calling thread, which
// then holds its lock. Throws std::runtime_error with a UTF-8 text.
void initializeEmbeddedPython();
