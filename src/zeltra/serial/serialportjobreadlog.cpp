// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobreadlog.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Asks how many entries the log holds. A count is reported as log available plus the number; a
// device without the log option is reported as log not available, which also ends the job as
// finished and not as failed.
SerialPortJobReadLog::SerialPortJobReadLog(SerialPortInterface *port, QObject *parent)
    : SerialPortJob(port, JobReadLog, parent)
{
}

void SerialPortJobReadLog::sendCommand()
{
    port->write(QStringLiteral("\r\nlog --count\r\n"));
}

void SerialPortJobReadLog::processReply(const QString &reply)
{
    int count = 0;
    if (DataParser::parseLogCount(reply, count)) {
        stop();
        emit valueRead(ValueLogAvailable, true);
        emit valueRead(ValueLogCount, count);
        emit finished();
    } else if (DataParser::parseNoLogOption(reply)) {
        stop();
        emit valueRead(ValueLogAvailable, false);
        emit finished();
    }
}
