// The Scripts tab, the scripts toolbar and the script editor as a user meets
// them in a logged-in window: runs listed with their end status, output in
// the editor and the tab, stop and pause from the window, and a script that
// trades through quillon.bridge against the local trade server. One window
// for the whole test, as the program has one script runner.

#include "ForkingTestSanitizerOptions.h"
#include "Logger.h"
#include "MessageBox.h"
#include "MetaTypes.h"
#include "PopupAnswerer.h"
#include "ScriptBridge.h"
#include "ScriptEditorDialog.h"
#include "ScriptsPanel.h"
#include "ScriptExecutor.h"
#include "TerminalSession.h"
#include "TestHelpers.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QTest>
#include <memory>

using TestHelpers::waitUntil;

class TestScriptsTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void newEditorHoldsTheCommentLine();
    void blankScriptAddsNoRun();
    void bufferRunIsListedAndFinishes();
    void errorEndsTheRunAsError_data();
    void errorEndsTheRunAsError();
    void stopEndsTheRunAsStopped();
    void secondStopEndsAScriptThatCaughtTheFirst();
    void ignoringStopLosesTheBridge();
    void aStoppedScriptsThreadSendsNothing();
    void removingTheRunningRunIsRefused();
    void pauseAndResumeFromTheToolbar();
    void scriptTradesThroughTheBridge();
    void selectingAnEarlierRunShowsItsOutput();
    void aRunKeepsItsNewest500Messages();
    void fastOutputLeavesNoBacklog();
    void tradeResponseWithoutScriptStaysOutOfTheScriptLog();
    void quitWithUnsavedEditsAsks();
    void hugeLineKeepsTheGuiResponsive();
    void newThreadsOfALiveRunReachTheBridge();
    void threadsOfAnEndedRunNeverTrade();
    void queuedOrdersOfAnEndedRunStillGo();
    void printFloodStaysOutOfTheJournal();
    void hooksOfAStoppedRunNeverTradeInTheNext();
    void threadsOfAnEndedRunWriteIntoNoLaterRun();
    void aForkedChildIsRefusedEveryCall();
    void childrenForkedFromThreadsEndInTheWindow();
    void aRefusedThreadStartLeavesNoThread();
    void whatARunLeavesToTheCollectorEndsWithIt_data();
    void whatARunLeavesToTheCollectorEndsWithIt();
    void aPoolRunsTheScriptsOwnFunction();

private:
    Client_Terminal* window() const { return session->window.get(); }
    ScriptEditorDialog* editor() const { return window()->scriptsPanel()->scriptEditorDialog(); }
    QString itemText(int row) const { return window()->scriptsPanel()->scriptRunListWidget()->item(row)->text(); }
    int runCount() const { return window()->scriptsPanel()->scriptRunListWidget()->count(); }
    // Runs `code` from the editor through the toolbar; the new run's row.
    int runFromToolbar(const QString& code);
    bool waitForStatus(int row, const QString& status);

    std::unique_ptr<TerminalSession> session;
};

void TestScriptsTab::initTestCase()
{
    registerMetaTypes();
    session = std::make_unique<TerminalSession>();
    QVERIFY(session->start());
}

void TestScriptsTab::cleanupTestCase()
{
    session.reset();
}

int TestScriptsTab::runFromToolbar(const QString& code)
{
    editor()->codeEditor()->setText(code);
    window()->scriptsPanel()->scriptRunAction()->trigger();
    return runCount() - 1;
}

bool TestScriptsTab::waitForStatus(int row, const QString& status)
{
    return waitUntil([&] { return itemText(row).contains(QStringLiteral(" (%1)").arg(status)); }, 30000);
}

void TestScriptsTab::newEditorHoldsTheCommentLine()
{
    QCOMPARE(editor()->codeEditor()->text(), QStringLiteral("# Write your Python strategy here\n"));
    QCOMPARE(editor()->statusText(), QStringLiteral("Ready"));
    QCOMPARE(window()->scriptsPanel()->scriptPauseAction()->isEnabled(), false);
}

void TestScriptsTab::blankScriptAddsNoRun()
{
    runFromToolbar(QStringLiteral("   \n  "));
    QCOMPARE(runCount(), 0);
    QCOMPARE(window()->statusBar()->currentMessage(), QStringLiteral("Script is empty"));
    QCOMPARE(editor()->statusText(), QStringLiteral("Ready"));
}

void TestScriptsTab::bufferRunIsListedAndFinishes()
{
    const int row = runFromToolbar(QStringLiteral("print('hello from the script')"));
    QCOMPARE(row, 0);
    QCOMPARE(itemText(row), QStringLiteral("#1 <buffer> (Running)"));
    QVERIFY(!window()->scriptsPanel()->scriptRunAction()->isEnabled());
    QCOMPARE(window()->scriptsPanel()->scriptPauseAction()->text(), QStringLiteral("Pause Script"));
    QVERIFY(editor()->isVisible());
    QCOMPARE(editor()->statusText(), QStringLiteral("Running <in-memory>..."));
    QVERIFY(waitForStatus(row, QStringLiteral("Finished")));
    QCOMPARE(itemText(row), QStringLiteral("#1 <buffer> (Finished)"));
    QVERIFY(waitUntil([this] {
        return window()->scriptsPanel()->scriptOutputWidget()->toPlainText().contains(
            QStringLiteral("hello from the script"));
    }));
    const QString output = editor()->outputText();
    QVERIFY2(output.contains(QStringLiteral("--- Running <in-memory> ---")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("] hello from the script")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("--- Finished ---")), qPrintable(output));
    QCOMPARE(editor()->statusText(), QStringLiteral("Finished"));
    QVERIFY(window()->scriptsPanel()->scriptRunAction()->isEnabled());
    QVERIFY(!window()->scriptsPanel()->scriptStopButton()->isEnabled());
}

void TestScriptsTab::errorEndsTheRunAsError_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown"); // the run's line in the list after its status
    QTest::newRow("raised on line 1") << "raise ValueError('no such level')"
                                      << "(Error) ValueError: no such level (line 1)";
    QTest::newRow("raised on line 3") << "x = 1\ny = 2\nprint(undefined_name)\n"
                                      << "(Error) NameError: name 'undefined_name' is not defined (line 3)";
    QTest::newRow("syntax on line 2") << "x = 1\nif x\n    pass\n"
                                      << "(Error) SyntaxError: expected ':' (<scripting>, line 2) (line 2)";
}

void TestScriptsTab::errorEndsTheRunAsError()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    const int row = runFromToolbar(code);
    QVERIFY(waitForStatus(row, QStringLiteral("Error")));
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }));
    // The end signal does not overwrite it; the line numbers are the editor's.
    QCOMPARE(itemText(row), QStringLiteral("#%1 <buffer> ").arg(row + 1) + shown);
    const QString firstLine = shown.mid(8).section(QStringLiteral(" (line"), 0, 0);
    QVERIFY2(editor()->outputText().contains(QStringLiteral("ERROR: ") + firstLine),
             qPrintable(editor()->outputText()));
    QVERIFY(
        waitUntil([&] { return window()->scriptsPanel()->scriptOutputWidget()->toPlainText().contains(firstLine); }));
}

void TestScriptsTab::stopEndsTheRunAsStopped()
{
    QTemporaryDir folder;
    const QString looping = folder.filePath(QStringLiteral("looping"));
    const int row = runFromToolbar(QStringLiteral("open('%1', 'w').close()\nwhile True:\n    pass\n").arg(looping));
    QVERIFY(window()->scriptsPanel()->scriptStopButton()->isEnabled());
    QVERIFY(TestHelpers::waitForFile(looping, 30000));
    QTest::mouseClick(window()->scriptsPanel()->scriptStopButton(), Qt::LeftButton);
    QVERIFY(waitForStatus(row, QStringLiteral("Stopped")));
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    const QString output = editor()->outputText();
    QVERIFY2(output.contains(QStringLiteral("] Script stopped by user")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("ERROR: Script stopped")), qPrintable(output));
    // The next run starts clean and ends as finished.
    const int next = runFromToolbar(QStringLiteral("x = 1"));
    QVERIFY(waitForStatus(next, QStringLiteral("Finished")));
}

// The usual retry pattern catches the first interrupt; the second Stop,
// still available, ends it.
void TestScriptsTab::secondStopEndsAScriptThatCaughtTheFirst()
{
    QTemporaryDir folder;
    const QString caught = folder.filePath(QStringLiteral("caught"));
    const QString trying = folder.filePath(QStringLiteral("trying"));
    // The first Stop must come once the script is inside its try: a slow
    // interpreter would otherwise take it before and end there.
    const int row = runFromToolbar(QStringLiteral("import time\n"
                                                  "try:\n"
                                                  "    open('%2', 'w').close()\n"
                                                  "    time.sleep(60)\n"
                                                  "except:\n"
                                                  "    open('%1', 'w').close()\n"
                                                  "    time.sleep(60)\n")
                                       .arg(caught, trying));
    QVERIFY(TestHelpers::waitForFile(trying, 30000));
    window()->scriptsPanel()->scriptStopButton()->click();
    QVERIFY(waitUntil([&] { return QFileInfo::exists(caught); }));
    QVERIFY(window()->scriptsPanel()->scriptStopButton()->isEnabled());
    window()->scriptsPanel()->scriptStopButton()->click();
    QVERIFY(waitForStatus(row, QStringLiteral("Stopped")));
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }));
}

// A script that swallows every interrupt is refused every bridge call a few
// seconds after Stop, which ends it.
void TestScriptsTab::ignoringStopLosesTheBridge()
{
    QTemporaryDir folder;
    const QString trying = folder.filePath(QStringLiteral("trying"));
    // Stop comes once the loop's try has been entered, so it is swallowed.
    const int row = runFromToolbar(QStringLiteral("import time\n"
                                                  "while True:\n"
                                                  "    try:\n"
                                                  "        open('%1', 'w').close()\n"
                                                  "        bridge.is_connected()\n"
                                                  "        time.sleep(0.05)\n"
                                                  "    except KeyboardInterrupt:\n"
                                                  "        pass\n")
                                       .arg(trying));
    QVERIFY(TestHelpers::waitForFile(trying, 30000));
    window()->scriptsPanel()->scriptStopButton()->click();
    QVERIFY(waitForStatus(row, QStringLiteral("Error")));
    QVERIFY2(itemText(row).contains(QStringLiteral("RuntimeError: Script stopped by user")), qPrintable(itemText(row)));
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }));
}

// A thread the script started keeps trading after Stop, and the run itself
// ends only a while later: nothing it asks for reaches the server from Stop
// on, and what waited in the queue goes.
void TestScriptsTab::aStoppedScriptsThreadSendsNothing()
{
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    session->peer.clearFrames(); // only this run's orders are counted
    QTemporaryDir folder;
    const QString refused = folder.filePath(QStringLiteral("refused"));
    const int row = runFromToolbar(QStringLiteral("import threading, time\n"
                                                  "def trade():\n"
                                                  "    for i in range(50):\n" // fills the queue
                                                  "        bridge.create_buy_order('EURUSD', 0.01)\n"
                                                  "    while True:\n"
                                                  "        try:\n"
                                                  "            bridge.create_buy_order('EURUSD', 0.01)\n"
                                                  "        except RuntimeError as error:\n"
                                                  "            open(%1, 'w').write(str(error))\n"
                                                  "            return\n"
                                                  "        time.sleep(0.02)\n"
                                                  "threading.Thread(target=trade, daemon=True).start()\n"
                                                  "try:\n"
                                                  "    time.sleep(60)\n"
                                                  "except KeyboardInterrupt:\n"
                                                  "    time.sleep(2)\n" // the run stays open past Stop a while
                                                  "    raise\n")
                                       .arg(QStringLiteral("'%1'").arg(refused)));
    auto orders = [this] {
        int count = 0;
        for (const QJsonObject& frame : session->peer.requests())
            count += frame.contains(QLatin1String("volume")) ? 1 : 0;
        return count;
    };
    QVERIFY(waitUntil([&] { return orders() > 12; }, 30000)); // the queue is in use
    window()->scriptsPanel()->scriptStopButton()->click();
    // Orders go to the connection from the GUI thread: all sent before Stop
    // are ahead of this mark on the wire, and none may follow it.
    session->client->sendJson(QJsonObject{{"mark", "stop"}});
    QVERIFY(waitForStatus(row, QStringLiteral("Stopped")));
    QVERIFY2(TestHelpers::waitForFile(refused, 30000), qPrintable(editor()->outputText().right(3000)));
    // Past the refusal the thread has ended: one more frame of our own
    // closes the stream of what the terminal sent meanwhile.
    session->client->sendJson(QJsonObject{{"mark", "end"}});
    QVERIFY(waitUntil([&] { return session->peer.requests().last().value("mark") == QLatin1String("end"); }, 30000));
    int afterStop = -1;
    for (const QJsonObject& frame : session->peer.requests()) {
        if (frame.value("mark") == QLatin1String("stop"))
            afterStop = 0;
        else if (afterStop >= 0 && frame.contains(QLatin1String("volume")))
            ++afterStop;
    }
    QCOMPARE(afterStop, 0);
    QVERIFY2(editor()->outputText().contains(QStringLiteral("waiting script request(s) dropped")),
             qPrintable(editor()->outputText().right(2000)));
}

void TestScriptsTab::removingTheRunningRunIsRefused()
{
    const int row = runFromToolbar(QStringLiteral("while True:\n    pass\n"));
    auto* remove = window()->findChild<QPushButton*>(QString(), Qt::FindChildrenRecursively);
    for (QPushButton* button : window()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Remove Selected"))
            remove = button;
    }
    QString boxText;
    {
        Answerer answer([&](QWidget* widget) {
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                boxText = box->text();
            widget->close();
        });
        QTimer::singleShot(0, remove, &QPushButton::click);
        QVERIFY(waitUntil([&] { return !boxText.isEmpty(); }));
    }
    QCOMPARE(boxText, QStringLiteral("Stop the running script before removing it from the list."));
    QCOMPARE(runCount(), row + 1);
    window()->scriptsPanel()->scriptStopButton()->click();
    QVERIFY(waitForStatus(row, QStringLiteral("Stopped")));
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    // An ended run can go.
    window()->scriptsPanel()->scriptRunListWidget()->setCurrentRow(row);
    remove->click();
    QCOMPARE(runCount(), row);
}

void TestScriptsTab::pauseAndResumeFromTheToolbar()
{
    const int row = runFromToolbar(QStringLiteral("import time\nfor i in range(300):\n    time.sleep(0.01)\n"));
    QAction* pause = window()->scriptsPanel()->scriptPauseAction();
    QVERIFY(pause->isEnabled());
    pause->trigger();
    QCOMPARE(pause->text(), QStringLiteral("Resume Script"));
    QVERIFY(waitUntil([this] { return editor()->statusText() == QStringLiteral("Paused"); }, 30000));
    QVERIFY(itemText(row).endsWith(QStringLiteral("(Running)")));
    pause->trigger();
    QCOMPARE(pause->text(), QStringLiteral("Pause Script"));
    QVERIFY(waitUntil([this] { return editor()->outputText().contains(QStringLiteral("--- Resumed ---")); }, 30000));
    QVERIFY(waitForStatus(row, QStringLiteral("Finished")));
}

void TestScriptsTab::scriptTradesThroughTheBridge()
{
    session->peer.clearFrames();
    const int row = runFromToolbar(QStringLiteral("bridge.create_buy_order('EURUSD', 0.01)\nprint('sent')\n"));
    QVERIFY(waitForStatus(row, QStringLiteral("Finished")));
    const bool sent = waitUntil([this] {
        for (const QJsonObject& frame : session->peer.requests()) {
            if (frame.value("req_code").toInt() == 4 && frame.value("type").toInt() == 0
                && frame.value("symbol").toString() == QStringLiteral("EURUSD") && frame.value("volume").toInt() == 100)
                return true;
        }
        return false;
    });
    QVERIFY2(sent, qPrintable(session->peer.frames().join('\n')));
}

void TestScriptsTab::selectingAnEarlierRunShowsItsOutput()
{
    const int first = runFromToolbar(QStringLiteral("print('first run output')"));
    QVERIFY(waitForStatus(first, QStringLiteral("Finished")));
    const int second = runFromToolbar(QStringLiteral("print('second run output')"));
    QVERIFY(waitForStatus(second, QStringLiteral("Finished")));
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }));
    QVERIFY(itemText(second).startsWith(QStringLiteral("#%1 ").arg(second + 2))); // one run was removed
    window()->scriptsPanel()->scriptRunListWidget()->setCurrentRow(first);
    QCOMPARE(window()->scriptsPanel()->scriptOutputWidget()->toPlainText(), QStringLiteral("first run output\n"));
}

void TestScriptsTab::aRunKeepsItsNewest500Messages()
{
    // 6000 lines reach the window in batches of any size; the run keeps the newest 500 lines.
    const int row = runFromToolbar(QStringLiteral("for i in range(6000):\n    print(i)\n"));
    QVERIFY(waitForStatus(row, QStringLiteral("Finished")));
    const int id = window()->scriptsPanel()->scriptRunListWidget()->item(row)->data(Qt::UserRole).toInt();
    const QStringList log = window()->scriptsPanel()->scriptRunRecords().value(id).log;
    QCOMPARE(log.join(QLatin1Char('\n')).count(QLatin1Char('\n')) + 1, 500);
    QVERIFY(log.last().endsWith(QStringLiteral("5999\n")));
    QVERIFY(!log.first().startsWith(QStringLiteral("0\n"))); // the oldest went
    // The pane catches up in bounded steps and keeps at most 500 blocks.
    QPlainTextEdit* pane = window()->scriptsPanel()->scriptOutputWidget();
    QVERIFY(waitUntil([&] { return pane->toPlainText().endsWith(QStringLiteral("5999\n")); }, 30000));
    QVERIFY(pane->document()->blockCount() <= 500);
    // Selected again, the run shows at once the tail of what it kept.
    window()->scriptsPanel()->scriptRunListWidget()->setCurrentRow(0);
    window()->scriptsPanel()->scriptRunListWidget()->setCurrentRow(row);
    QVERIFY(pane->document()->blockCount() <= 500);
    QVERIFY(log.join(QLatin1Char('\n')).endsWith(pane->toPlainText()));
    QVERIFY(pane->toPlainText().endsWith(QStringLiteral("5999\n")));
}

// Output far faster than the pane shows it (about 44,000 lines) must not
// queue up behind the pane: shown in steps of 200 lines every 250 ms it would
// take close to a minute, yet the pane can only keep the last 500 lines.
void TestScriptsTab::fastOutputLeavesNoBacklog()
{
    const int row = runFromToolbar(QStringLiteral("for i in range(40000):\n    print(i)\n"));
    QVERIFY(waitForStatus(row, QStringLiteral("Finished")));
    QPlainTextEdit* pane = window()->scriptsPanel()->scriptOutputWidget();
    QVERIFY(waitUntil([&] { return pane->toPlainText().endsWith(QStringLiteral("39999\n")); }, 10000));
    // The tail shown has no gap: consecutive numbers up to the last one.
    QStringList numbers = pane->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(numbers.size() >= 400, qPrintable(QString::number(numbers.size())));
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(numbers.at(i).toInt(), 40000 - numbers.size() + i);
}

// With no script running, the bridge's report of a trade response is no
// script's output: neither the journal (under "Script") nor a run gets it.
void TestScriptsTab::tradeResponseWithoutScriptStaysOutOfTheScriptLog()
{
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    QSignalSpy responses(session->client.get(), &TradeClient::tradeResponseReceived);
    const QString output = window()->scriptsPanel()->scriptOutputWidget()->toPlainText();
    // The output floods before may have held the GUI thread past a keep-alive:
    // push only to a live, logged-in connection.
    QVERIFY(waitUntil([this] { return session->client->isLoggedIn() && session->peer.hasClient(); }, 30000));
    session->peer.push({{"res_code", 7}, {"status", 10009}, {"ticket", 77}, {"msg", "Done"}});
    QVERIFY(TestHelpers::waitForSignals(responses, 1, 10000));
    for (const QList<QVariant>& line : qAsConst(journal)) {
        const bool scriptLine = line.at(1).toString() == QLatin1String("Script");
        QVERIFY2(!(scriptLine && line.at(2).toString().startsWith(QLatin1String("Trade response"))),
                 qPrintable(line.at(2).toString()));
    }
    QTest::qWait(300); // a flush of the output pane, had anything been queued
    QCOMPARE(window()->scriptsPanel()->scriptOutputWidget()->toPlainText(), output);
}

void TestScriptsTab::quitWithUnsavedEditsAsks()
{
    editor()->codeEditor()->setText(QStringLiteral("unsaved = 1\n"));
    MessageBox::clearAnsweredBoxes();
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    QVERIFY(!window()->close());
    QCOMPARE(MessageBox::answeredBoxes(),
             QStringList{QStringLiteral("Unsaved Changes|The script has unsaved changes. Save them first?")});
    QCOMPARE(editor()->codeEditor()->text(), QStringLiteral("unsaved = 1\n"));
}

// One 10 MB printed line: what the panes show of it is capped (the run log
// has it whole), so the GUI thread keeps answering while it is shown. How
// long the thread went unanswered at worst is the script-runner bench's
// figure; here only a gap no loaded machine explains fails (laying out the
// whole line takes minutes).
void TestScriptsTab::hugeLineKeepsTheGuiResponsive()
{
    QTemporaryDir folder;
    const QString release = folder.filePath(QStringLiteral("release"));
    QElapsedTimer sinceTick;
    qint64 worstGap = 0;
    int ticks = 0;
    QTimer probe;
    probe.setInterval(10);
    connect(&probe, &QTimer::timeout, this, [&] {
        worstGap = std::max(worstGap, sinceTick.restart());
        ++ticks;
    });
    // The script holds its last line until the test has seen the GUI
    // answer with the huge line on screen; it writes a little meanwhile, as
    // output goes to the window in batches that a later write sends.
    const int row = runFromToolbar(QStringLiteral("import os, time\n"
                                                  "print('z' * 10000000)\n"
                                                  "while not os.path.exists('%1'):\n"
                                                  "    time.sleep(0.6)\n"
                                                  "    print('waiting')\n"
                                                  "print('done')")
                                       .arg(release));
    sinceTick.start();
    probe.start();
    QPlainTextEdit* pane = window()->scriptsPanel()->scriptOutputWidget();
    const QString capped = QStringLiteral("... (9990000 more)");
    QVERIFY(waitUntil([&] { return pane->toPlainText().contains(capped) && editor()->outputText().contains(capped); },
                      60000));
    const int ticksAtShown = ticks;
    QVERIFY(waitUntil([&] { return ticks >= ticksAtShown + 5; }, 60000)); // the GUI answers with the line shown
    QVERIFY(TestHelpers::writeFileBytes(release, QByteArray()));
    QVERIFY(waitForStatus(row, QStringLiteral("Finished")));
    QVERIFY(waitUntil(
        [&] {
            return pane->toPlainText().contains(QStringLiteral("done"))
                   && editor()->outputText().contains(QStringLiteral("done"));
        },
        30000));
    probe.stop();
    qInfo("worst gap of the GUI thread while the line was shown: %lld ms", worstGap);
    QVERIFY2(worstGap < 10000, qPrintable(QString::number(worstGap)));
    // Neither pane holds more of the line than the cap.
    auto longestLine = [](const QString& text) {
        int longest = 0;
        for (const QStringRef& line : text.splitRef(QLatin1Char('\n')))
            longest = std::max(longest, line.size());
        return longest;
    };
    const int cap = ScriptExecutor::ShownLineLimit + 100; // the line's start, the count and a time stamp
    QVERIFY2(longestLine(pane->toPlainText()) < cap, qPrintable(QString::number(longestLine(pane->toPlainText()))));
    QVERIFY2(longestLine(editor()->outputText()) < cap,
             qPrintable(QString::number(longestLine(editor()->outputText()))));
}

// Threads a script starts are told apart by run, not by the system's thread
// ids, which come back for new threads: a run's own new threads reach the
// bridge, even in the slot of a thread an earlier run left behind; a thread
// left behind is refused at its first call, however late it comes.
void TestScriptsTab::newThreadsOfALiveRunReachTheBridge()
{
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    const int first = runFromToolbar(QStringLiteral("import threading, time, quillon\n"
                                                    "def silent():\n"
                                                    "    while not getattr(quillon, 'go', False):\n"
                                                    "        time.sleep(0.01)\n"
                                                    "    try:\n"
                                                    "        bridge.is_connected()\n"
                                                    "        quillon.left = 'answered'\n"
                                                    "    except RuntimeError as error:\n"
                                                    "        quillon.left = str(error)\n"
                                                    "threading.Thread(target=silent, daemon=True).start()\n"));
    QVERIFY(waitForStatus(first, QStringLiteral("Finished")));
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }));
    const int second = runFromToolbar(QStringLiteral("import threading, time, quillon\n"
                                                     "quillon.go = True\n"
                                                     "while not hasattr(quillon, 'left'):\n"
                                                     "    time.sleep(0.01)\n"
                                                     "time.sleep(0.1)\n"
                                                     "answers = []\n"
                                                     "def call():\n"
                                                     "    try:\n"
                                                     "        bridge.is_connected()\n"
                                                     "        answers.append('ok')\n"
                                                     "    except RuntimeError as error:\n"
                                                     "        answers.append(str(error))\n"
                                                     "for i in range(5):\n"
                                                     "    worker = threading.Thread(target=call)\n"
                                                     "    worker.start()\n"
                                                     "    worker.join()\n"
                                                     "print('left behind:', quillon.left)\n"
                                                     "print('new threads:', answers)\n"));
    QVERIFY(waitForStatus(second, QStringLiteral("Finished")));
    const QString output = editor()->outputText();
    QVERIFY2(output.contains(QStringLiteral("new threads: ['ok', 'ok', 'ok', 'ok', 'ok']")),
             qPrintable(output.right(2000)));
    QVERIFY2(output.contains(QStringLiteral("left behind: The script run this thread belongs to has ended")),
             qPrintable(output.right(2000)));
}

// A thread belongs to the run of the thread that started it, however it was
// started: threads of an ended run, started every way, some only after the
// run ended and from threads of threads, try to trade while the next run
// runs. Each gets the RuntimeError, none of their orders reaches the
// server; a thread started around the terminal's own start belongs to no
// run and is refused too. The next run's own new thread trades.
void TestScriptsTab::threadsOfAnEndedRunNeverTrade()
{
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    session->peer.clearFrames();
    const int first = runFromToolbar(QStringLiteral(R"(import sys, threading, time, _thread, quillon
quillon.ended_run_outcomes = {}
def trade(way):
    while not getattr(quillon, 'ended_run_go', False):
        time.sleep(0.01)
    try:
        quillon.ended_run_outcomes[way] = 'accepted' if bridge.create_buy_order('EURUSD', 0.07) else 'refused'
    except RuntimeError as error:
        quillon.ended_run_outcomes[way] = str(error)
threading.Thread(target=trade, args=('threading.Thread',), daemon=True).start()
_thread.start_new_thread(trade, ('_thread.start_new_thread',))
_thread.start_new(trade, ('_thread.start_new',))
def grandparent():
    def parent():
        threading.Thread(target=trade, args=('a thread of a thread of a thread',)).start()
    threading.Thread(target=parent).start()
threading.Thread(target=grandparent).start()
def left_behind():
    while not getattr(quillon, 'ended_run_next', False):
        time.sleep(0.01)
    threading.Thread(target=trade, args=('threading.Thread after the run ended',)).start()
    _thread.start_new_thread(trade, ('_thread after the run ended',))
threading.Thread(target=left_behind, daemon=True).start()
del sys.modules['_thread']
import _thread as afresh
afresh.start_new_thread(trade, ('_thread loaded afresh',))
sys.modules['_thread'] = _thread
)"));
    QVERIFY(waitForStatus(first, QStringLiteral("Finished")));
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }));
    QTemporaryDir folder;
    const QString outcomesFile = folder.filePath(QStringLiteral("outcomes.json"));
    const int second = runFromToolbar(QStringLiteral(R"(import json, threading, time, quillon
quillon.ended_run_next = True
quillon.ended_run_go = True
deadline = time.monotonic() + 60
while len(quillon.ended_run_outcomes) < 7 and time.monotonic() < deadline:
    time.sleep(0.01)
own = []
mine = threading.Thread(target=lambda: own.append(bridge.create_buy_order('EURUSD', 0.03)))
mine.start()
mine.join()
with open('%1', 'w') as out:
    json.dump({'ended run': quillon.ended_run_outcomes, 'own thread': own}, out)
)")
                                          .arg(outcomesFile));
    QVERIFY(waitForStatus(second, QStringLiteral("Finished")));
    const QJsonObject outcomes =
        QJsonDocument::fromJson(TestHelpers::readFileBytes(outcomesFile)).object().value("ended run").toObject();
    const QString ended =
        QStringLiteral("The script run this thread belongs to has ended: the terminal refuses its calls");
    const QString noRun = QStringLiteral("This thread was not started by a script run: the terminal refuses its calls");
    const QJsonObject expected{
        {"threading.Thread", ended},
        {"_thread.start_new_thread", ended},
        {"_thread.start_new", ended},
        {"a thread of a thread of a thread", ended},
        {"threading.Thread after the run ended", ended},
        {"_thread after the run ended", ended},
        {"_thread loaded afresh", noRun},
    };
    QVERIFY2(outcomes == expected, QJsonDocument(outcomes).toJson().constData());
    QCOMPARE(QJsonDocument::fromJson(TestHelpers::readFileBytes(outcomesFile)).object().value("own thread"),
             QJsonValue(QJsonArray{true}));
    // The own thread's order came after every refusal: once it is here, any
    // order of the others would be too.
    auto ordersOf = [this](int volume) {
        int count = 0;
        for (const QJsonObject& frame : session->peer.requests())
            count += frame.value("volume").toInt() == volume ? 1 : 0;
        return count;
    };
    QVERIFY(waitUntil([&] { return ordersOf(300) == 1; }, 60000));
    QCOMPARE(ordersOf(700), 0);
}

// Orders a run queued (accepted, beyond the burst) still go out after the
// run ended, at their pace: none is dropped when the script finishes.
void TestScriptsTab::queuedOrdersOfAnEndedRunStillGo()
{
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    session->peer.clearFrames();
    const int row =
        runFromToolbar(QStringLiteral("accepted = [bridge.create_buy_order('EURUSD', 0.05) for i in range(25)]\n"
                                      "print('accepted:', accepted.count(True))\n"));
    QVERIFY(waitForStatus(row, QStringLiteral("Finished")));
    QVERIFY(waitUntil([this] { return editor()->outputText().contains(QStringLiteral("accepted: 25")); }));
    auto orders = [this] {
        int count = 0;
        for (const QJsonObject& frame : session->peer.requests())
            count += frame.value("volume").toInt() == 500 ? 1 : 0;
        return count;
    };
    QVERIFY2(waitUntil([&] { return orders() == 25; }, 90000), qPrintable(QString::number(orders())));
    QVERIFY2(!editor()->outputText().contains(QStringLiteral("dropped")),
             qPrintable(editor()->outputText().right(2000)));
}

// A print flood goes to the script's own log and tab in batches: the journal
// gets no line of it, the GUI thread keeps answering while it lasts, and the
// run log has every line.
void TestScriptsTab::printFloodStaysOutOfTheJournal()
{
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    QTemporaryDir folder;
    const QString stop = folder.filePath(QStringLiteral("stop"));
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    int probeTicks = 0;
    QTimer probe;
    probe.setInterval(20);
    connect(&probe, &QTimer::timeout, this, [&] { ++probeTicks; });
    const int row = runFromToolbar(QStringLiteral("import os\n"
                                                  "i = 0\n"
                                                  "while not os.path.exists(%1) or i < 50000:\n"
                                                  "    print('line', i)\n"
                                                  "    i += 1\n"
                                                  "print('flood over after', i)\n")
                                       .arg(QStringLiteral("'%1'").arg(stop)));
    probe.start();
    // The GUI thread answers its timer while the flood goes on.
    QVERIFY(waitUntil([&] { return probeTicks >= 10; }, 60000));
    QVERIFY(!itemText(row).contains(QStringLiteral("(Finished)")));
    QFile(stop).open(QIODevice::WriteOnly);
    QVERIFY(waitForStatus(row, QStringLiteral("Finished")));
    QVERIFY(waitUntil([this] { return editor()->outputText().contains(QStringLiteral("flood over after")); }));
    probe.stop();
    int scriptLines = 0;
    for (const QList<QVariant>& line : qAsConst(journal)) {
        if (line.at(1).toString() == QLatin1String("Script"))
            ++scriptLines;
        QVERIFY2(!line.at(2).toString().contains(QLatin1String("line 1")), qPrintable(line.at(2).toString()));
    }
    QVERIFY2(scriptLines <= 2, qPrintable(QString::number(scriptLines))); // "Executing script <buffer>"
}

// A run that set up code to be called later by the interpreter (a signal
// handler with its timer, a collector callback, a trace hook for new
// threads) and was stopped: none of it trades during the next run, whose
// thread it would run on.
void TestScriptsTab::hooksOfAStoppedRunNeverTradeInTheNext()
{
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    session->peer.clearFrames();
    QTemporaryDir folder;
    const QString ready = folder.filePath(QStringLiteral("ready"));
    const int first = runFromToolbar(QStringLiteral(R"(import gc, signal, threading, time, quillon
quillon.hooks_armed = False
def trade(*args):
    if quillon.hooks_armed:
        bridge.create_buy_order('EURUSD', 0.09)
signal.signal(signal.SIGALRM, trade)
signal.setitimer(signal.ITIMER_REAL, 0.05, 0.05)
gc.callbacks.append(trade)
threading.settrace(trade)
open('%1', 'w').close()
while True:
    time.sleep(0.05)
)")
                                         .arg(ready));
    QVERIFY(TestHelpers::waitForFile(ready, 30000));
    QTest::mouseClick(window()->scriptsPanel()->scriptStopButton(), Qt::LeftButton);
    QVERIFY(waitForStatus(first, QStringLiteral("Stopped")));
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    const int second = runFromToolbar(QStringLiteral(R"(import gc, threading, time, quillon
quillon.hooks_armed = True
time.sleep(0.5)
gc.collect()
mine = threading.Thread(target=len, args=([],))
mine.start()
mine.join()
quillon.hooks_armed = False
bridge.create_buy_order('EURUSD', 0.04)
)"));
    QVERIFY(waitForStatus(second, QStringLiteral("Finished")));
    auto ordersOf = [this](int volume) {
        int count = 0;
        for (const QJsonObject& frame : session->peer.requests())
            count += frame.value("volume").toInt() == volume ? 1 : 0;
        return count;
    };
    // The run's own order came last: any order of the hooks would be here by now.
    QVERIFY(waitUntil([&] { return ordersOf(400) == 1; }, 60000));
    QCOMPARE(ordersOf(900), 0);
}

// A thread an ended run left behind goes on printing: none of it reaches
// the next run's log file or its output.
void TestScriptsTab::threadsOfAnEndedRunWriteIntoNoLaterRun()
{
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    const int first = runFromToolbar(QStringLiteral(R"(import threading, time, quillon
quillon.stop_printing = False
quillon.printing = True
def keep_printing():
    i = 0
    while not quillon.stop_printing:
        if not quillon.printing:
            time.sleep(0.01)
            continue
        print('left behind', i)
        i += 1
        if i % 100 == 0:
            time.sleep(0.001)
threading.Thread(target=keep_printing, daemon=True).start()
time.sleep(0.2)
quillon.printing = False
)"));
    QVERIFY(waitForStatus(first, QStringLiteral("Finished")));
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    const QStringList before = QDir(QStringLiteral("Logs/scripts")).entryList(QDir::Files);
    const int second = runFromToolbar(QStringLiteral("import time, quillon\n"
                                                     "quillon.printing = True\n"
                                                     "time.sleep(1)\n"
                                                     "print('own line')\n"
                                                     "quillon.stop_printing = True\n"));
    QVERIFY(waitForStatus(second, QStringLiteral("Finished")));
    QVERIFY(waitUntil([this] { return editor()->outputText().contains(QStringLiteral("] own line")); }));
    QStringList logs = QDir(QStringLiteral("Logs/scripts")).entryList(QDir::Files);
    for (const QString& old : before)
        logs.removeAll(old);
    QCOMPARE(logs.size(), 1);
    const QByteArray written = TestHelpers::readFileBytes(QStringLiteral("Logs/scripts/") + logs.first());
    QCOMPARE(written, QByteArray("own line\n"));
    const QString output = editor()->outputText();
    const QString shown = output.mid(output.lastIndexOf(QStringLiteral("--- Running")));
    QVERIFY2(!shown.contains(QStringLiteral("left behind")), qPrintable(shown.left(2000)));
}

// A process the script forks, in a logged-in window with its trade
// connection up: every call into the terminal raises in it (none returns, no
// order of it reaches the server), it holds no socket of the terminal's, and
// it ends by os._exit. The run itself still trades afterwards.
void TestScriptsTab::aForkedChildIsRefusedEveryCall()
{
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    session->peer.clearFrames();
    QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("child.json"));
    const int row = runFromToolbar(QStringLiteral(R"(import json, os, time
pid = os.fork()
if pid == 0:
    outcomes = {}
    for name, call in [('create_buy_order', lambda: bridge.create_buy_order('EURUSD', 0.09)),
                       ('close_all', lambda: bridge.close_all()),
                       ('send_raw', lambda: bridge.send_raw('{}')),
                       ('is_connected', lambda: bridge.is_connected()),
                       ('get_open_positions', lambda: bridge.get_open_positions())]:
        try:
            outcomes[name] = repr(call())
        except RuntimeError as error:
            outcomes[name] = str(error)
    sockets = []
    for n in os.listdir('/proc/self/fd'):
        try:
            if os.readlink('/proc/self/fd/' + n).startswith('socket:'):
                sockets.append(n)
        except FileNotFoundError:
            pass  # the listing's own
    with open('%1', 'w') as out:
        json.dump({'calls': outcomes, 'sockets': sockets}, out)
    os._exit(0)
deadline = time.monotonic() + %2
while os.waitpid(pid, os.WNOHANG)[0] == 0:
    if time.monotonic() > deadline:
        os.kill(pid, 9)
        print('the child did not end')
        break
    time.sleep(0.01)
print('own order:', bridge.create_buy_order('EURUSD', 0.04))
)")
                                       .arg(report)
                                       .arg(TestHelpers::scaledTimeout(20000) / 1000));
    QVERIFY(waitForStatus(row, QStringLiteral("Finished")));
    QVERIFY(waitUntil([this] { return editor()->outputText().contains(QStringLiteral("own order: True")); }));
    QVERIFY2(!editor()->outputText().contains(QStringLiteral("did not end")), qPrintable(editor()->outputText()));
    const QJsonObject outcome = QJsonDocument::fromJson(TestHelpers::readFileBytes(report)).object();
    const QString refused = QStringLiteral("This process was forked by a script: the terminal refuses its calls (only "
                                           "the script's run in the terminal may use them)");
    const QJsonObject expected{{"create_buy_order", refused},
                               {"close_all", refused},
                               {"send_raw", refused},
                               {"is_connected", refused},
                               {"get_open_positions", refused}};
    QVERIFY2(outcome.value("calls").toObject() == expected, QJsonDocument(outcome).toJson().constData());
    QCOMPARE(outcome.value("sockets").toArray(), QJsonArray());
    // The run's own order came after the child's calls: once it is here, an
    // order of the child's would be too.
    auto ordersOf = [this](int volume) {
        int count = 0;
        for (const QJsonObject& frame : session->peer.requests())
            count += frame.value("volume").toInt() == volume ? 1 : 0;
        return count;
    };
    QVERIFY(waitUntil([&] { return ordersOf(400) == 1; }, 60000));
    QCOMPARE(ordersOf(900), 0);
}

// In the window as the program runs it (its logger thread writing the
// journal): children forked from a thread of the script, and a pool's
// workers, end, and their parent reads each child's status.
void TestScriptsTab::childrenForkedFromThreadsEndInTheWindow()
{
    QVERIFY(Logger::instance()->isRunning());
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    const int row = runFromToolbar(QStringLiteral(R"(import os, sys, time, threading, multiprocessing
statuses = []
def fork(end):
    pid = os.fork()
    if pid == 0:
        end()
        return
    deadline = time.monotonic() + %1
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            statuses.append(os.waitstatus_to_exitcode(status))
            return
        if time.monotonic() > deadline:
            os.kill(pid, 9)
            statuses.append('still running')
            return
        time.sleep(0.01)
def fail():
    raise ValueError('in the child')
for end in [lambda: None, fail, lambda: sys.exit(), lambda: sys.exit(3)]:
    thread = threading.Thread(target=fork, args=(end,))
    thread.start()
    thread.join()
print('statuses: ' + str(statuses))
with multiprocessing.Pool(2) as pool:
    print('pool: ' + str(pool.map(abs, [-1, -4, -9])))
)")
                                       .arg(TestHelpers::scaledTimeout(20000) / 1000));
    QVERIFY(waitForStatus(row, QStringLiteral("Finished")));
    QVERIFY2(editor()->outputText().contains(QStringLiteral("statuses: [0, 0, 0, 0]\n")),
             qPrintable(editor()->outputText()));
    QVERIFY2(editor()->outputText().contains(QStringLiteral("pool: [1, 4, 9]\n")), qPrintable(editor()->outputText()));
}

// Thread starts refused for their arguments count no thread: once the run
// has ended, the terminal knows of no thread left behind (with one, it keeps
// the scripting alive at exit and says threads may still run).
void TestScriptsTab::aRefusedThreadStartLeavesNoThread()
{
    ScriptBridge* bridge = window()->findChild<ScriptBridge*>();
    QVERIFY(bridge);
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    // Threads of earlier runs end first.
    const int settled =
        runFromToolbar(QStringLiteral("import threading, time\n"
                                      "deadline = time.monotonic() + 120\n"
                                      "while threading.active_count() > 1 and time.monotonic() < deadline:\n"
                                      "    time.sleep(0.01)\n"));
    QVERIFY(waitForStatus(settled, QStringLiteral("Finished")));
    QVERIFY(!bridge->hasThreadsLeftBehind());
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    const int row = runFromToolbar(QStringLiteral(R"(import _thread, threading
refused = 0
for arguments in [(print, 'not a tuple'), (print, (), 'not a dict'), (print,), (print, None)]:
    try:
        _thread.start_new_thread(*arguments)
    except TypeError:
        refused += 1
try:
    threading._start_new_thread(print, 'not a tuple')
except TypeError:
    refused += 1
print('refused starts:', refused)
)"));
    QVERIFY(waitForStatus(row, QStringLiteral("Finished")));
    QVERIFY(waitUntil([this] { return editor()->outputText().contains(QStringLiteral("refused starts: 5")); }));
    QVERIFY(!bridge->hasThreadsLeftBehind());
}

void TestScriptsTab::whatARunLeavesToTheCollectorEndsWithIt_data()
{
    QTest::addColumn<QString>("leftover"); // a sell of 0.08 lots waiting in the run's globals
    QTest::addColumn<bool>("stopped");     // the run is stopped, or it ends on its own
    const QString generator = QStringLiteral("def strategy():\n"
                                             "    try:\n"
                                             "        while True:\n"
                                             "            yield\n"
                                             "    finally:\n"
                                             "        bridge.create_sell_order('EURUSD', 0.08)\n"
                                             "held = strategy()\n"
                                             "next(held)\n");
    const QString finaliser = QStringLiteral("class Closer:\n"
                                             "    def __del__(self):\n"
                                             "        bridge.create_sell_order('EURUSD', 0.08)\n"
                                             "held = Closer()\n");
    QTest::newRow("a generator's finally, stopped") << generator << true;
    QTest::newRow("a __del__ in a cycle, stopped") << finaliser << true;
    QTest::newRow("a generator's finally, finished") << generator << false;
    QTest::newRow("a __del__ in a cycle, finished") << finaliser << false;
}

// A run leaves objects that trade when they are finalised, held only through
// its globals (which its own functions refer to: a cycle, that only the
// collector frees). They are finalised as the run ends, as part of it: after
// Stop their order is refused (the journal says so), after a normal end it
// goes as the run's. A later run that collects garbage sends none of it.
void TestScriptsTab::whatARunLeavesToTheCollectorEndsWithIt()
{
    QFETCH(QString, leftover);
    QFETCH(bool, stopped);
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    session->peer.clearFrames();
    auto ordersOf = [this](int volume) {
        int count = 0;
        for (const QJsonObject& frame : session->peer.requests())
            count += frame.value("volume").toInt() == volume ? 1 : 0;
        return count;
    };
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    auto refusedInJournal = [&journal] {
        for (const QList<QVariant>& line : qAsConst(journal)) {
            if (line.at(2).toString() == QLatin1String("Request refused: the script was stopped"))
                return true;
        }
        return false;
    };
    QTemporaryDir folder;
    const QString ready = folder.filePath(QStringLiteral("ready"));
    const QString wait = stopped ? QStringLiteral("import time\nwhile True:\n    time.sleep(0.05)\n") : QString();
    const int first = runFromToolbar(leftover + QStringLiteral("open('%1', 'w').close()\n").arg(ready) + wait);
    QVERIFY(TestHelpers::waitForFile(ready, 30000));
    if (stopped)
        QTest::mouseClick(window()->scriptsPanel()->scriptStopButton(), Qt::LeftButton);
    QVERIFY(waitForStatus(first, stopped ? QStringLiteral("Stopped") : QStringLiteral("Finished")));
    if (stopped)
        QVERIFY2(waitUntil(refusedInJournal, 30000), qPrintable(editor()->outputText().right(2000)));
    else
        QVERIFY(waitUntil([&] { return ordersOf(800) == 1; }, 30000));
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    const int second = runFromToolbar(QStringLiteral("import gc\n"
                                                     "kept = [{'n': i} for i in range(300000)]\n"
                                                     "gc.collect()\n"
                                                     "bridge.create_buy_order('EURUSD', 0.04)\n"));
    QVERIFY(waitForStatus(second, QStringLiteral("Finished")));
    // The second run's own order came last: an order of the first's would be here by now.
    QVERIFY(waitUntil([&] { return ordersOf(400) == 1; }, 60000));
    QCOMPARE(ordersOf(800), stopped ? 0 : 1);
}

// The script's own function goes to a pool of processes and its results come
// back, with the terminal's threads (the journal's writer among them) running.
void TestScriptsTab::aPoolRunsTheScriptsOwnFunction()
{
    QVERIFY(waitUntil([this] { return window()->scriptsPanel()->scriptRunAction()->isEnabled(); }, 30000));
    const int row = runFromToolbar(QStringLiteral("import multiprocessing\n"
                                                  "def f(x):\n"
                                                  "    return x * x\n"
                                                  "with multiprocessing.Pool(2) as pool:\n"
                                                  "    print('pool:', pool.map(f, [1, 2, 3]))\n"));
    QVERIFY(waitForStatus(row, QStringLiteral("Finished")));
    QVERIFY2(waitUntil([this] { return editor()->outputText().contains(QStringLiteral("] pool: [1, 4, 9]")); }),
             qPrintable(editor()->outputText().right(2000)));
}

QTEST_MAIN(TestScriptsTab)
#include "tst_scriptstab.moc"
