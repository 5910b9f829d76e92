// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobfactoryreset.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Sends the factory reset command and finishes when the reply confirms it. The device gets a
// minute for each attempt, in place of the half second a job has by default.
SerialPortJobFactoryReset::SerialPortJobFactoryReset(SerialPortInterface *port, QObject *parent)
    : SerialPortJob(port, JobFactoryReset, parent)
{
    setTimeout(60000);
}

void SerialPortJobFactoryReset::sendCommand()
{
    port->write(QStringLiteral("\r\ninitconf --really\r\n"));
}

void SerialPortJobFactoryReset::processReply(const QString &reply)
{
    if (!DataParser::parseFactoryReset(reply))
        return;
    stop();
    emit finished();
}
