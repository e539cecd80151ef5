/*
 * Hosts a Python editor with a dark theme, a status line and a read-only output pane. It runs
 * nothing itself: its buttons emit run, pause, resume and stop requests, and the host reports
 * progress back through the script and append methods. Every output line goes through appendLine
 * into a pending list, and a single-shot timer flushes that list in one append, so a burst of
 * prints costs one view update. The status is kept as a callable so that retranslate can run its
 * tr call again in a new language. Files are read and written as UTF-8, and the editor's modified
 * flag decides whether opening another file first asks to save.
 */
#include "MessageBox.h"
#include "ScriptEditorDialog.h"

#include <Qsci/qscilexerpython.h>
#include <Qsci/qsciscintilla.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QSaveFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The filter is stored untranslated and passed through tr each time a file dialog opens, so it
// follows the current language.
const char* const FileFilter = QT_TRANSLATE_NOOP("ScriptEditorDialog", "Python Files (*.py);;All Files (*.*)");
QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}
} // namespace

ScriptEditorDialog::ScriptEditorDialog(QWidget* parent)
    : QDialog(parent)
    , editor(new QsciScintilla(this))
    , lexer(new QsciLexerPython(this))
    , output(new QPlainTextEdit(this))
    , status(new QLabel(this))
    , runButton(new QPushButton(this))
    , pauseButton(new QPushButton(this))
    , stopButton(new QPushButton(this))
    , openButton(new QPushButton(this))
    , saveButton(new QPushButton(this))
    , saveAsButton(new QPushButton(this))
    , clearButton(new QPushButton(this))
    , closeButton(new QPushButton(this))
    , shownStatus([this] { return tr("Ready"); })
    , outputTimer(new QTimer(this))
{
    // Single-shot: appendLine starts the timer only when it is idle, so every line added during
    // one interval is shown in one flush.
    outputTimer->setSingleShot(true);
    outputTimer->setInterval(OutputFlushMs);
    connect(outputTimer, &QTimer::timeout, this, &ScriptEditorDialog::flushOutput);
    setModal(false);
    resize(1100, 800);
    output->setReadOnly(true);
    // The view drops its oldest blocks beyond this count. appendLine uses the same limit to drop
    // old pending lines before they are ever shown.
    output->setMaximumBlockCount(OutputBlockLimit);
    output->setFont(monospaceFont());
    buildLayout();
    setupEditor();
    applyTheme();
    // This also clears any paused state, so the pause button starts out reading Pause.
    setRunning(false);
    // The buttons are created without text, so this first call sets every label and the title.
    retranslate();
}

void ScriptEditorDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void ScriptEditorDialog::retranslate()
{
    setWindowTitle(tr("Python Script Editor"));
    openButton->setText(tr("Open"));
    saveButton->setText(tr("Save"));
    saveAsButton->setText(tr("Save As"));
    runButton->setText(tr("Run"));
    stopButton->setText(tr("Stop"));
    clearButton->setText(tr("Clear Output"));
    closeButton->setText(tr("Close"));
    // This re-sets the pause button's text in the new language without changing whether the script
    // is paused.
    setPaused(isPausedState);
    // Calling the stored function again runs its tr call, and any captured script name or path, in
    // the new language.
    status->setText(shownStatus());
}

void ScriptEditorDialog::setStatus(const Text& text)
{
    shownStatus = text;
    status->setText(text());
}

void ScriptEditorDialog::buildLayout()
{
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openButton);
    buttons->addWidget(saveButton);
    buttons->addWidget(saveAsButton);
    buttons->addSpacing(12);
    buttons->addWidget(runButton);
    buttons->addWidget(pauseButton);
    buttons->addWidget(stopButton);
    buttons->addStretch();
    buttons->addWidget(clearButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(editor, 2);
    layout->addWidget(status, 0);
    layout->addWidget(output, 1);
    connect(openButton, &QPushButton::clicked, this, &ScriptEditorDialog::onOpenFile);
    connect(saveButton, &QPushButton::clicked, this, &ScriptEditorDialog::onSaveFile);
    connect(saveAsButton, &QPushButton::clicked, this, &ScriptEditorDialog::onSaveFileAs);
    connect(runButton, &QPushButton::clicked, this, &ScriptEditorDialog::onRunScript);
    connect(pauseButton, &QPushButton::clicked, this, &ScriptEditorDialog::onPauseResume);
    connect(stopButton, &QPushButton::clicked, this, &ScriptEditorDialog::onStopScript);
    connect(clearButton, &QPushButton::clicked, this, &ScriptEditorDialog::onClearOutput);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

QFont ScriptEditorDialog::monospaceFont()
{
    for (const char* family : {"Cascadia Code", "JetBrains Mono", "Fira Code", "Consolas", "Courier New"}) {
        QFont font(QString::fromLatin1(family), 11);
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
        // The first family the system matches exactly is used. If none match, the system's
        // fixed-width font is used at the same 11-point size.
        if (QFontInfo(font).exactMatch())
            return font;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(11);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

QString ScriptEditorDialog::timestamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void ScriptEditorDialog::setupEditor()
{
    const QFont font = monospaceFont();
    editor->setFont(font);
    editor->setMarginsFont(font);
    lexer->setFont(font, -1);
    editor->setUtf8(true);
    editor->setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
    editor->setMarginType(0, QsciScintilla::NumberMargin);
    // The number margin is made wide enough for five digits.
    editor->setMarginWidth(0, QStringLiteral("00000"));
    editor->setMarginLineNumbers(0, true);
    editor->setIndentationsUseTabs(false);
    editor->setTabWidth(4);
    editor->setAutoIndent(true);
    editor->setBackspaceUnindents(true);
    editor->setIndentationGuides(true);
    editor->setEolVisibility(false);
    editor->setWrapMode(QsciScintilla::WrapNone);
    editor->setCaretLineVisible(true);
    editor->setCaretWidth(2);
    editor->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    editor->setEdgeMode(QsciScintilla::EdgeLine);
    editor->setEdgeColumn(100);
    editor->setAutoCompletionSource(QsciScintilla::AcsAll);
    editor->setAutoCompletionThreshold(2);
    editor->setAutoCompletionReplaceWord(true);
    editor->setAutoCompletionUseSingle(QsciScintilla::AcusNever);
    editor->setAutoCompletionCaseSensitivity(false);
    // Clicks in the number margin are reported, for example so a line can be selected from its
    // number.
    editor->setMarginSensitivity(0, true);
    editor->setLexer(lexer);
    // This runs from the constructor on an empty editor, so the starter comment is always placed
    // there.
    if (editor->text().trimmed().isEmpty())
        editor->setText(QStringLiteral("# Write your Python strategy here\n"));
    // Clearing the flag means the starter text does not count as an unsaved change, so opening a
    // file right away does not ask to save.
    editor->setModified(false);
}

void ScriptEditorDialog::applyTheme()
{
    const QColor paper = rgb(30, 30, 30), text = rgb(212, 212, 212), white = rgb(255, 255, 255);
    editor->setPaper(paper);
    lexer->setDefaultPaper(paper);
    // Every one of the 128 style slots gets the dark background, so no style keeps the lexer's
    // light default behind its text.
    for (int style = 0; style < 128; ++style)
        lexer->setPaper(paper, style);
    editor->setColor(text);
    lexer->setDefaultColor(text);
    lexer->setColor(text, QsciLexerPython::Default);
    editor->setCaretForegroundColor(white);
    editor->setCaretLineBackgroundColor(rgb(45, 45, 55));
    editor->setSelectionBackgroundColor(rgb(38, 79, 120));
    editor->setSelectionForegroundColor(white);
    editor->setMarginsBackgroundColor(rgb(37, 37, 38));
    editor->setMarginsForegroundColor(rgb(133, 133, 133));
    editor->setFoldMarginColors(rgb(37, 37, 38), rgb(37, 37, 38));
    editor->setEdgeColor(rgb(70, 70, 70));
    editor->setMatchedBraceBackgroundColor(rgb(80, 80, 80));
    editor->setMatchedBraceForegroundColor(white);
    editor->setUnmatchedBraceBackgroundColor(rgb(244, 71, 71));
    editor->setUnmatchedBraceForegroundColor(white);
    editor->setMarkerBackgroundColor(rgb(90, 90, 90));
    editor->setMarkerForegroundColor(rgb(220, 220, 220));
    // Colours for the Python styles that differ from the plain text colour. An unclosed string is
    // shown in the same red as an unmatched brace.
    const struct
    {
        int style;
        QColor colour;
    } styles[] = {
        {QsciLexerPython::Identifier, text},
        {QsciLexerPython::Operator, text},
        {QsciLexerPython::Keyword, rgb(86, 156, 214)},
        {QsciLexerPython::Decorator, rgb(197, 134, 192)},
        {QsciLexerPython::ClassName, rgb(78, 201, 176)},
        {QsciLexerPython::FunctionMethodName, rgb(220, 220, 170)},
        {QsciLexerPython::Comment, rgb(106, 153, 85)},
        {QsciLexerPython::CommentBlock, rgb(106, 153, 85)},
        {QsciLexerPython::Number, rgb(181, 206, 168)},
        {QsciLexerPython::SingleQuotedString, rgb(206, 145, 120)},
        {QsciLexerPython::DoubleQuotedString, rgb(206, 145, 120)},
        {QsciLexerPython::TripleSingleQuotedString, rgb(206, 145, 120)},
        {QsciLexerPython::TripleDoubleQuotedString, rgb(206, 145, 120)},
        {QsciLexerPython::UnclosedString, rgb(244, 71, 71)},
    };
    for (const auto& entry : styles)
        lexer->setColor(entry.colour, entry.style);
}

void ScriptEditorDialog::setRunning(bool running)
{
    // Run is disabled while a script runs, and pause and stop are enabled only while one runs.
    runButton->setEnabled(!running);
    pauseButton->setEnabled(running);
    stopButton->setEnabled(running);
    if (!running)
        setPaused(false);
}

void ScriptEditorDialog::setPaused(bool paused)
{
    isPausedState = paused;
    pauseButton->setText(paused ? tr("Resume") : tr("Pause"));
}

void ScriptEditorDialog::appendLine(const QString& line)
{
    pendingLines << line;
    // The count is of output lines, not entries: "a\nb" counts as 2, because the view makes a
    // block for each line.
    pendingLineCount += line.count(QLatin1Char('\n')) + 1;
    // Older lines the block limit would drop anyway are dropped unshown.
    while (pendingLines.size() > 1
           && pendingLineCount - (pendingLines.first().count(QLatin1Char('\n')) + 1) >= OutputBlockLimit) {
        pendingLineCount -= pendingLines.takeFirst().count(QLatin1Char('\n')) + 1;
    }
    if (!outputTimer->isActive())
        outputTimer->start();
}

void ScriptEditorDialog::flushOutput()
{
    // Stopping the timer matters when outputText flushes directly, so that a timer still pending
    // does not fire on an already empty list.
    outputTimer->stop();
    if (pendingLines.isEmpty())
        return;
    // The whole batch is joined into one append, so it costs one update of the view however many
    // lines it holds.
    output->appendPlainText(pendingLines.join(QLatin1Char('\n')));
    pendingLines.clear();
    pendingLineCount = 0;
}

void ScriptEditorDialog::scriptStarted(const QString& name)
{
    // A script with no file name is reported with a fixed placeholder name instead.
    const QString shown = name.isEmpty() ? QStringLiteral("<in-memory>") : name;
    setRunning(true);
    // The shown name is captured so a later language change rebuilds the status with the same
    // name.
    setStatus([this, shown] { return tr("Running %1...").arg(shown); });
    appendLine(QStringLiteral("[%1] --- Running %2 ---").arg(timestamp(), shown));
}

void ScriptEditorDialog::appendLog(const QString& message)
{
    // Printed lines end with their line feed; the view puts one after each
    // message itself, so a batch of lines is not followed by a blank one.
    appendLine(
        QStringLiteral("[%1] %2").arg(timestamp(), message.endsWith(QLatin1Char('\n')) ? message.chopped(1) : message));
}

void ScriptEditorDialog::appendError(const QString& message)
{
    appendLine(QStringLiteral("[%1] ERROR: %2").arg(timestamp(), message));
}

void ScriptEditorDialog::showRuntimeSetupError(const QString& message)
{
    setRunning(false);
    setStatus([this] { return tr("Python runtime setup issue"); });
    appendError(message);
    // The file names come from build-time macros, so these hints name the exact runtime files this
    // build expects beside the program.
    appendLine(tr("Expected bundled runtime at: %1/python").arg(QCoreApplication::applicationDirPath()));
    appendLine(tr("Check files: %1, %2, %3")
                   .arg(QStringLiteral(VELMARIX_PYTHON_LIBRARY_NAME),
                        QStringLiteral("python" VELMARIX_PYTHON_VERSION ".zip"),
                        QStringLiteral("python" VELMARIX_PYTHON_VERSION "._pth")));
    appendLine(tr("%1 should contain: %2, ., import site")
                   .arg(QStringLiteral("python" VELMARIX_PYTHON_VERSION "._pth"),
                        QStringLiteral("python" VELMARIX_PYTHON_VERSION ".zip")));
}

void ScriptEditorDialog::scriptFinished()
{
    setRunning(false);
    setStatus([this] { return tr("Finished"); });
    appendLine(QStringLiteral("[%1] --- Finished ---").arg(timestamp()));
}

void ScriptEditorDialog::scriptPaused()
{
    setPaused(true);
    setStatus([this] { return tr("Paused"); });
    appendLine(QStringLiteral("[%1] --- Paused ---").arg(timestamp()));
}

void ScriptEditorDialog::scriptResumed()
{
    setPaused(false);
    setStatus([this] { return tr("Running..."); });
    appendLine(QStringLiteral("[%1] --- Resumed ---").arg(timestamp()));
}

QString ScriptEditorDialog::statusText() const
{
    return status->text();
}
QString ScriptEditorDialog::outputText()
{
    // Lines still waiting for the timer are flushed first, so the returned text includes
    // everything appended so far.
    flushOutput();
    return output->toPlainText();
}

void ScriptEditorDialog::onRunScript()
{
    // The path is empty until a file has been loaded or saved, so the host receives only the text.
    emit runRequested(editor->text(), currentPath);
}

void ScriptEditorDialog::onPauseResume()
{
    if (isPausedState) {
        // The button and status change at once, before the host answers. scriptPaused and
        // scriptResumed then set the final status and log line.
        emit resumeRequested();
        setPaused(false);
        setStatus([this] { return tr("Resuming..."); });
    } else {
        emit pauseRequested();
        setPaused(true);
        setStatus([this] { return tr("Pausing..."); });
    }
}

void ScriptEditorDialog::onStopScript()
{
    emit stopRequested();
}
void ScriptEditorDialog::onClearOutput()
{
    // Pending lines are dropped as well, so a batch queued before the clear does not appear
    // afterwards. The timer may still fire, but it finds nothing to append.
    pendingLines.clear();
    pendingLineCount = 0;
    output->clear();
}

bool ScriptEditorDialog::hasUnsavedChanges() const
{
    // True after any edit since the last load, successful save or construction.
    return editor->isModified();
}

bool ScriptEditorDialog::maybeDiscardChanges()
{
    if (!editor->isModified())
        return true;
    const MessageBox::Button answer =
        MessageBox::question(this, tr("Unsaved Changes"), tr("The script has unsaved changes. Save them first?"),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Discard)
        return true;
    if (answer != QMessageBox::Save)
        return false;
    // If the user cancels the save dialog or the write fails, the editor stays modified, so this
    // returns false and the open is abandoned.
    onSaveFile();
    return !editor->isModified();
}

void ScriptEditorDialog::onOpenFile()
{
    if (!maybeDiscardChanges())
        return;
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Python Script"), QString(), tr(FileFilter));
    // An empty path means the file dialog was cancelled, and nothing changes.
    if (!path.isEmpty())
        loadFromFile(path);
}

void ScriptEditorDialog::loadFromFile(const QString& path)
{
    QFile file(path);
    // Text mode turns the file's line endings into line feeds before the editor sees them.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        MessageBox::warning(this, tr("Open Failed"), tr("Could not read %1").arg(path));
        return;
    }
    editor->setText(QString::fromUtf8(file.readAll()));
    // setText itself marks the editor modified, so the flag is cleared afterwards to make a
    // freshly loaded file count as saved.
    editor->setModified(false);
    currentPath = path;
    setStatus([this, path] { return tr("Loaded %1").arg(path); });
}

void ScriptEditorDialog::onSaveFile()
{
    // A script that has never been loaded or saved has no path, so Save works like Save As.
    if (currentPath.isEmpty())
        onSaveFileAs();
    else
        saveToFile(currentPath);
}

void ScriptEditorDialog::onSaveFileAs()
{
    // The save dialog starts at the current file, if there is one.
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Python Script"), currentPath, tr(FileFilter));
    if (!path.isEmpty())
        saveToFile(path);
}

// Written beside the file and renamed over it: a failed write leaves the
// old script as it was.
bool ScriptEditorDialog::saveToFile(const QString& path)
{
    QSaveFile file(path);
    const QByteArray bytes = editor->text().toUtf8();
    // The short-circuit stops at the first failing step: a failed open skips the write, and a
    // short write skips the commit, which leaves the file at path untouched.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        MessageBox::warning(this, tr("Save Failed"), tr("Could not write to %1").arg(path));
        return false;
    }
    // The modified flag and the path change only on success, so a failed Save As keeps the old
    // path for the next Save.
    editor->setModified(false);
    currentPath = path;
    setStatus([this, path] { return tr("Saved to %1").arg(path); });
    return true;
}
