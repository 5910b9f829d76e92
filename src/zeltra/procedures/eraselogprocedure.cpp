// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/eraselogprocedure.h"

#include "serial/serialporthandlerinterface.h"

EraseLogProcedure::EraseLogProcedure(SerialPortHandlerInterface *handler, QObject *parent)
    : DeviceProcedure(handler, { JobEraseLog }, parent)
{
}

void EraseLogProcedure::begin()
{
    failWithoutLogOption();
    succeedOn(ActionLogErased);
    handler->eraseLog();
}
