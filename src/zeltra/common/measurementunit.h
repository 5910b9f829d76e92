// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>

// Units a device reports in or the tool shows; the values are stable.
enum class MeasurementUnit {
    Undefined = 0,
    Celsius = 1,
    Fahrenheit = 2,
    Ppb = 3,
    Ppm = 4,
    MicrogramsPerCubicMeter = 5,
    Millibar = 6,
    RelativeHumidity = 7,
    Degree = 8,
    Extra = 9,
    MillimetersPerHour = 10,
    MetersPerSecond = 11,
    WattsPerSquareMeter = 12,
};

Q_DECLARE_METATYPE(MeasurementUnit)
