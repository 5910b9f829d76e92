// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobconnect.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Asks the device for swver and finishes once the collected reply yields a value. The value is
// kept in softwareVersion; the only signal on success is finished().
SerialPortJobConnect::SerialPortJobConnect(SerialPortInterface *port, QObject *parent)
    : SerialPortJob(port, JobConnect, parent)
{
}

void SerialPortJobConnect::sendCommand()
{
    port->write(QStringLiteral("\r\nshow swver\r\n"));
}

void SerialPortJobConnect::processReply(const QString &reply)
{
    if (!DataParser::parseValue(QStringLiteral("swver"), reply, softwareVersion))
        return;
    stop();
    emit finished();
}
