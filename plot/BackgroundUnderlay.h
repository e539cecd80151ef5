#pragma once

#include <qcustomplot.h>

// Fills the plot's background colour into the paint buffer the first
// layers share, before they draw, as the plot's paint event fills the
// colour before it blends that buffer over it. An opaque colour leaves the
// buffer opaque, so the window can take it as it is, without filling the
// background first and blending the buffer over it. Belongs on a layer of
// its own below every layer of that buffer.
class BackgroundUnderlay : public QCPLayerable
{
    Q_OBJECT

public:
    BackgroundUnderlay(QCustomPlot* plot, const QString& layerName);

    // The plot's background colour; one not opaque is not laid.
    void setColour(const QColor& colour) { m_colour = colour; }
    QColor colour() const { return m_colour; }
    // The colour laid under the buffer when it was last drawn; invalid
    // when none was.
    QColor laidColour() const { return m_laid; }

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;
    QRect clipRect() const override;

private:
    QColor m_colour;
    QColor m_laid;
};
