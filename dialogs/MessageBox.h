#pragma once

#include <QMessageBox>
#include <QStringList>

// The terminal's modal message boxes. Tests answer the next box before it
// opens (setNextAnswer) instead of polling for it, and read what it said.
// A box shows its text as plain text, whatever it holds.
class MessageBox
{
public:
    using Button = QMessageBox::StandardButton;
    using Buttons = QMessageBox::StandardButtons;

    static Button information(QWidget* parent, const QString& title, const QString& text,
                              Buttons buttons = QMessageBox::Ok, Button defaultButton = QMessageBox::NoButton);
    static Button warning(QWidget* parent, const QString& title, const QString& text, Buttons buttons = QMessageBox::Ok,
                          Button defaultButton = QMessageBox::NoButton);
    static Button critical(QWidget* parent, const QString& title, const QString& text,
                           Buttons buttons = QMessageBox::Ok, Button defaultButton = QMessageBox::NoButton);
    static Button question(QWidget* parent, const QString& title, const QString& text,
                           Buttons buttons = QMessageBox::Yes | QMessageBox::No,
                           Button defaultButton = QMessageBox::NoButton);

    // The next box is not shown: it returns `button` at once. NoButton
    // clears a pending answer.
    static void setNextAnswer(Button button);
    // "title|text" of every box answered by setNextAnswer, oldest first.
    static QStringList answeredBoxes();
    static void clearAnsweredBoxes();

private:
    static Button show(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                       Buttons buttons, Button defaultButton);
};
