#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <functional>

class QsciScintilla;
class QsciLexerPython;
class QPlainTextEdit;
class QLabel;
class QPushButton;

// The non-modal editor in which the user writes, opens, saves and runs
// Python strategy scripts. It runs nothing itself: Run hands the text to the
// main window, which reports the run's progress back here.
class ScriptEditorDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int OutputBlockLimit = 2000;
    static constexpr int OutputFlushMs = 100;

    explicit ScriptEditorDialog(QWidget* parent = nullptr);

    static QFont monospaceFont();
    static QString timestamp();

    void scriptStarted(const QString& name);
    void appendLog(const QString& message);
    void appendError(const QString& message);
    void showRuntimeSetupError(const QString& message);
    void scriptFinished();
    void scriptPaused();
    void scriptResumed();

    QString currentFilePath() const { return currentPath; }
    QString statusText() const;
    QString outputText(); // shows what waits first
    bool saveToFile(const QString& path);
    // Asks what to do with unsaved edits; true when they may be dropped
    // (saved, discarded or none), false when the user cancelled.
    bool maybeDiscardChanges();
    bool hasUnsavedChanges() const;
    void loadFromFile(const QString& path);
    QsciScintilla* codeEditor() const { return editor; }

signals:
    void runRequested(QString code, QString filename);
    void pauseRequested();
    void resumeRequested();
    void stopRequested();

public slots:
    void onRunScript();
    void onPauseResume();
    void onStopScript();
    void onOpenFile();
    void onSaveFile();
    void onSaveFileAs();
    void onClearOutput();

protected:
    // A language switch sets every text again, the status as it stands.
    void changeEvent(QEvent* event) override;

private:
    // A text built again in the language installed whenever it changes.
    using Text = std::function<QString()>;

    void retranslate();
    void setStatus(const Text& text);
    void buildLayout();
    void setupEditor();
    void applyTheme();
    void setRunning(bool running);
    void setPaused(bool paused);
    void appendLine(const QString& line);
    void flushOutput();

    QsciScintilla* editor;
    QsciLexerPython* lexer;
    QPlainTextEdit* output;
    QLabel* status;
    QPushButton* runButton;
    QPushButton* pauseButton;
    QPushButton* stopButton;
    QPushButton* openButton;
    QPushButton* saveButton;
    QPushButton* saveAsButton;
    QPushButton* clearButton;
    QPushButton* closeButton;
    Text shownStatus; // what the status label says, in any language
    bool isPausedState = false;
    // Lines not yet shown: a flood is shown in timed steps, and what the
    // log's block limit would push out at once is never laid out.
    QStringList pendingLines;
    int pendingLineCount = 0;
    class QTimer* outputTimer;
    QString currentPath;
};
