/*
 * Routes every kind of box through show, which either opens a modal QMessageBox or, when a test
 * has set an answer, returns that answer without opening anything. The pending answer and the
 * record of answered boxes are file-level state shared by all four kinds of box.
 */
#include "MessageBox.h"

namespace {
// NoButton means no answer is pending; any other value goes to the next box of any kind.
MessageBox::Button nextAnswer = QMessageBox::NoButton;
// Grows by one entry per answered box until clearAnsweredBoxes empties it.
QStringList answered;
} // namespace

MessageBox::Button MessageBox::information(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                                           Button defaultButton)
{
    return show(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

MessageBox::Button MessageBox::warning(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                                       Button defaultButton)
{
    return show(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

MessageBox::Button MessageBox::critical(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                                        Button defaultButton)
{
    return show(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

MessageBox::Button MessageBox::question(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                                        Button defaultButton)
{
    return show(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

void MessageBox::setNextAnswer(Button button)
{
    nextAnswer = button;
}

QStringList MessageBox::answeredBoxes()
{
    return answered;
}

void MessageBox::clearAnsweredBoxes()
{
    answered.clear();
}

MessageBox::Button MessageBox::show(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                                    Buttons buttons, Button defaultButton)
{
    if (nextAnswer != QMessageBox::NoButton) {
        const Button answer = nextAnswer;
        // The answer is cleared before returning, so it serves a single box. For example, after
        // setNextAnswer(Yes), the first question returns Yes and records "title|text", and a
        // second box opens normally.
        nextAnswer = QMessageBox::NoButton;
        answered.append(title + QLatin1Char('|') + text);
        return answer;
    }
    QMessageBox box(icon, title, text, buttons, parent);
    // A box may quote a server's text or a path: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // exec returns the clicked standard button's value, which is cast back to Button.
    return static_cast<Button>(box.exec());
}
