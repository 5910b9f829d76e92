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

void ConnectProcedure::begin()
{
    using Handler = SerialPortHandlerInterface;
    listen(&Handler::connected, [this] { handler->setValue(debugName, QStringLiteral("0")); });
    listen(&Handler::dataWritten, [this](const QString &name) {
        if (name == debugName)
            succeed();
    });
    handler->connectToDevice();
}
