// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>

// The device's measurement state, as reported in "meas_state" and stored with every poll.
class MeasurementState
{
public:
    enum Value : unsigned {
        WarmingUp = 0,
        Ready = 1,
        OverTemperature = 2,
        NotStabilized = 3,
        HardwareError = 4,
    };

    constexpr MeasurementState(Value value = WarmingUp)
        : state(value)
    {
    }
    constexpr operator Value() const { return state; }

    // Values the device does not define read as WarmingUp.
    static MeasurementState fromInt(unsigned value);

private:
    Value state;
};

Q_DECLARE_TYPEINFO(MeasurementState, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(MeasurementState)
