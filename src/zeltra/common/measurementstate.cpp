// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/measurementstate.h"

// HardwareError must stay the highest value: 4 gives HardwareError, 5 gives WarmingUp.
MeasurementState MeasurementState::fromInt(unsigned value)
{
    return value <= HardwareError ? MeasurementState(static_cast<Value>(value)) : MeasurementState(WarmingUp);
}
