/*
 * Builds and moves a price tag on a value axis out of three plot items. The tracer sits at the
 * axis rect's right edge at the value, the arrow's end hangs from it, its start hangs from the
 * end, and the label hangs from the start. updatePosition moves the tracer and pushes the arrow
 * out by the axis offset, and the caller replots. The destructor removes whichever items the plot
 * still holds.
 */
#include "AxisTag.h"

#include "TagLabel.h"

AxisTag::AxisTag(QCPAxis* parentAxis)
    : QObject(parentAxis)
    , axis(parentAxis)
{
    QCustomPlot* plot = parentAxis->parentPlot();

    tracer = new QCPItemTracer(plot);
    tracer->setVisible(false);
    // X is a ratio of the axis rect, so 1 is its right edge, and Y is in the parent axis's
    // coordinates, so the tracer's height follows the tagged value.
    tracer->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
    tracer->position->setTypeY(QCPItemPosition::ptPlotCoords);
    tracer->position->setAxisRect(parentAxis->axisRect());
    tracer->position->setAxes(nullptr, parentAxis);
    tracer->position->setCoords(1, 0);

    arrow = new QCPItemLine(plot);
    arrow->setLayer(QStringLiteral("overlay"));
    arrow->setClipToAxisRect(false);
    arrow->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, 8, 10, false));
    arrow->end->setParentAnchor(tracer->position, false);
    arrow->start->setParentAnchor(arrow->end, false);
    // Anchored coordinates are pixel offsets: the start lies 5 pixels right of the end, so the
    // arrow points left at the axis and the label begins where the arrow ends.
    arrow->start->setCoords(5, 0);

    label = new TagLabel(plot);
    label->setLayer(QStringLiteral("overlay"));
    label->setClipToAxisRect(false);
    label->setPadding(QMargins(3, 0, 3, 0));
    label->setBrush(QBrush(Qt::white));
    label->setPen(QPen(Qt::blue));
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->position->setParentAnchor(arrow->start, false);
}

AxisTag::~AxisTag()
{
    // Items the plot already dropped (say by clearItems) are skipped.
    if (tracer)
        tracer->parentPlot()->removeItem(tracer);
    if (arrow)
        arrow->parentPlot()->removeItem(arrow);
    if (label)
        label->parentPlot()->removeItem(label);
}

void AxisTag::setPen(const QPen& pen)
{
    arrow->setPen(pen);
    label->setPen(pen);
}

void AxisTag::setBrush(const QBrush& brush)
{
    label->setBrush(brush);
}

void AxisTag::setText(const QString& text)
{
    label->setText(text);
}

QString AxisTag::text() const
{
    // A label the plot has dropped yields an empty string.
    return label ? label->text() : QString();
}

void AxisTag::setVisible(bool visible)
{
    if (arrow)
        arrow->setVisible(visible);
    if (label)
        label->setVisible(visible);
}

bool AxisTag::isVisible() const
{
    // Visibility is judged by the label alone, which setVisible switches together with the arrow.
    return label && label->visible();
}

QRect AxisTag::pixelArea() const
{
    // The arrow's head is 8 pixels wide about its line; pens add a pixel
    // or two, antialiasing one more.
    constexpr int reach = 6;
    QRectF box = QRectF(label->topLeft->pixelPosition(), label->bottomRight->pixelPosition()).normalized();
    box |= QRectF(arrow->start->pixelPosition(), arrow->end->pixelPosition()).normalized();
    return box.toAlignedRect().adjusted(-reach, -reach, reach, reach);
}

bool AxisTag::owns(const QCPLayerable* layerable) const
{
    return layerable && (layerable == tracer || layerable == arrow || layerable == label);
}

void AxisTag::updatePosition(double newValue)
{
    value = newValue;
    tracer->position->setCoords(1, newValue);
    // The axis offset is the axis line's pixel distance from the axis rect, so the arrow's tip
    // lands on the line itself rather than on the rect's edge.
    arrow->end->setCoords(axis->offset(), 0);
}
