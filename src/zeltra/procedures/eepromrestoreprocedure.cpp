// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/eepromrestoreprocedure.h"

#include "common/eeprombackupfile.h"
#include "serial/serialporthandlerinterface.h"

namespace
{

// Writes an image to the EEPROM and, with verify set, reads it back through a nested backup
// procedure and compares the two. onActionFinished follows the writing and then either succeeds or
// starts readBack, whose finished signal brings onReadBack to the verdict. This block size is the
// step of that comparison and turns an offset into the block number reported.
constexpr int blockSize = SerialPortJobReadEepromBlock::blockSize;

} // namespace

EepromRestoreProcedure::EepromRestoreProcedure(SerialPortHandlerInterface *handler, const QByteArray &image,
                                               bool verify, QObject *parent)
    : DeviceProcedure(handler, { JobWriteEepromBlock }, parent)
    , image(image)
    , verify(verify)
    , readBack(handler)
{
    // Connected once for the object's lifetime: release() drops only what listen() recorded, so
    // these two connections serve repeated runs.
    connect(&readBack, &EepromBackupProcedure::progress, this,
            [this](int percentage) { emit progress(scaled(percentage, 1)); });
    connect(&readBack, &EepromBackupProcedure::finished, this, &EepromRestoreProcedure::onReadBack);
}

void EepromRestoreProcedure::beginOnDevice()
{
    using Handler = SerialPortHandlerInterface;
    // Checked before anything is sent, so an image of the wrong size leaves the EEPROM as it was.
    if (image.size() != EepromBackupFile::imageSize) {
        fail(tr("Nothing was sent: an EEPROM image has %1 bytes, not %2")
                 .arg(EepromBackupFile::imageSize)
                 .arg(image.size()));
        return;
    }
    listen(&Handler::actionFinished, &EepromRestoreProcedure::onActionFinished);
    listen(&Handler::actionFailed, [this](SerialPortActionType action) {
        if (action == ActionEepromRestored)
            fail(tr("The device on %1 stopped answering during the EEPROM restore; its EEPROM is now "
                    "partly written, restore it again")
                     .arg(handler->portName()),
                 JobResult::NoAnswer);
    });
    handler->restoreEeprom(image);
}

// The facade's count: a confirmation still on its way to us when the restore is stopped is in it.
int EepromRestoreProcedure::blocksWritten() const
{
    return handler->eepromBlocksRestored();
}

void EepromRestoreProcedure::abandon()
{
    // The stop can come while writing or while reading back, so both are cancelled.
    handler->cancelEepromRestore();
    readBack.cancel();
}

void EepromRestoreProcedure::onActionFinished(SerialPortActionType action, const QVariant &result)
{
    if (action == ActionEepromBlockWritten) {
        emit progress(scaled(result.toInt(), 0));
    } else if (action == ActionEepromRestored) {
        if (verify)
            readBack.start();
        else
            succeed();
    }
}

void EepromRestoreProcedure::onReadBack(const JobResult &result)
{
    // Follows from the cancel in abandon(), when this procedure is already being stopped.
    if (result.status == JobResult::Cancelled)
        return;
    // The read's own status is passed on, so a device that fell silent is still reported as
    // NoAnswer and not as a mismatch.
    if (!result.succeeded()) {
        fail(tr("The image was written, but reading it back failed: %1").arg(result.errorText),
             result.status);
        return;
    }
    const QByteArray &read = readBack.image();
    for (int offset = 0; offset < image.size(); offset += blockSize) {
        // mid() returns fewer bytes past the end, so a read-back that is too short also counts as
        // a difference. Blocks are numbered from 0.
        if (read.mid(offset, blockSize) != image.mid(offset, blockSize)) {
            fail(tr("The EEPROM read back differs from the image in block %1").arg(offset / blockSize));
            return;
        }
    }
    succeed();
}

// Writing is the first half of a verified restore, reading back the second.
int EepromRestoreProcedure::scaled(int percentage, int stage) const
{
    // With verify, 50 % of the writing is shown as 50 / 2 = 25 and 50 % of the reading as (100 +
    // 50) / 2 = 75; without it the percentage passes unchanged.
    return verify ? (stage * 100 + percentage) / 2 : percentage;
}
