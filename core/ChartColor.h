#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// A chart colour as 8-bit alpha, red, green and blue, or invalid. The core
// library stays free of the GUI module, so chart windows turn it into their
// painting colour with QColor::fromRgba(argb()) and back with fromArgb(rgba()).
class ChartColor
{
public:
    ChartColor() = default; // invalid
    static ChartColor fromRgb(int red, int green, int blue, int alpha = 255);
    static ChartColor fromArgb(quint32 argb);
    // "#rrggbb", "#aarrggbb" or a named colour such as "white"; anything
    // else gives an invalid colour.
    static ChartColor fromName(const QString& name);

    bool isValid() const { return valid; }
    quint32 argb() const { return value; }
    int alpha() const { return int(value >> 24); }
    int red() const { return int((value >> 16) & 0xff); }
    int green() const { return int((value >> 8) & 0xff); }
    int blue() const { return int(value & 0xff); }
    // "#aarrggbb" in lower case; empty for an invalid colour.
    QString name() const;

    bool operator==(const ChartColor& other) const { return valid == other.valid && (!valid || value == other.value); }
    bool operator!=(const ChartColor& other) const { return !(*this == other); }

private:
    static bool fromHex(const QString& digits, quint32* argb);
    static bool fromKeyword(const QString& name, quint32* argb);

    quint32 value = 0;
    bool valid = false;
};

Q_DECLARE_METATYPE(ChartColor)
