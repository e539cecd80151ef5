#include "EmbeddedPythonRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <stdexcept>

#pragma push_macro("slots")
#undef slots
#include <Python.h>
#pragma pop_macro("slots")

namespace EmbeddedPythonRuntime {

QString folderPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("python"));
}

QString libraryFileName()
{
    return QStringLiteral(VELMARIX_PYTHON_LIBRARY_NAME);
}
QString archiveFileName()
{
    return QStringLiteral("python" VELMARIX_PYTHON_VERSION ".zip");
}
QString pathFileName()
{
    return QStringLiteral("python" VELMARIX_PYTHON_VERSION "._pth");
}

static QStringList pathFileLines(const QString& path)
{
    QStringList lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines << line;
    }
    return lines;
}

QString checkFolder(const QString& folder)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(libraryFileName())) || !QFileInfo::exists(dir.filePath(archiveFileName())))
        return QStringLiteral("Embedded Python runtime not found at %1").arg(folder);
    const QString pathFile = dir.filePath(pathFileName());
    if (!QFileInfo::exists(pathFile))
        return QStringLiteral("Embedded Python runtime is missing '%1'. Expected file: %2")
            .arg(pathFile, pathFileName());
    const QStringList lines = pathFileLines(pathFile);
    if (!lines.contains(archiveFileName(), Qt::CaseInsensitive) || !lines.contains(QStringLiteral(".")))
        return QStringLiteral("Embedded Python runtime has invalid %1. Required lines:\n%2\n.\nimport site")
            .arg(pathFileName(), archiveFileName());
    return QString();
}

} // namespace EmbeddedPythonRuntime

namespace {

[[noreturn]] void fail(PyConfig* config, const QString& text)
{
    if (config)
        PyConfig_Clear(config);
    throw std::runtime_error(text.toStdString());
}

std::wstring wide(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// The runtime ships no interpreter program, and the program running is the
// terminal: a script starting sys.executable (subprocess, multiprocessing's
// "spawn") would open a second terminal. Empty, as Python has it when it
// knows no program, such a start fails at once.
void forgetExecutable()
{
    // Setting a str in sys fails only without memory, when nothing would run.
    PyObject* empty = PyUnicode_FromString("");
    if (empty) {
        PySys_SetObject("executable", empty);
        PySys_SetObject("_base_executable", empty);
        Py_DECREF(empty);
    }
    PyErr_Clear();
}

} // namespace

void initializeEmbeddedPython()
{
    using namespace EmbeddedPythonRuntime;
    const QString folder = folderPath();
    const QString problem = checkFolder(folder);
    if (!problem.isEmpty())
        fail(nullptr, problem);

    // The isolated configuration does not install Python's own SIGINT
    // handling, which the stop of a script relies on.
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    config.isolated = 0;
    config.use_environment = 0;
    config.site_import = 1;
    config.user_site_directory = 0;
    // Without this the interpreter looks for "python3" on PATH; it names the
    // terminal only while the interpreter starts (see below).
    if (PyStatus_Exception(
            PyConfig_SetString(&config, &config.executable, wide(QCoreApplication::applicationFilePath()).c_str())))
        fail(&config, QStringLiteral("Failed to set embedded Python home"));
    if (PyStatus_Exception(PyConfig_SetString(&config, &config.home, wide(folder).c_str())))
        fail(&config, QStringLiteral("Failed to set embedded Python home"));
    const std::wstring archive = wide(QDir(folder).filePath(archiveFileName()));
    const std::wstring folderWide = wide(folder);
    if (PyStatus_Exception(PyWideStringList_Append(&config.module_search_paths, archive.c_str()))
        || PyStatus_Exception(PyWideStringList_Append(&config.module_search_paths, folderWide.c_str())))
        fail(&config, QStringLiteral("Failed to set embedded Python module search path"));
    config.module_search_paths_set = 1;
    const PyStatus status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status))
        throw std::runtime_error(
            QStringLiteral("Embedded Python initialization failed: %1")
                .arg(status.err_msg ? QString::fromUtf8(status.err_msg) : QStringLiteral("unknown"))
                .toStdString());
    forgetExecutable();
}
