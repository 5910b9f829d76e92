// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "procedures/deviceprocedure.h"

#include <QDateTime>

// Sets the device clock, commits it to EEPROM as the window does and reads it back.
class SetClockProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    SetClockProcedure(SerialPortHandlerInterface *handler, const QDateTime &time, QObject *parent = nullptr);

    // The clock as read back after setting it.
    QDateTime deviceClock() const { return clock; }

protected:
    void beginOnDevice() override;

private:
    void onActionFinished(SerialPortActionType action);

    QDateTime time;
    QDateTime clock;
    bool committed = false;
};
