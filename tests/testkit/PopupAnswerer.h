#pragma once

// Answers the popup menus and modal dialogs a window test opens, by polling
// for them: a single-shot timer could fire before the popup is up.

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

// Every popup or modal dialog that shows while it lives goes to `answer`
// once, which must close it. One still open 5 s after its answer is closed,
// so no test hangs.
class Answerer
{
public:
    explicit Answerer(std::function<void(QWidget*)> answer)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, answer] {
            QWidget* widget = QApplication::activePopupWidget();
            if (!widget)
                widget = QApplication::activeModalWidget();
            if (!widget)
                return;
            if (widget == last) {
                if (answered.hasExpired(5000))
                    widget->close();
                return;
            }
            last = widget;
            answered.start();
            answer(widget);
        });
        poll.start(20);
    }

private:
    QTimer poll;
    QPointer<QWidget> last;
    QElapsedTimer answered;
};

// Chooses the entry `text` of an open menu. The choice runs from the menu's
// own event loop, since an entry's handler may open a modal box that must be
// answered in turn.
inline void pick(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            menu->setActiveAction(action);
    }
    QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
}
