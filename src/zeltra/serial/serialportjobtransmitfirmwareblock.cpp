// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobtransmitfirmwareblock.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Sends one piece of a firmware image as raw bytes, or nothing when the block is empty, and sorts
// the answer into accepted, refused or update done. A refusal ends the job with failed() and not
// with finished().
SerialPortJobTransmitFirmwareBlock::SerialPortJobTransmitFirmwareBlock(SerialPortInterface *port,
                                                                       const QByteArray &block,
                                                                       double progress, QObject *parent)
    : SerialPortJob(port, JobTransmitFirmwareBlock, parent)
    , block(block)
    , progress(progress)
{
    // endTimeoutMs comes to 2 * 8 * 1000 + 1000 = 17000 ms, against 2 s for a piece in the middle
    // of the image.
    setTimeout(block.isEmpty() || progress >= 100 ? endTimeoutMs : 2000);
}

bool SerialPortJobTransmitFirmwareBlock::canRestart() const
{
    // With this the queue fails the job on its first time-out.
    return false;
}

bool SerialPortJobTransmitFirmwareBlock::wasRefused() const
{
    return refused;
}

void SerialPortJobTransmitFirmwareBlock::sendCommand()
{
    if (!block.isEmpty())
        port->write(block);
}

void SerialPortJobTransmitFirmwareBlock::processReply(const QString &reply)
{
    // Waiting for the end, an acceptance of nothing is no answer.
    if (!block.isEmpty() && DataParser::parseFirmwareBlockAccepted(reply)) {
        stop();
        emit actionFinished(ActionFirmwareBlockSent, QVariant(progress));
        emit finished();
    } else if (DataParser::parseFirmwareBlockFailed(reply)) {
        stop();
        // Set before failed() goes out, so a receiver can already ask wasRefused().
        refused = true;
        emit failed(type());
    } else if (DataParser::parseFirmwareDone(reply)) {
        stop();
        emit actionFinished(ActionFirmwareSent, QVariant(100));
        emit finished();
    }
}
