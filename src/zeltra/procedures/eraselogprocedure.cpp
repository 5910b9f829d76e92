// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/eraselogprocedure.h"

#include "serial/serialporthandlerinterface.h"

// Calls failWithoutLogOption() and succeedOn() before asking the facade to erase, so that
// ActionLogErased cannot arrive unheard.
EraseLogProcedure::EraseLogProcedure(SerialPortHandlerInterface *handler, QObject *parent)
    : LogProcedure(handler, { JobEraseLog }, parent)
{
}

void EraseLogProcedure::beginOnDevice()
{
    failWithoutLogOption();
    succeedOn(ActionLogErased);
    handler->eraseLog();
}
