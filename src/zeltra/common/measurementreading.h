// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// One named value of a poll; invalid when the device reported no value for the name.
struct MeasurementReading {
    QString name;
    bool valid = false;
    double value = 0.0;
};

Q_DECLARE_TYPEINFO(MeasurementReading, Q_MOVABLE_TYPE);
