// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/firmwareupdateprocedure.h"

#include "serial/serialporthandlerinterface.h"

FirmwareUpdateProcedure::FirmwareUpdateProcedure(SerialPortHandlerInterface *handler, const QByteArray &image,
                                                 QObject *parent)
    : DeviceProcedure(handler, { JobUpdateFirmware }, parent)
    , image(image)
{
}

void FirmwareUpdateProcedure::beginOnDevice()
{
    using Handler = SerialPortHandlerInterface;
    failure.clear();
    if (image.isEmpty()) {
        fail(tr("The firmware image is empty"));
        return;
    }
    listen(&Handler::actionFinished, &FirmwareUpdateProcedure::onActionFinished);
    listen(&Handler::firmwareUpdateFailed, &FirmwareUpdateProcedure::onFirmwareUpdateFailed);
    queued = false;
    transferring = false;
    // Nothing else may reach the boot loader.
    handler->clearJobs();
    if (handler->isConnected()) {
        handler->rebootAndWaitForResetNotice();
    } else if (!handler->openPort()) {
        // The facade's error, told within the call, has ended the procedure.
        return;
    }
    handler->updateFirmware(image);
    queued = true;
}

void FirmwareUpdateProcedure::abandon()
{
    // A failure the facade reported has dropped the update already.
    if (queued && failure.isEmpty())
        handler->cancelFirmwareUpdate();
}

void FirmwareUpdateProcedure::onActionFinished(SerialPortActionType action, const QVariant &result)
{
    switch (action) {
    case ActionBootloaderReady:
        transferring = true;
        emit progress(0);
        emit transferStarted();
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
    failure = reason;
    if (queued && !transferring)
        fail(tr("The boot loader of the device on %1 did not answer; restart the device and try again")
                 .arg(handler->portName()),
             JobResult::NoAnswer);
    else
        fail(tr("Firmware update on %1 failed: %2").arg(handler->portName(), reason));
}
