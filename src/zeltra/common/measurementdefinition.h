// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/measurementtype.h"
#include "common/measurementunit.h"

#include <QString>

// One live measurement of a device model, as the catalogue describes it.
struct MeasurementDefinition {
    QString name;
    QString displayName;
    MeasurementUnit unit = MeasurementUnit::Undefined;
    MeasurementType type = MeasurementType::Undefined;
    // Turns a pollutant value from the reported unit into the other pollutant unit.
    double conversionMultiplier = 1.0;
};

Q_DECLARE_TYPEINFO(MeasurementDefinition, Q_MOVABLE_TYPE);
