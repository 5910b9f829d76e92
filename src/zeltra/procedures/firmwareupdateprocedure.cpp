#include "procedures/firmwareupdateprocedure.h"

#include "serial/serialporthandlerinterface.h"

FirmwareUpdateProcedure::FirmwareUpdateProcedure(SerialPortHandlerInterface *handler, const QByteArray &image,
                                                 QObject *parent)
    : DeviceProcedure(handler, { JobUpdateFirmware }, parent)
    , image(image)
{
}

void FirmwareUpdateProcedure::begin()
{
    using Handler = SerialPortHandlerInterface;
    if (image.isEmpty()) {
        fail(tr("The firmware image is empty"));
        return;
    }
    listen(&Handler::actionFinished, &FirmwareUpdateProcedure::onActionFinished);
    listen(&Handler::actionFailed, &FirmwareUpdateProcedure::onActionFailed);
    // Nothing else may reach the boot loader.
    handler->clearJobs();
    if (handler->isConnected())
        handler->rebootAndWaitForResetNotice();
    else if (!handler->openPort())
        return;
    handler->updateFirmware(image);
}

void FirmwareUpdateProcedure::abandon()
{
    handler->cancelFirmwareUpdate();
}

void FirmwareUpdateProcedure::onActionFinished(SerialPortActionType action, const QVariant &result)
{
    switch (action) {
    case ActionBootloaderReady:
        emit progress(0);
        break;
    case ActionFirmwareBlockSent:
        emit progress(int(result.toDouble()));
        break;
    case ActionFirmwareSent:
        emit progress(100);
        succeed();
        break;
    default:
        break;
    }
}

void FirmwareUpdateProcedure::onActionFailed(SerialPortActionType action)
{
    if (action == ActionBootloaderReady)
        fail(tr("The boot loader of the device on %1 did not answer; restart the device and try again")
                 .arg(handler->portName()),
             ProcedureResult::NoAnswer);
    else if (action == ActionFirmwareBlockSent)
        fail(tr("The device on %1 refused the firmware; it waits in its boot loader for another update")
                 .arg(handler->portName()));
}
