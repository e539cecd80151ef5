#include "TagLabel.h"

TagLabel::TagLabel(QCustomPlot* parentPlot)
    : QCPItemText(parentPlot)
{
}

QRect TagLabel::measuredText(const QFont& font) const
{
    if (!m_measuredOnce || m_measuredText != mText || m_measuredAlignment != mTextAlignment
        || m_measuredFont != font) {
        m_measured = QFontMetrics(font).boundingRect(0, 0, 0, 0, Qt::TextDontClip | mTextAlignment, mText);
        m_measuredText = mText;
        m_measuredAlignment = mTextAlignment;
        m_measuredFont = font;
        m_measuredOnce = true;
    }
    return m_measured;
}

// Relative to the item's position, which may fall between pixels: the
// painter moves there, as QCPItemText's does.
void TagLabel::place(const QFont& font, QRect* text, QRect* box) const
{
    *text = measuredText(font);
    *box = text->adjusted(-mPadding.left(), -mPadding.top(), mPadding.right(), mPadding.bottom());
    const QPoint topLeft = getTextDrawPoint(QPointF(0, 0), *box, mPositionAlignment).toPoint();
    text->moveTopLeft(topLeft + QPoint(mPadding.left(), mPadding.top()));
    box->moveTopLeft(topLeft);
}

QPointF TagLabel::anchorPixelPosition(int anchorId) const
{
    if (!qFuzzyIsNull(mRotation))
        return QCPItemText::anchorPixelPosition(anchorId);
    QRect text;
    QRect box;
    place(mainFont(), &text, &box);
    const QRectF corners = QRectF(box).translated(position->pixelPosition());
    switch (anchorId) {
    case aiTopLeft: return corners.topLeft();
    case aiTop: return (corners.topLeft() + corners.topRight()) * 0.5;
    case aiTopRight: return corners.topRight();
    case aiRight: return (corners.topRight() + corners.bottomRight()) * 0.5;
    case aiBottomRight: return corners.bottomRight();
    case aiBottom: return (corners.bottomRight() + corners.bottomLeft()) * 0.5;
    case aiBottomLeft: return corners.bottomLeft();
    case aiLeft: return (corners.bottomLeft() + corners.topLeft()) * 0.5;
    }
    return QCPItemText::anchorPixelPosition(anchorId);
}

void TagLabel::draw(QCPPainter* painter)
{
    if (!qFuzzyIsNull(mRotation)) {
        QCPItemText::draw(painter);
        return;
    }
    QTransform moved = painter->transform();
    moved.translate(position->pixelPosition().x(), position->pixelPosition().y());
    const QFont font = mainFont();
    painter->setFont(font);
    QRect text;
    QRect box;
    place(font, &text, &box);
    const int penReach = qCeil(mainPen().widthF());
    const QRect reach = box.adjusted(-penReach, -penReach, penReach, penReach);
    if (!moved.mapRect(reach).intersects(painter->transform().mapRect(clipRect())))
        return;
    painter->setTransform(moved);
    const QPen pen = mainPen();
    const QBrush brush = mainBrush();
    if ((brush.style() != Qt::NoBrush && brush.color().alpha() != 0)
        || (pen.style() != Qt::NoPen && pen.color().alpha() != 0)) {
        painter->setPen(pen);
        painter->setBrush(brush);
        painter->drawRect(box);
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(mainColor()));
    painter->drawText(text, Qt::TextDontClip | mTextAlignment, mText);
}
