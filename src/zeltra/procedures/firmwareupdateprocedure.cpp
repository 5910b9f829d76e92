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
    listen(&Handler::firmwareUpdateFailed, &FirmwareUpdateProcedure::onFirmwareUpdateFailed);
    queued = false;
    bootLoaderReady = false;
    // Nothing else may reach the boot loader.
    handler->clearJobs();
    if (handler->isConnected())
        handler->rebootAndWaitForResetNotice();
    else if (!handler->openPort())
        return;
    handler->updateFirmware(image);
    queued = true;
}

void FirmwareUpdateProcedure::abandon()
{
    handler->cancelFirmwareUpdate();
}

void FirmwareUpdateProcedure::onActionFinished(SerialPortActionType action, const QVariant &result)
{
    switch (action) {
    case ActionBootloaderReady:
        bootLoaderReady = true;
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

void FirmwareUpdateProcedure::onFirmwareUpdateFailed(const QString &reason)
{
    // A failure while the image is being queued is the image's; one before the boot loader
    // answered is the device's silence.
    if (queued && !bootLoaderReady)
        fail(tr("The boot loader of the device on %1 did not answer; restart the device and try again")
                 .arg(handler->portName()),
             ProcedureResult::NoAnswer);
    else
        fail(tr("Firmware update on %1 failed: %2").arg(handler->portName(), reason));
}
