#include "SummaryLineLabel.h"

SummaryLineLabel::SummaryLineLabel(QWidget* parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize SummaryLineLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

QSize SummaryLineLabel::sizeHint() const
{
    return QSize(0, QLabel::sizeHint().height());
}
