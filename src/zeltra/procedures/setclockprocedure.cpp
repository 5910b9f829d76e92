// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/setclockprocedure.h"

#include "serial/serialporthandlerinterface.h"

// Runs a chain in which each answer starts the next step: set the date, write to EEPROM, read the
// clock. It succeeds with the clock read back, not with the time it was given.
SetClockProcedure::SetClockProcedure(SerialPortHandlerInterface *handler, const QDateTime &time,
                                     QObject *parent)
    : DeviceProcedure(handler, { JobSetDate, JobWriteToEeprom, JobReadDate }, parent)
    , time(time)
{
}

void SetClockProcedure::beginOnDevice()
{
    using Handler = SerialPortHandlerInterface;
    committed = false;
    listen(&Handler::actionFinished, &SetClockProcedure::onActionFinished);
    listen(&Handler::valueRead, [this](SerialPortValueType type, const QVariant &value) {
        // A clock value that arrives before the EEPROM write has finished does not count as the
        // read-back.
        if (type != ValueDeviceClock || !committed)
            return;
        clock = value.toDateTime();
        succeed();
    });
    handler->setDate(time);
}

void SetClockProcedure::onActionFinished(SerialPortActionType action)
{
    if (action == ActionClockSet) {
        handler->writeToEeprom();
    } else if (action == ActionEepromWritten) {
        committed = true;
        handler->readDate();
    }
}
