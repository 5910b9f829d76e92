// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjoberaselog.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Sends the command that erases the log and ends on either of two answers: the erasure is
// confirmed, or the device has no log option, which is reported as ValueLogAvailable false and
// still counts as finished.
SerialPortJobEraseLog::SerialPortJobEraseLog(SerialPortInterface *port, QObject *parent)
    : SerialPortJob(port, JobEraseLog, parent)
{
}

void SerialPortJobEraseLog::sendCommand()
{
    port->write(QStringLiteral("log --erase\r\n"));
}

void SerialPortJobEraseLog::processReply(const QString &reply)
{
    if (DataParser::parseLogErased(reply)) {
        emit actionFinished(ActionLogErased, QVariant());
        stop();
        emit finished();
    } else if (DataParser::parseNoLogOption(reply)) {
        emit valueRead(ValueLogAvailable, false);
        stop();
        emit finished();
    }
}
