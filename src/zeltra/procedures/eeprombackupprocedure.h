// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "procedures/deviceprocedure.h"

#include <QByteArray>

// Reads the whole EEPROM image, block by block.
class EepromBackupProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    explicit EepromBackupProcedure(SerialPortHandlerInterface *handler, QObject *parent = nullptr);

    // Empty until a backup has completed. The reference is to the member, which beginOnDevice()
    // clears on the next run, so copy it to keep it.
    const QByteArray &image() const { return backup; }

protected:
    void beginOnDevice() override;
    void abandon() override;

private:
    void onActionFinished(SerialPortActionType action, const QVariant &result);

    // Set in one step from the finished backup, so it does not hold a partial image.
    QByteArray backup;
};
