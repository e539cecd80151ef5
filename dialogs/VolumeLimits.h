#pragma once

#include <QCoreApplication>
#include <QString>

// A symbol's volume limits in lots, as its quotes give them; 0 stands for a
// limit the server has not given. A volume is checked against them when an
// order is sent, so the user is told which limit a volume breaks instead of
// having the number changed under their hands.
class VolumeLimits
{
    Q_DECLARE_TR_FUNCTIONS(VolumeLimits)

public:
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 0.0;

    VolumeLimits() = default;
    VolumeLimits(double minimum, double maximum, double step);

    bool isEmpty() const { return minimum <= 0 && maximum <= 0 && step <= 0; }
    // Takes the limits the other set gives and keeps the rest.
    void merge(const VolumeLimits& given);

    // Why lots may not be sent, naming the limit it breaks; empty when it may.
    QString refusal(double lots) const;

    bool operator==(const VolumeLimits& other) const;
    bool operator!=(const VolumeLimits& other) const { return !(*this == other); }

private:
    static QString lotsText(double lots);
};
