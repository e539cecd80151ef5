/*
 * Resets every widget in the tree to a 10-point font and divides its size by the factor, so at 1.5
 * a 300x150 widget becomes 200x100.
 */
#include "WidgetScaling.h"

#include <QWidget>

void scaleWidgetTree(QWidget* root, double factor)
{
    if (!root || factor <= 0)
        return;
    QFont font = root->font();
    font.setPointSize(10);
    root->setFont(font);
    root->resize(int(root->width() / factor), int(root->height() / factor));
    // Parents before children, siblings in child order.
    for (QObject* child : root->children()) {
        if (child->isWidgetType())
            scaleWidgetTree(static_cast<QWidget*>(child), factor);
    }
}
