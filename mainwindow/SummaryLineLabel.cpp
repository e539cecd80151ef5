/*
 * Keeps the dock's summary line as plain text with no width of its own, and turns it red or back
 * to the inherited colours as the margin-call state changes.
 */
#include "SummaryLineLabel.h"

SummaryLineLabel::SummaryLineLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize SummaryLineLabel::minimumSizeHint() const
{
    // Width zero, with the height the label really needs, so the line never widens the dock.
    return QSize(0, QLabel::minimumSizeHint().height());
}

QSize SummaryLineLabel::sizeHint() const
{
    return QSize(0, QLabel::sizeHint().height());
}

void SummaryLineLabel::setWarning(bool warning)
{
    // Setting an unchanged state again does nothing to the palette.
    if (warning == m_warning)
        return;
    m_warning = warning;
    if (!warning) {
        setPalette(QPalette()); // back to the colours the dock gives
        return;
    }
    QPalette red = palette();
    red.setColor(QPalette::WindowText, Qt::red);
    setPalette(red);
}
