// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobupdatefirmware.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

SerialPortJobUpdateFirmware::SerialPortJobUpdateFirmware(SerialPortInterface *port, QObject *parent)
    : SerialPortJob(port, JobUpdateFirmware, parent)
{
    setTimeout(bootLoaderWaitMs);
}

void SerialPortJobUpdateFirmware::sendCommand()
{
    // Nothing to say yet: the device announces its boot loader by itself while it restarts.
}

void SerialPortJobUpdateFirmware::processReply(const QString &reply)
{
    if (!DataParser::parseBootPrompt(reply))
        return;
    port->write(QStringLiteral("b"));
    stop();
    emit actionFinished(ActionBootloaderReady, QVariant());
    emit finished();
}
