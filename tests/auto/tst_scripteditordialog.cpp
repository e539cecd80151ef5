// The script editor's file handling: unsaved edits are asked about before
// anything drops them, and a save that fails leaves the old file whole.

#include "MessageBox.h"
#include "ScriptEditorDialog.h"
#include "TestHelpers.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

class TestScriptEditorDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unsavedEditsAreAskedAbout_data();
    void unsavedEditsAreAskedAbout();
    void openWithUnsavedEditsCanBeCancelled();
    void failedSaveKeepsTheOldFile();
    void printedLinesShowWithoutBlankLines();

private:
    // Each test function gets a new dialog from init, so no edited text carries over from one test
    // to the next.
    std::unique_ptr<ScriptEditorDialog> dialog;
    // One folder serves every test; each test rewrites its file by name before using it.
    QTemporaryDir folder;
};

void TestScriptEditorDialog::init()
{
    dialog = std::make_unique<ScriptEditorDialog>();
    // Clearing the record of boxes lets each test count only the boxes it caused.
    MessageBox::clearAnsweredBoxes();
}

void TestScriptEditorDialog::cleanup()
{
    // The scripted answer goes back to NoButton so an unused one cannot answer a box in a later
    // test.
    MessageBox::setNextAnswer(QMessageBox::NoButton);
    dialog.reset();
}

void TestScriptEditorDialog::unsavedEditsAreAskedAbout_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("mayDrop");
    QTest::addColumn<QString>("onDisk"); // the saved file afterwards
    // With nothing edited no box is shown, so the answer column is not used and the file stays as
    // it was.
    QTest::newRow("nothing edited") << false << int(QMessageBox::NoButton) << true << "old\n";
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << false << "old\n";
    QTest::newRow("discard") << true << int(QMessageBox::Discard) << true << "old\n";
    // Save writes the editor's text before the edits are dropped, so the file on disk changes.
    QTest::newRow("save") << true << int(QMessageBox::Save) << true << "new text\n";
}

void TestScriptEditorDialog::unsavedEditsAreAskedAbout()
{
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, mayDrop);
    QFETCH(QString, onDisk);
    const QString path = folder.filePath(QStringLiteral("strategy.py"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old\n");
    }
    dialog->loadFromFile(path);
    // A fresh load must count as unchanged, or the rows that edit nothing would ask too.
    QVERIFY(!dialog->hasUnsavedChanges());
    if (edited)
        dialog->codeEditor()->setText(QStringLiteral("new text\n"));
    MessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
    QCOMPARE(dialog->maybeDiscardChanges(), mayDrop);
    // Exactly one box for an edited row and none otherwise, so an unedited dialog never asks.
    QCOMPARE(MessageBox::answeredBoxes().size(), edited ? 1 : 0);
    QCOMPARE(TestHelpers::readTextFile(path), onDisk);
}

void TestScriptEditorDialog::openWithUnsavedEditsCanBeCancelled()
{
    dialog->codeEditor()->setText(QStringLiteral("precious = 1\n"));
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    dialog->onOpenFile(); // no file dialog follows a cancel
    QCOMPARE(MessageBox::answeredBoxes(),
             QStringList{QStringLiteral("Unsaved Changes|The script has unsaved changes. Save them first?")});
    QCOMPARE(dialog->codeEditor()->text(), QStringLiteral("precious = 1\n"));
}

// A file size limit makes the write fail part way, as a full disk would.
void TestScriptEditorDialog::failedSaveKeepsTheOldFile()
{
    const QString path = folder.filePath(QStringLiteral("kept.py"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old = True\n");
    }
    dialog->codeEditor()->setText(QString(200000, QLatin1Char('x')));
    rlimit before{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
    // Without ignoring SIGXFSZ, going past the size limit would end the test process instead of
    // making the write fail.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // 4096 bytes is far below the 200000 characters in the editor, so the save's write fails part
    // way.
    small.rlim_cur = 4096;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    // Ok answers the "Save Failed" box that the failed save shows.
    MessageBox::setNextAnswer(QMessageBox::Ok);
    const bool saved = dialog->saveToFile(path);
    // The limit and the handler are restored before any check, because a failing QVERIFY returns
    // at once and would leave them in force.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!saved);
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("Save Failed|Could not write to %1").arg(path)});
    QCOMPARE(TestHelpers::readTextFile(path), QStringLiteral("old = True\n"));
    // A failed save still counts as unsaved, so the edits are asked about again later.
    QVERIFY(dialog->hasUnsavedChanges());
}

// Output arrives in batches of whole lines, each ending with its line feed:
// one batch after another reads as one block of lines, no blank line between.
void TestScriptEditorDialog::printedLinesShowWithoutBlankLines()
{
    dialog->appendLog(QStringLiteral("tick 1\ntick 2\n"));
    dialog->appendLog(QStringLiteral("tick 3\n"));
    dialog->appendLog(QStringLiteral("prompt "));
    // The text has no trailing line feed, so splitting it gives exactly four parts.
    const QStringList lines = dialog->outputText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines.at(0).endsWith(QStringLiteral("] tick 1")), qPrintable(lines.at(0)));
    // Only the first line of each appendLog call carries a prefix ending in "] "; the lines after
    // it in the same call stand bare.
    QCOMPARE(lines.at(1), QStringLiteral("tick 2"));
    QVERIFY2(lines.at(2).endsWith(QStringLiteral("] tick 3")), qPrintable(lines.at(2)));
    QVERIFY2(lines.at(3).endsWith(QStringLiteral("] prompt ")), qPrintable(lines.at(3)));
}

QTEST_MAIN(TestScriptEditorDialog)
#include "tst_scripteditordialog.moc"
