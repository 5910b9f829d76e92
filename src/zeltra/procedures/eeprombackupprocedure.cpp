// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/eeprombackupprocedure.h"

#include "serial/serialporthandlerinterface.h"

// Asks the facade for a full EEPROM backup and keeps the image it delivers. onActionFinished
// passes on block progress and stores the result; abandon() withdraws the request from the facade.
EepromBackupProcedure::EepromBackupProcedure(SerialPortHandlerInterface *handler, QObject *parent)
    : DeviceProcedure(handler, { JobReadEepromBlock }, parent)
{
}

void EepromBackupProcedure::beginOnDevice()
{
    using Handler = SerialPortHandlerInterface;
    // Drops the image of an earlier run, so that image() does not return old data if this one
    // fails.
    backup.clear();
    listen(&Handler::actionFinished, &EepromBackupProcedure::onActionFinished);
    listen(&Handler::actionFailed, [this](SerialPortActionType action) {
        if (action == ActionEepromBackedUp)
            fail(tr("The device on %1 stopped answering during the EEPROM backup").arg(handler->portName()),
                 JobResult::NoAnswer);
    });
    handler->backupEeprom();
}

void EepromBackupProcedure::abandon()
{
    handler->cancelEepromBackup();
}

void EepromBackupProcedure::onActionFinished(SerialPortActionType action, const QVariant &result)
{
    // The type of result depends on the action: a percentage for a block, the bytes of the image
    // for the finished backup.
    if (action == ActionEepromBlockRead) {
        emit progress(result.toInt());
    } else if (action == ActionEepromBackedUp) {
        // Stored before succeed(), so that whoever handles finished can already read image().
        backup = result.toByteArray();
        // The last block's own progress arrives only after the whole image.
        emit progress(100);
        succeed();
    }
}
