// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "procedures/deviceprocedure.h"

#include <QByteArray>

// Restarts an identified device into its boot loader, or waits for an unidentified one to be
// restarted by hand, and sends it the firmware image.
class FirmwareUpdateProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    FirmwareUpdateProcedure(SerialPortHandlerInterface *handler, const QByteArray &image,
                            QObject *parent = nullptr);

    // The facade's own words for a failed update; empty when it ended otherwise.
    QString updateFailure() const { return failure; }
    // Pieces of the image the boot loader has taken.
    int piecesAccepted() const { return accepted; }
    // What an update that ended before its end left on the device, and what to do about it.
    QString deviceState() const;

signals:
    // The boot loader answered: from now on the progress counts the image sent.
    void transferStarted();

protected:
    void beginOnDevice() override;
    void abandon() override;
    bool needsConnection() const override { return false; }

private:
    void onActionFinished(SerialPortActionType action, const QVariant &result);
    void onFirmwareUpdateFailed(const QString &reason);
    static int waitMinutes();

    QByteArray image;
    QString failure;
    bool queued = false;
    bool transferring = false;
    bool restarted = false;
    int accepted = 0;
};
