// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobwritetoeeprom.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Tells the device to write its settings to EEPROM and waits up to three minutes for the
// confirmation. ActionEepromWritten goes out while the job still counts as running; finished()
// follows after stop().
SerialPortJobWriteToEeprom::SerialPortJobWriteToEeprom(SerialPortInterface *port, QObject *parent)
    : SerialPortJob(port, JobWriteToEeprom, parent)
{
    setTimeout(180000);
}

void SerialPortJobWriteToEeprom::sendCommand()
{
    port->write(QStringLiteral("write --really\r\n"));
}

void SerialPortJobWriteToEeprom::processReply(const QString &reply)
{
    if (!DataParser::parseWriteToEeprom(reply))
        return;
    emit actionFinished(ActionEepromWritten, QVariant());
    stop();
    emit finished();
}
