// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/eeprombackupfile.h"
#include "procedures/deviceprocedure.h"
#include "procedures/eeprombackupprocedure.h"
#include "serial/serialportjobreadeepromblock.h"

#include <QByteArray>

// Writes a whole EEPROM image back, block by block; with verify, reads it again and compares.
class EepromRestoreProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    EepromRestoreProcedure(SerialPortHandlerInterface *handler, const QByteArray &image, bool verify,
                           QObject *parent = nullptr);

    static constexpr int blockCount = EepromBackupFile::imageSize / SerialPortJobReadEepromBlock::blockSize;
    // Blocks the device has confirmed written so far.
    int blocksWritten() const;

protected:
    void beginOnDevice() override;
    void abandon() override;

private:
    void onActionFinished(SerialPortActionType action, const QVariant &result);
    void onReadBack(const JobResult &result);
    int scaled(int percentage, int stage) const;

    QByteArray image;
    bool verify;
    EepromBackupProcedure readBack;
};
