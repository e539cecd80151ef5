#pragma once

#include "VolumeLimits.h"

#include <QDoubleSpinBox>

// A volume box that keeps the volume the user typed. It takes any volume
// from 0 up to the box's wide range, so no keystroke is dropped and no
// value is clamped or rounded to the symbol's limits; the limits are
// checked when the order is sent (refusal()), with a reason that names the
// broken limit. The arrows step by the symbol's step within its limits.
class VolumeSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit VolumeSpinBox(QWidget* parent = nullptr);

    void setLimits(const VolumeLimits& limits);
    const VolumeLimits& limits() const { return m_limits; }
    // Why the shown volume may not be sent; empty when it may.
    QString refusal() const;

    void stepBy(int steps) override;
    QString textFromValue(double value) const override;

private:
    VolumeLimits m_limits;
};
