#include "serial/serialportjobtransmitfirmwareblock.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

SerialPortJobTransmitFirmwareBlock::SerialPortJobTransmitFirmwareBlock(SerialPortInterface *port,
                                                                       const QByteArray &block,
                                                                       double progress, QObject *parent)
    : SerialPortJob(port, JobTransmitFirmwareBlock, parent)
    , block(block)
    , progress(progress)
{
    setTimeout(2000);
}

bool SerialPortJobTransmitFirmwareBlock::canRestart() const
{
    return false;
}

void SerialPortJobTransmitFirmwareBlock::sendCommand()
{
    port->write(block);
}

void SerialPortJobTransmitFirmwareBlock::processReply(const QString &reply)
{
    if (DataParser::parseFirmwareBlockAccepted(reply)) {
        stop();
        emit actionFinished(ActionFirmwareBlockSent, QVariant(progress));
        emit finished();
    } else if (DataParser::parseFirmwareBlockFailed(reply)) {
        stop();
        emit failed(type());
    } else if (DataParser::parseFirmwareDone(reply)) {
        stop();
        emit actionFinished(ActionFirmwareSent, QVariant(100));
        emit finished();
    }
}
