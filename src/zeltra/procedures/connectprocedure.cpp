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

ConnectProcedure::ConnectProcedure(SerialPortHandlerInterface *handler, Port port, QObject *parent)
    : ConnectProcedure(handler, parent)
{
    this->port = port;
}

void ConnectProcedure::beginOnDevice()
{
    using Handler = SerialPortHandlerInterface;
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
    if (port == Port::AlreadyOpen) {
        quietenDevice();
        return;
    }
    listen(&Handler::connected, &ConnectProcedure::quietenDevice);
    opening = true;
    handler->connectToDevice();
    opening = false;
}

void ConnectProcedure::quietenDevice()
{
    handler->setValue(debugName, QStringLiteral("0"));
    emit answered();
}
