// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobreadeepromblock.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

SerialPortJobReadEepromBlock::SerialPortJobReadEepromBlock(SerialPortInterface *port, ushort blockIndex,
                                                           int progress, QObject *parent)
    : SerialPortJob(port, JobReadEepromBlock, parent)
    , blockIndex(blockIndex)
    , progress(progress)
{
}

void SerialPortJobReadEepromBlock::sendCommand()
{
    port->write(QStringLiteral("\r\neeprom --read_block %1\r\n").arg(blockIndex));
}

void SerialPortJobReadEepromBlock::processReply(const QString &reply)
{
    // A dump that lost or gained digits on the line would corrupt the backup image without a
    // trace; left unanswered, it times out and the restart asks for the block again.
    QByteArray bytes;
    if (!DataParser::parseEepromBlock(reply, blockIndex, bytes) || bytes.size() != blockSize)
        return;
    stop();
    emit eepromBlockRead(blockIndex, bytes);
    emit actionFinished(ActionEepromBlockRead, QVariant(progress));
    emit finished();
}
