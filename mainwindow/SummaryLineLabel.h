#pragma once

#include <QLabel>

// The account summary line in the title bar of the bottom dock. A dock is
// at least as wide as its title bar asks, so this label asks for no width of
// its own: however long the line (an absurd balance, a long currency code),
// it is cut at the dock's edge instead of widening the window. The line
// holds the server's currency, so it is plain text, never markup.
class SummaryLineLabel : public QLabel
{
    Q_OBJECT

public:
    explicit SummaryLineLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // Red while the account is in a margin call; the inherited colour else.
    void setWarning(bool warning);
    bool isWarning() const { return m_warning; }

private:
    bool m_warning = false;
};
