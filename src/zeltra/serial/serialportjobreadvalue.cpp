// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobreadvalue.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Reads one named parameter with the show command and emits its name and value. A name with
// control characters is never written to the port.
SerialPortJobReadValue::SerialPortJobReadValue(SerialPortInterface *port, const QString &name,
                                               QObject *parent)
    : SerialPortJob(port, JobReadValue, parent)
    , name(name)
{
}

void SerialPortJobReadValue::sendCommand()
{
    if (!fitsOnShellLine(name)) {
        // The queue handles this signal directly and drops the job, so it does not wait for a
        // time-out.
        emit error(tr("Refusing to send the parameter name %1: it holds a control character").arg(name));
        return;
    }
    port->write(QStringLiteral("\r\nshow %1\r\n").arg(name));
}

void SerialPortJobReadValue::processReply(const QString &reply)
{
    // A parameter the device does not have is read as an empty value.
    QString value;
    if (!DataParser::parseValue(name, reply, value) && !DataParser::parseUnknownParameter(reply))
        return;
    stop();
    emit dataRead(name, value);
    emit finished();
}
