// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/commitprocedure.h"

#include "serial/serialporthandlerinterface.h"

// Requests one EEPROM write and succeeds on ActionEepromWritten; a failure of JobWriteToEeprom
// ends it through the base class.
CommitProcedure::CommitProcedure(SerialPortHandlerInterface *handler, QObject *parent)
    : DeviceProcedure(handler, { JobWriteToEeprom }, parent)
{
}

void CommitProcedure::beginOnDevice()
{
    succeedOn(ActionEepromWritten);
    handler->writeToEeprom();
}
