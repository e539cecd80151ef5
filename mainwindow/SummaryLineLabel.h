#pragma once

#include <QLabel>

// The account summary line in the title bar of the bottom dock. A dock is
// at least as wide as its title bar asks, so this label asks for no width of
// its own: however long the line (an absurd balance, a long currency code),
// it is cut at the dock's edge instead of widening the window.
class SummaryLineLabel : public QLabel
{
    Q_OBJECT

public:
    explicit SummaryLineLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
};
