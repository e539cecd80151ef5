#pragma once

#include "LogText.h"
#include "ScriptRunInfo.h"

#include <QMap>
#include <QObject>
#include <QStringList>

class QAction;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;
class ScriptBridge;
class ScriptEditorDialog;
class ScriptExecutor;

// The Scripts tab of the toolbox and the scripts' toolbar state. It owns the
// script editor and the runner, the list of runs with their kept output,
// the output pane and its paced flushing, the Stop and Remove buttons, and
// the toolbar's Open, Run and Pause actions (made by the window, enabled and
// named here). Status-bar texts are announced for the window to show.
class ScriptsPanel : public QObject
{
    Q_OBJECT

public:
    struct ToolbarActions
    {
        QAction* open;
        QAction* run;
        QAction* pause;
    };
    ScriptsPanel(ScriptBridge* bridge, const ToolbarActions& actions, QObject* parent = nullptr);

    // The tab's page, for the window to place.
    QWidget* tab() const { return scriptsTab; }
    // Ends the runner (bounded); false when a script still runs and the
    // process must end without tearing down what it can reach.
    bool shutdown();
    // Quitting drops the editor's text: true when there are no unsaved edits
    // or the user lets them go.
    bool confirmEditsBeforeClose();

    void executeScript(const QString& code, const QString& filename);
    ScriptEditorDialog* scriptEditorDialog() const { return scriptEditor; }
    ScriptExecutor* scriptRunner() const { return scriptExecutor; }
    const QMap<int, ScriptRunInfo>& scriptRunRecords() const { return scriptRuns; }
    QListWidget* scriptRunListWidget() const { return scriptRunList; }
    QPlainTextEdit* scriptOutputWidget() const { return scriptOutputView; }
    QPushButton* scriptStopButton() const { return stopScriptButton; }
    QAction* scriptRunAction() const { return actions.run; }
    QAction* scriptPauseAction() const { return actions.pause; }

    // The pause action's text in the language now installed.
    void retranslate();

public slots:
    void openScriptEditor();

signals:
    // A text for the status bar, shown for `timeoutMs`.
    void statusMessage(const QString& text, int timeoutMs);

private:
    void createScriptsTab();
    void connectScriptEditor();
    void connectScriptExecutor();
    void runScriptFromToolbar();
    void togglePauseScriptFromToolbar();
    void onScriptLog(const QString& message);
    void onBridgeLog(const LogText& message);
    void onScriptError(const QString& message);
    void onScriptExecutionFinished();
    void onScriptRunSelectionChanged(int row);
    void onRemoveScriptRun();
    void onStopScriptRun();
    void addScriptRun(const QString& name);
    void appendScriptRunLog(const QString& message);
    static void keepNewestLines(ScriptRunInfo& run, const QString& message);
    void setScriptRunStatus(const QString& status, const QString& error = QString());
    static QString errorSummary(const QString& error);
    void showScriptRunOutput(int runId);
    void flushScriptOutput();
    void dropUnshowableScriptOutput();
    void showScriptStatus(const QString& text, int timeoutMs);
    QString scriptRunItemText(int runId) const;

    ScriptBridge* scriptBridge;
    ToolbarActions actions;
    ScriptEditorDialog* scriptEditor = nullptr;
    ScriptExecutor* scriptExecutor = nullptr;
    QMap<int, ScriptRunInfo> scriptRuns;
    int nextScriptRunId = 1;
    int currentScriptRunId = -1;
    int shownScriptRunId = -1;
    bool scriptStopRequested = false;
    bool scriptingLingers = false;
    QStringList pendingScriptOutput;
    QWidget* scriptsTab = nullptr;
    QListWidget* scriptRunList = nullptr;
    QPlainTextEdit* scriptOutputView = nullptr;
    QPushButton* stopScriptButton = nullptr;
    QPushButton* removeScriptRunButton = nullptr;
    QTimer* scriptOutputFlushTimer = nullptr;
};
