// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/connectprocedure.h"

#include "serial/serialporthandlerinterface.h"

namespace
{

const QString debugName = QStringLiteral("debug");

} // namespace

ConnectProcedure::ConnectProcedure(SerialPortHandlerInterface *handler, QObject *parent)
    : DeviceProcedure(handler, { JobConnect, JobSetValue }, parent)
{
}

void ConnectProcedure::beginOnDevice()
{
    using Handler = SerialPortHandlerInterface;
    listen(&Handler::connected, [this] { handler->setValue(debugName, QStringLiteral("0")); });
    listen(&Handler::dataWritten, [this](const QString &name) {
        if (name == debugName)
            succeed();
    });
    // A port that does not open is told within the call; a device that does not answer, later, as its
    // failed job.
    listen(&Handler::connectFailed, [this](const QString &reason) {
        if (opening)
            fail(reason);
    });
    opening = true;
    handler->connectToDevice();
    opening = false;
}
