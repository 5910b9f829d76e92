// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobsetvalue.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Writes one parameter as name=value and emits dataWritten() once the reply passes the parser.
// Name and value are both checked before anything reaches the port.
SerialPortJobSetValue::SerialPortJobSetValue(SerialPortInterface *port, const QString &name,
                                             const QString &value, QObject *parent)
    : SerialPortJob(port, JobSetValue, parent)
    , name(name)
    , value(value)
{
}

void SerialPortJobSetValue::sendCommand()
{
    if (!fitsOnShellLine(name) || !fitsOnShellLine(value)) {
        emit error(
            tr("Refusing to send the parameter %1: its name or value holds a control character").arg(name));
        return;
    }
    // Both texts are filled in by one arg() call, so a %2 inside the name is not taken for the
    // place of the value.
    port->write(QStringLiteral("\r\nset %1=%2\r\n").arg(name, value));
}

void SerialPortJobSetValue::processReply(const QString &reply)
{
    if (!DataParser::parseSetValue(reply, value))
        return;
    stop();
    emit dataWritten(name, value);
    emit finished();
}
