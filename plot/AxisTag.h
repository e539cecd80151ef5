#pragma once

#include <QBrush>
#include <QObject>
#include <QPen>
#include <QPointer>

#include <qcustomplot.h>

// A price label pinned to a right-hand value axis: a text box with a spike
// arrow whose tip touches the axis at a value. Three plot items chained by
// parent anchors, so moving the invisible tracer moves the whole tag; none
// is clipped, so a value outside the visible range still shows where it maps.
class AxisTag : public QObject
{
    Q_OBJECT

public:
    explicit AxisTag(QCPAxis* parentAxis);
    ~AxisTag() override;

    void setPen(const QPen& pen);
    void setBrush(const QBrush& brush);
    void setText(const QString& text);
    QString text() const;
    // Shows or hides the whole tag (the tracer stays invisible).
    void setVisible(bool visible);
    bool isVisible() const;
    // Moves the tag to the value; the caller replots.
    void updatePosition(double value);
    // The pixels the tag covers where it is now, pens and arrow head included.
    QRect pixelArea() const;
    // Whether the layerable is one of the tag's items.
    bool owns(const QCPLayerable* layerable) const;

    // The value last passed to updatePosition.
    double value = 0.0;

private:
    QCPAxis* axis;
    QPointer<QCPItemTracer> tracer;
    QPointer<QCPItemLine> arrow;
    QPointer<QCPItemText> label;
};
