// Texts keep the main window's translation context: their catalogue entries
// were made there.
#include "ScriptsPanel.h"

#include "Logger.h"
#include "MessageBox.h"
#include "ScriptBridge.h"
#include "ScriptEditorDialog.h"
#include "ScriptExecutor.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The pane keeps this many blocks, and dropUnshowableScriptOutput discards pending output beyond
// what the pane could still show.
constexpr int OutputPaneBlockLimit = 500;
// Output reaches the pane at most every 250 ms and about FlushLineBudget lines at a time, so a
// print flood is shown in bounded chunks.
constexpr int FlushIntervalMs = 250;
constexpr int FlushLineBudget = 200;
// Marked for translation but kept as the English text, because onScriptError matches the runner's
// stop message against it.
const char* const StoppedWords = QT_TRANSLATE_NOOP("Journal", "Script stopped by user");
const QString StoppedText = QString::fromLatin1(StoppedWords);
} // namespace

ScriptsPanel::ScriptsPanel(ScriptBridge* bridge, const ToolbarActions& actions, QObject* parent)
    : QObject(parent)
    , scriptBridge(bridge)
    , actions(actions)
{
    // Order matters: the editor is parented to the tab, so the tab comes first, and each connect
    // step needs the object it wires.
    createScriptsTab();
    scriptEditor = new ScriptEditorDialog(scriptsTab);
    // The runner has no Qt parent: shutdown either deletes it or leaves it alive while a script
    // thread may still use it.
    scriptExecutor = new ScriptExecutor(scriptBridge);
    connectScriptEditor();
    connectScriptExecutor();
    // The bridge also reports on things no script asked for (every trade
    // response): only a running script's lines belong in its log.
    connect(scriptBridge, &ScriptBridge::logMessage, this, [this](const LogText& message) {
        // currentScriptRunId goes back to -1 when setScriptRunStatus ends a run.
        if (currentScriptRunId >= 0)
            onBridgeLog(message);
    });
    connect(actions.open, &QAction::triggered, this, &ScriptsPanel::openScriptEditor);
    connect(actions.run, &QAction::triggered, this, &ScriptsPanel::runScriptFromToolbar);
    connect(actions.pause, &QAction::triggered, this, &ScriptsPanel::togglePauseScriptFromToolbar);
}

// The panel goes before the runner's signals could reach it; the wait for
// the script thread is bounded inside the runner, which first revokes the
// bridge. False when the script still runs: the runner and the bridge are
// then kept alive past the window, for the thread may still call them.
bool ScriptsPanel::shutdown()
{
    // A repeated call does no more work and reports the outcome of the first one.
    if (!scriptExecutor || scriptingLingers)
        return !scriptingLingers;
    // Disconnecting first keeps late signals from the runner and bridge off this panel during the
    // bounded wait and after it.
    disconnect(scriptExecutor, nullptr, this, nullptr);
    disconnect(scriptBridge, &ScriptBridge::logMessage, this, nullptr);
    if (!scriptExecutor->shutdown()) {
        Logger::instance()->log(
            QStringLiteral("Script"),
            LogText(QT_TRANSLATE_NOOP("Journal", "The running script did not stop in time; left running at exit")));
        scriptingLingers = true;
    }
    if (scriptBridge->hasThreadsLeftBehind()) {
        Logger::instance()->log(
            QStringLiteral("Script"),
            LogText(QT_TRANSLATE_NOOP("Journal", "Threads a script started may still run; they are left at exit")));
        scriptingLingers = true;
    }
    // What a live script thread can reach (the runner, the bridge, which now
    // refuses it everything) outlives the window.
    if (scriptingLingers)
        scriptBridge->setParent(nullptr);
    else
        delete scriptExecutor;
    scriptExecutor = nullptr;
    return !scriptingLingers;
}

// Quitting drops the editor's text: unsaved edits are asked about first.
bool ScriptsPanel::confirmEditsBeforeClose()
{
    return !scriptEditor || scriptEditor->maybeDiscardChanges();
}

void ScriptsPanel::createScriptsTab()
{
    auto* tab = new QWidget;
    scriptsTab = tab;
    scriptRunList = new QListWidget(tab);
    stopScriptButton = new QPushButton(QCoreApplication::translate("Client_Terminal", "Stop"), tab);
    stopScriptButton->setEnabled(false);
    removeScriptRunButton = new QPushButton(QCoreApplication::translate("Client_Terminal", "Remove Selected"), tab);
    stopScriptButton->setObjectName(QStringLiteral("stopScriptButton"));
    removeScriptRunButton->setObjectName(QStringLiteral("removeScriptRunButton"));
    scriptOutputView = new QPlainTextEdit(tab);
    scriptOutputView->setReadOnly(true);
    scriptOutputView->setMaximumBlockCount(OutputPaneBlockLimit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(stopScriptButton);
    buttons->addWidget(removeScriptRunButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(scriptRunList, 1);
    layout->addLayout(buttons);
    layout->addWidget(scriptOutputView, 2);

    // Started by appendScriptRunLog and stopped by flushScriptOutput once nothing is pending.
    scriptOutputFlushTimer = new QTimer(this);
    scriptOutputFlushTimer->setInterval(FlushIntervalMs);
    connect(scriptOutputFlushTimer, &QTimer::timeout, this, &ScriptsPanel::flushScriptOutput);
    connect(scriptRunList, &QListWidget::currentRowChanged, this, &ScriptsPanel::onScriptRunSelectionChanged);
    connect(removeScriptRunButton, &QPushButton::clicked, this, &ScriptsPanel::onRemoveScriptRun);
    connect(stopScriptButton, &QPushButton::clicked, this, &ScriptsPanel::onStopScriptRun);
}

void ScriptsPanel::connectScriptEditor()
{
    connect(scriptEditor, &ScriptEditorDialog::runRequested, this,
            [this](const QString& code, const QString& filename) { executeScript(code, filename); });
    connect(scriptEditor, &ScriptEditorDialog::pauseRequested, this, [this] {
        // After shutdown the runner is null, so pause and resume check it first.
        if (scriptExecutor)
            scriptExecutor->requestPause();
    });
    connect(scriptEditor, &ScriptEditorDialog::resumeRequested, this, [this] {
        if (scriptExecutor)
            scriptExecutor->requestResume();
    });
    connect(scriptEditor, &ScriptEditorDialog::stopRequested, this, &ScriptsPanel::onStopScriptRun);
}

void ScriptsPanel::connectScriptExecutor()
{
    connect(scriptExecutor, &ScriptExecutor::log, this, &ScriptsPanel::onScriptLog);
    connect(scriptExecutor, &ScriptExecutor::executionError, this, &ScriptsPanel::onScriptError);
    connect(scriptExecutor, &ScriptExecutor::finished, this, &ScriptsPanel::onScriptExecutionFinished);
    connect(scriptExecutor, &ScriptExecutor::paused, this, [this] {
        // The editor and the toolbar text follow the runner's confirmed pause or resume, not the
        // request.
        scriptEditor->scriptPaused();
        actions.pause->setText(QCoreApplication::translate("Client_Terminal", "Resume Script"));
    });
    connect(scriptExecutor, &ScriptExecutor::resumed, this, [this] {
        scriptEditor->scriptResumed();
        actions.pause->setText(QCoreApplication::translate("Client_Terminal", "Pause Script"));
    });
}

void ScriptsPanel::openScriptEditor()
{
    if (!scriptEditor)
        return;
    scriptEditor->show();
    scriptEditor->raise();
    scriptEditor->activateWindow();
}

void ScriptsPanel::runScriptFromToolbar()
{
    if (!scriptEditor)
        return;
    openScriptEditor();
    scriptEditor->onRunScript();
}

void ScriptsPanel::togglePauseScriptFromToolbar()
{
    if (!scriptExecutor || !actions.pause)
        return;
    // The toolbar text changes at once; the editor learns of the change only from the runner's
    // paused and resumed signals.
    if (scriptExecutor->isPaused()) {
        scriptExecutor->requestResume();
        actions.pause->setText(QCoreApplication::translate("Client_Terminal", "Pause Script"));
    } else {
        scriptExecutor->requestPause();
        actions.pause->setText(QCoreApplication::translate("Client_Terminal", "Resume Script"));
    }
}

void ScriptsPanel::showScriptStatus(const QString& text, int timeoutMs)
{
    emit statusMessage(text, timeoutMs);
}

void ScriptsPanel::executeScript(const QString& code, const QString& filename)
{
    // Blank code never reaches the runner or the run list.
    if (code.trimmed().isEmpty()) {
        showScriptStatus(QCoreApplication::translate("Client_Terminal", "Script is empty"), 3000);
        return;
    }
    if (!scriptExecutor) {
        Logger::instance()->log(QStringLiteral("Script"),
                                LogText(QT_TRANSLATE_NOOP("Journal", "Script executor not available")));
        showScriptStatus(QCoreApplication::translate("Client_Terminal", "Script executor not available"), 5000);
        return;
    }
    // Run stays disabled and Pause enabled until onScriptExecutionFinished restores them.
    scriptEditor->scriptStarted(filename);
    actions.run->setEnabled(false);
    actions.pause->setEnabled(true);
    actions.pause->setText(QCoreApplication::translate("Client_Terminal", "Pause Script"));
    const QString name = filename.isEmpty() ? QStringLiteral("<buffer>") : filename;
    Logger::instance()->log(QStringLiteral("Script"),
                            LogText(QT_TRANSLATE_NOOP("Journal", "Executing script %1"), {name}));
    // The run is added before execute, so its id is already current when the first output or error
    // arrives.
    addScriptRun(name);
    scriptExecutor->execute(code, filename);
    showScriptStatus(QCoreApplication::translate("Client_Terminal", "Executing script..."), 2000);
}

QString ScriptsPanel::scriptRunItemText(int runId) const
{
    const ScriptRunInfo& run = scriptRuns[runId];
    // A failed run 3 of test.py, for example, reads "#3 test.py (Error)" followed by its error
    // summary.
    const QString text = QStringLiteral("#%1 %2 (%3)").arg(runId).arg(run.name, run.status);
    return run.error.isEmpty() ? text : QStringLiteral("%1 %2").arg(text, run.error);
}

void ScriptsPanel::addScriptRun(const QString& name)
{
    const int id = nextScriptRunId++;
    // Ids only count up, so a removed run's id is not given out again. The new run becomes both
    // current and shown, and its pane starts empty.
    scriptRuns.insert(id, ScriptRunInfo{name, QDateTime::currentDateTime(), QStringLiteral("Running"), {}, 0, {}});
    currentScriptRunId = id;
    auto* item = new QListWidgetItem(scriptRunItemText(id));
    item->setData(Qt::UserRole, id);
    scriptRunList->addItem(item);
    scriptRunList->setCurrentItem(item);
    shownScriptRunId = id;
    scriptOutputView->clear();
    // Output still pending for the previously shown run is dropped along with the pane's text.
    pendingScriptOutput.clear();
    stopScriptButton->setEnabled(true);
}

void ScriptsPanel::onScriptLog(const QString& message)
{
    onBridgeLog(LogText::plain(message));
}

// Script output and the bridge's reports go to the script's own logs (the
// bridge writes what the journal needs itself): a script printing in a loop
// must not turn the journal into a copy of its output. The script's logs
// get the terminal's words as they read now.
void ScriptsPanel::onBridgeLog(const LogText& message)
{
    const QString text = message.translated();
    if (scriptEditor)
        scriptEditor->appendLog(text);
    appendScriptRunLog(text);
}

namespace {
int linesOf(const QString& message)
{
    // A message with k line breaks counts as k+1 lines, so an empty message counts as one.
    return message.count(QLatin1Char('\n')) + 1;
}
} // namespace

// A run keeps the newest LogLimit lines of its output, however its messages
// are cut: a batch of a print flood can hold thousands of lines.
void ScriptsPanel::keepNewestLines(ScriptRunInfo& run, const QString& message)
{
    run.log << message;
    run.logLines += linesOf(message);
    // Whole oldest messages go while the rest would still hold LogLimit lines, and at least one
    // message stays. For example, 400 kept plus 300 new make 700: dropping the 400 would leave
    // 300, so the oldest is kept and trimmed below.
    while (run.log.size() > 1 && run.logLines - linesOf(run.log.first()) >= ScriptRunInfo::LogLimit)
        run.logLines -= linesOf(run.log.takeFirst());
    if (run.logLines <= ScriptRunInfo::LogLimit)
        return;
    QString& oldest = run.log.first();
    int cut = 0;
    // The loop above leaves the oldest message more than excess lines, so every search finds a
    // break; with 700 lines and a limit of 500, its first 200 lines are cut.
    for (int excess = run.logLines - ScriptRunInfo::LogLimit; excess > 0; --excess)
        cut = oldest.indexOf(QLatin1Char('\n'), cut) + 1;
    oldest.remove(0, cut);
    run.logLines = ScriptRunInfo::LogLimit;
}

void ScriptsPanel::appendScriptRunLog(const QString& message)
{
    // Output that arrives while no run is current is not kept.
    auto run = scriptRuns.find(currentScriptRunId);
    if (run == scriptRuns.end())
        return;
    keepNewestLines(*run, message);
    // Output of a run that is not on show goes only to its log; showScriptRunOutput replays that
    // log when the run is selected.
    if (currentScriptRunId != shownScriptRunId)
        return;
    pendingScriptOutput << message;
    if (!scriptOutputFlushTimer->isActive())
        scriptOutputFlushTimer->start();
}

// Messages that newer pending ones would push out of the pane's last
// OutputPaneBlockLimit lines are dropped unshown: the pane ends the same, and
// a script that prints faster than the pane shows cannot build a backlog.
void ScriptsPanel::dropUnshowableScriptOutput()
{
    int lines = 0;
    int keep = pendingScriptOutput.size();
    // Walks back from the newest message until the pane's limit is reached and erases everything
    // older. For example, messages of 300, 300 and 1 lines (601) are all kept, and the oldest
    // loses its first 101 lines.
    while (keep > 0 && lines < OutputPaneBlockLimit)
        lines += pendingScriptOutput.at(--keep).count(QLatin1Char('\n')) + 1;
    pendingScriptOutput.erase(pendingScriptOutput.begin(), pendingScriptOutput.begin() + keep);
    // The oldest kept message itself may hold more lines than the pane keeps.
    if (lines > OutputPaneBlockLimit && !pendingScriptOutput.isEmpty()) {
        QString& oldest = pendingScriptOutput.first();
        int cut = 0;
        for (int excess = lines - OutputPaneBlockLimit; excess > 0; --excess)
            cut = oldest.indexOf(QLatin1Char('\n'), cut) + 1;
        oldest.remove(0, cut);
    }
}

// At most about FlushLineBudget lines per tick; a longer message goes alone
// in a tick of its own, so every message is shown and none overtakes it.
void ScriptsPanel::flushScriptOutput()
{
    dropUnshowableScriptOutput();
    int lines = 0;
    while (scriptOutputView && !pendingScriptOutput.isEmpty()) {
        const int messageLines = pendingScriptOutput.first().count(QLatin1Char('\n')) + 1;
        // With 150 and 100 lines pending, for example, the first message goes now and the second
        // waits for the next tick, since 250 would pass the budget.
        if (lines > 0 && lines + messageLines > FlushLineBudget)
            break;
        scriptOutputView->appendPlainText(pendingScriptOutput.takeFirst());
        lines += messageLines;
    }
    // The timer runs for as long as anything is pending; appendScriptRunLog starts it again after
    // it stops.
    if (!scriptOutputView || pendingScriptOutput.isEmpty())
        scriptOutputFlushTimer->stop();
}

// "NameError: name 'x' is not defined (line 3)": the exception line of the
// error text and the script's last line in its traceback.
QString ScriptsPanel::errorSummary(const QString& error)
{
    const QString first = error.section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression lineInTrace(QStringLiteral("\\((\\d+)\\): <module>"));
    static const QRegularExpression lineInSyntax(QStringLiteral("\\(.*, line (\\d+)\\)"));
    QRegularExpressionMatch match;
    // The last "<module>" frame of the traceback gives the line. Only when there is none is a
    // syntax error's "line N" read from the first line.
    QRegularExpressionMatchIterator traces = lineInTrace.globalMatch(error);
    while (traces.hasNext())
        match = traces.next();
    if (!match.hasMatch())
        match = lineInSyntax.match(first);
    return match.hasMatch()
               ? QCoreApplication::translate("Client_Terminal", "%1 (line %2)").arg(first, match.captured(1))
               : first;
}

void ScriptsPanel::setScriptRunStatus(const QString& status, const QString& error)
{
    auto run = scriptRuns.find(currentScriptRunId);
    if (run == scriptRuns.end())
        return;
    run->status = status;
    run->error = error;
    // The item is found by its stored id, not by row, because removing runs shifts the rows.
    for (int row = 0; row < scriptRunList->count(); ++row) {
        QListWidgetItem* item = scriptRunList->item(row);
        if (item->data(Qt::UserRole).toInt() == currentScriptRunId)
            item->setText(scriptRunItemText(currentScriptRunId));
    }
    // Once a run has its status it is no longer current: later bridge lines stay out of its log
    // and Stop is disabled.
    currentScriptRunId = -1;
    stopScriptButton->setEnabled(false);
}

void ScriptsPanel::onScriptError(const QString& message)
{
    // The runner's own stop reads in the chosen language; a script's error
    // is its own text.
    Logger::instance()->log(QStringLiteral("ScriptError"),
                            message == StoppedText ? LogText(StoppedWords) : LogText::plain(message));
    if (message.compare(StoppedText, Qt::CaseInsensitive) == 0) {
        // Lets onScriptExecutionFinished know the run already reads "Stopped", so it does not mark
        // it "Finished".
        scriptStopRequested = true;
        if (scriptEditor)
            scriptEditor->appendLog(message);
        showScriptStatus(QCoreApplication::translate("Client_Terminal", "Script stopped"), 3000);
        setScriptRunStatus(QStringLiteral("Stopped"));
    } else if (message.contains(QStringLiteral("Embedded Python runtime"), Qt::CaseInsensitive)
               || message.contains(QStringLiteral("python" VELMARIX_PYTHON_VERSION "._pth"), Qt::CaseInsensitive)) {
        if (scriptEditor)
            scriptEditor->showRuntimeSetupError(message);
        showScriptStatus(QCoreApplication::translate(
                             "Client_Terminal", "Python runtime setup issue. Open Script Editor log for fix steps."),
                         8000);
        setScriptRunStatus(QStringLiteral("Error"));
    } else {
        if (scriptEditor)
            scriptEditor->appendError(message);
        showScriptStatus(QCoreApplication::translate("Client_Terminal", "Script error: %1").arg(message), 5000);
        // Only a plain script error is written to the run's log and given a summary next to its
        // status.
        appendScriptRunLog(QCoreApplication::translate("Client_Terminal", "ERROR: %1").arg(message));
        setScriptRunStatus(QStringLiteral("Error"), errorSummary(message));
    }
}

void ScriptsPanel::onScriptExecutionFinished()
{
    if (scriptEditor)
        scriptEditor->scriptFinished();
    showScriptStatus(scriptStopRequested ? QCoreApplication::translate("Client_Terminal", "Script stopped")
                                         : QCoreApplication::translate("Client_Terminal", "Script execution finished"),
                     3000);
    // After a stop the flag is reset for the next run instead of the run being marked "Finished".
    if (scriptStopRequested)
        scriptStopRequested = false;
    else
        setScriptRunStatus(QStringLiteral("Finished"));
    // Whatever the outcome, Run and Pause return to their idle state.
    actions.run->setEnabled(true);
    actions.pause->setEnabled(false);
    actions.pause->setText(QCoreApplication::translate("Client_Terminal", "Pause Script"));
}

void ScriptsPanel::onScriptRunSelectionChanged(int row)
{
    // A row of -1 comes when the list empties or loses its current item.
    if (row < 0 || row >= scriptRunList->count())
        return;
    showScriptRunOutput(scriptRunList->item(row)->data(Qt::UserRole).toInt());
}

void ScriptsPanel::showScriptRunOutput(int runId)
{
    // Switching runs drops the previous run's pending output, and the pane is rebuilt from the
    // chosen run's kept log.
    shownScriptRunId = runId;
    pendingScriptOutput.clear();
    scriptOutputView->clear();
    const auto run = scriptRuns.constFind(runId);
    if (run == scriptRuns.constEnd())
        return;
    for (const QString& message : run->log)
        scriptOutputView->appendPlainText(message);
}

void ScriptsPanel::onRemoveScriptRun()
{
    QListWidgetItem* item = scriptRunList->currentItem();
    if (!item)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    // The current run cannot be removed, because its id still receives output and a status.
    if (id == currentScriptRunId) {
        MessageBox::information(scriptsTab, QCoreApplication::translate("Client_Terminal", "Script Running"),
                                QCoreApplication::translate(
                                    "Client_Terminal", "Stop the running script before removing it from the list."));
        return;
    }
    delete item;
    scriptRuns.remove(id);
    // If the removed run was on show, the pane is emptied and no run is marked as shown.
    if (shownScriptRunId == id) {
        shownScriptRunId = -1;
        scriptOutputView->clear();
    }
}

void ScriptsPanel::onStopScriptRun()
{
    // With no current run there is nothing to stop.
    if (!scriptRuns.contains(currentScriptRunId))
        return;
    if (scriptExecutor) {
        // The flag is set before the request so that the finish that follows reads as a stop.
        scriptStopRequested = true;
        scriptExecutor->requestStop();
    }
    // Stop stays available: a script that catches the interrupt gets another.
    actions.pause->setEnabled(false);
    actions.pause->setText(QCoreApplication::translate("Client_Terminal", "Pause Script"));
}

void ScriptsPanel::retranslate()
{
    // Before any run has been added the button reads just "Pause"; after that it keeps "Pause
    // Script" even while disabled.
    if (scriptExecutor && scriptExecutor->isPaused())
        actions.pause->setText(QCoreApplication::translate("Client_Terminal", "Resume Script"));
    else
        actions.pause->setText(actions.pause->isEnabled() || nextScriptRunId > 1
                                   ? QCoreApplication::translate("Client_Terminal", "Pause Script")
                                   : QCoreApplication::translate("Client_Terminal", "Pause"));
}
