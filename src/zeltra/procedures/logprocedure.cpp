// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/logprocedure.h"

#include "serial/serialporthandlerinterface.h"

// Listens for the log availability value and fails when it is false, setting logOptionMissing
// first so that code reacting to the failure can read it.
void LogProcedure::failWithoutLogOption()
{
    listen(&SerialPortHandlerInterface::valueRead, [this](SerialPortValueType type, const QVariant &value) {
        if (type != ValueLogAvailable || value.toBool())
            return;
        logOptionMissing = true;
        fail(tr("The device on %1 has no log option").arg(handler->portName()));
    });
}
