#pragma once

#include "NumberTextDrawer.h"

#include <qcustomplot.h>

// A plot text item that measures its text once per text and font. A price
// tag's box is asked for several times a tick (its anchors place the area
// to repaint, then it is drawn), and each measure shaped the text anew.
// A price made of digits and a point (or a minus) is measured once per
// shape in a font whose digits all take the same room: "1.08456" takes
// what "0.00000" does; and it is drawn glyph by glyph, so a new price
// costs no text layout at all.
// Draws and anchors as QCPItemText does, unrotated (a tag never turns).
class TagLabel : public QCPItemText
{
public:
    explicit TagLabel(QCustomPlot* parentPlot);

    // Whether the last draw laid the text down glyph by glyph, without a
    // text layout.
    bool drewGlyphs() const { return m_drewGlyphs; }

protected:
    void draw(QCPPainter* painter) override;
    QPointF anchorPixelPosition(int anchorId) const override;

private:
    // The text's box at the origin, as QFontMetrics lays it out.
    QRect measuredText(const QFont& font) const;
    QRect measure(const QFont& font) const;
    // The text with each digit as '0' when its box is that of the text;
    // empty otherwise.
    QString shapeOf(const QFont& font) const;
    bool drawNumber(QPainter* painter, const QFont& font, const QRect& text);
    // The text and the box around it, placed at the item's position.
    void place(const QFont& font, QRect* text, QRect* box) const;

    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable Qt::Alignment m_measuredAlignment;
    mutable QRect m_measured;
    mutable bool m_measuredOnce = false;
    mutable QFont m_shapeFont; // the font and alignment m_shapes hold boxes for
    mutable Qt::Alignment m_shapeAlignment;
    mutable bool m_shapeFontEven = false;
    mutable QHash<QString, QRect> m_shapes;
    mutable NumberTextDrawer m_numbers; // also knows which fonts have even digits
    bool m_drewGlyphs = false;
};
