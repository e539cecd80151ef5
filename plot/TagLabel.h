#pragma once

#include <qcustomplot.h>

// A plot text item that measures its text once per text and font. A price
// tag's box is asked for several times a tick (its anchors place the area
// to repaint, then it is drawn), and each measure shaped the text anew.
// Draws and anchors as QCPItemText does, unrotated (a tag never turns).
class TagLabel : public QCPItemText
{
public:
    explicit TagLabel(QCustomPlot* parentPlot);

protected:
    void draw(QCPPainter* painter) override;
    QPointF anchorPixelPosition(int anchorId) const override;

private:
    // The text's box at the origin, as QFontMetrics lays it out.
    QRect measuredText(const QFont& font) const;
    // The text and the box around it, placed at the item's position.
    void place(const QFont& font, QRect* text, QRect* box) const;

    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable Qt::Alignment m_measuredAlignment;
    mutable QRect m_measured;
    mutable bool m_measuredOnce = false;
};
