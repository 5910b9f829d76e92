// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/firmwareupdateprocedure.h"

#include "serial/serialporthandlerinterface.h"
#include "serial/serialportjobtransmitfirmwareblock.h"
#include "serial/serialportjobupdatefirmware.h"

// Sends a firmware image through the device's boot loader and, if that fails, tells the operator
// what state the device is in. beginOnDevice restarts a connected device or opens the port, then
// queues the update, and onActionFinished follows it from the ready boot loader to the confirmed
// image. On the way queued, transferring, restarted and accepted record how far the run got;
// onFirmwareUpdateFailed and deviceState choose their message from them.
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
    accepted = 0;
    restarted = handler->isConnected();
    // Nothing else may reach the boot loader.
    handler->clearJobs();
    if (restarted) {
        handler->rebootAndWaitForResetNotice();
        emit noted(tr("Telling the device on %1 to restart into its boot loader").arg(handler->portName()));
    } else if (!handler->openPort()) {
        // The facade's error, told within the call, has ended the procedure.
        return;
    } else {
        emit noted(tr("Waiting up to %1 minutes for the boot loader on %2: switch the device off and on")
                       .arg(waitMinutes())
                       .arg(handler->portName()));
    }
    handler->updateFirmware(image);
    queued = true;
}

int FirmwareUpdateProcedure::waitMinutes()
{
    return SerialPortJobUpdateFirmware::bootLoaderWaitMs / 60000;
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
    case ActionResetNoticed:
        emit noted(tr("The device on %1 is restarting; waiting up to %2 minutes for its boot loader")
                       .arg(handler->portName())
                       .arg(waitMinutes()));
        break;
    case ActionBootloaderReady:
        emit noted(tr("The boot loader answered; sending the image"));
        transferring = true;
        emit progress(0);
        emit transferStarted();
        break;
    case ActionFirmwareBlockSent:
        ++accepted;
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

QString FirmwareUpdateProcedure::deviceState() const
{
    constexpr int pieceSize = SerialPortJobTransmitFirmwareBlock::pieceSize;
    // Rounds up so that a shorter last piece counts: two full pieces and one byte make 3, exactly
    // two make 2.
    const int pieces = int((image.size() + pieceSize - 1) / pieceSize);
    // The cases run from the furthest stage back to the earliest and the first match wins, so
    // their order matters: once a piece is accepted, transferring is true as well.
    if (accepted >= pieces)
        return tr("The device took all %1 pieces of the image but did not confirm it, so it may not start. "
                  "Switch it off and on and connect again; if it does not answer, update it again.")
            .arg(pieces);
    if (accepted > 0)
        return tr("The device is left with an incomplete image (%1 of %2 pieces) and must be updated again "
                  "before it runs: start the update again and switch the device off and on when asked.")
            .arg(accepted)
            .arg(pieces);
    if (transferring)
        return tr("The device's boot loader is waiting for an image; its firmware was not changed. Switch "
                  "the device off and on, then connect again.");
    if (restarted)
        return tr("The device was told to restart; its firmware was not changed. Connect again once it has "
                  "restarted, switching it off and on if it does not answer.");
    return tr("The device's firmware was not changed.");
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
        fail(tr("Firmware update on %1 failed: %2 %3").arg(handler->portName(), reason, deviceState()));
}
