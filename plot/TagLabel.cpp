#include "TagLabel.h"

TagLabel::TagLabel(QCustomPlot* parentPlot)
    : QCPItemText(parentPlot)
{}

namespace {
// Shapes kept per label: a price changes its shape only when it gains or
// loses a digit, so a few cover a chart's life.
constexpr int ShapeLimit = 32;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QRect TagLabel::measuredText(const QFont& font) const
{
    if (!m_measuredOnce || m_measuredText != mText || m_measuredAlignment != mTextAlignment || m_measuredFont != font) {
        m_measured = measure(font);
        m_measuredText = mText;
        m_measuredAlignment = mTextAlignment;
        m_measuredFont = font;
        m_measuredOnce = true;
    }
    return m_measured;
}

QRect TagLabel::measure(const QFont& font) const
{
    const QString shape = shapeOf(font);
    if (shape.isEmpty())
        return QFontMetrics(font).boundingRect(0, 0, 0, 0, Qt::TextDontClip | mTextAlignment, mText);
    const auto known = m_shapes.constFind(shape);
    if (known != m_shapes.cend())
        return *known;
    if (m_shapes.size() >= ShapeLimit)
        m_shapes.clear();
    const QRect box = QFontMetrics(font).boundingRect(0, 0, 0, 0, Qt::TextDontClip | mTextAlignment, shape);
    m_shapes.insert(shape, box);
    return box;
}

QString TagLabel::shapeOf(const QFont& font) const
{
    bool hasDigit = false;
    for (const QChar c : mText) {
        if (isDigit(c))
            hasDigit = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char('-'))
            return QString();
    }
    if (!hasDigit)
        return QString();
    if (font != m_shapeFont || mTextAlignment != m_shapeAlignment) {
        m_shapeFont = font;
        m_shapeAlignment = mTextAlignment;
        m_shapeFontEven = m_numbers.hasEvenDigits(font);
        m_shapes.clear();
    }
    if (!m_shapeFontEven)
        return QString();
    QString shape = mText;
    for (QChar& c : shape) {
        if (isDigit(c))
            c = QLatin1Char('0');
    }
    return shape;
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
    case aiTopLeft:
        return corners.topLeft();
    case aiTop:
        return (corners.topLeft() + corners.topRight()) * 0.5;
    case aiTopRight:
        return corners.topRight();
    case aiRight:
        return (corners.topRight() + corners.bottomRight()) * 0.5;
    case aiBottomRight:
        return corners.bottomRight();
    case aiBottom:
        return (corners.bottomRight() + corners.bottomLeft()) * 0.5;
    case aiBottomLeft:
        return corners.bottomLeft();
    case aiLeft:
        return (corners.bottomLeft() + corners.topLeft()) * 0.5;
    }
    return QCPItemText::anchorPixelPosition(anchorId);
}

void TagLabel::draw(QCPPainter* painter)
{
    m_drewGlyphs = false;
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
    if (!drawNumber(painter, font, text))
        painter->drawText(text, Qt::TextDontClip | mTextAlignment, mText);
}

// A price as glyphs, its line placed in the text's box as QPainter's
// drawText places it there: by its unrounded height. A plot's painters
// leave the direction to the text (Qt::LayoutDirectionAuto), and a number
// has no letter to turn it, so it runs left to right as drawText lays it
// out. A painter set right to left mirrors drawText's alignment, which may
// move the line by a fraction of a pixel; that case is left to drawText.
bool TagLabel::drawNumber(QPainter* painter, const QFont& font, const QRect& text)
{
    const int horizontal = int(mTextAlignment & Qt::AlignHorizontal_Mask);
    if (painter->layoutDirection() == Qt::RightToLeft
        || !m_numbers.layOut(painter, mText, font, text.width(), horizontal, Qt::LeftToRight))
        return false;
    m_drewGlyphs = true;
    qreal top = text.top();
    if (mTextAlignment & Qt::AlignBottom)
        top += text.height() - m_numbers.lineHeight();
    else if (mTextAlignment & Qt::AlignVCenter)
        top += (text.height() - m_numbers.lineHeight()) / 2;
    m_numbers.drawAt(painter, QPointF(text.left(), top));
    return true;
}
