// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/measurementstate.h"

#include <QDateTime>

// One poll's header.
struct MeasurementMetadata {
    MeasurementState state;
    QDateTime timestamp;
};

Q_DECLARE_TYPEINFO(MeasurementMetadata, Q_MOVABLE_TYPE);
