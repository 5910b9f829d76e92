// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/measurementreading.h"
#include "common/measurementstate.h"

#include <QDateTime>
#include <QVector>

// One stored poll read back (UTC time stamp) with its valid readings.
struct MeasurementRecord {
    MeasurementState state;
    QDateTime timestamp;
    QVector<MeasurementReading> readings;
};

Q_DECLARE_TYPEINFO(MeasurementRecord, Q_MOVABLE_TYPE);
