// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobwriteeepromblock.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Writes one EEPROM block: a command line with the index, then the raw bytes, then a wait of up to
// five seconds for the confirmation. Command and bytes are built from members, so a restart sends
// both again.
SerialPortJobWriteEepromBlock::SerialPortJobWriteEepromBlock(SerialPortInterface *port, ushort blockIndex,
                                                             const QByteArray &data, int progress,
                                                             QObject *parent)
    : SerialPortJob(port, JobWriteEepromBlock, parent)
    , blockIndex(blockIndex)
    , data(data)
    , progress(progress)
{
    setTimeout(5000);
}

void SerialPortJobWriteEepromBlock::sendCommand()
{
    // The device takes the bytes right after the command line, without a request in between.
    port->write(QStringLiteral("\r\neeprom --write_block %1\r\n").arg(blockIndex));
    port->write(data);
}

void SerialPortJobWriteEepromBlock::processReply(const QString &reply)
{
    if (!DataParser::parseEepromBlockWritten(reply))
        return;
    stop();
    // The index comes from the job itself; the reply is only checked for the confirmation.
    emit eepromBlockWritten(blockIndex);
    emit actionFinished(ActionEepromBlockWritten, QVariant(progress));
    emit finished();
}
