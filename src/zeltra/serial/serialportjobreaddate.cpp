// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobreaddate.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Asks for the device clock and waits until the collected reply parses as a date. The value is
// emitted before finished(), because the queue disconnects the job while it handles finished().
SerialPortJobReadDate::SerialPortJobReadDate(SerialPortInterface *port, QObject *parent)
    : SerialPortJob(port, JobReadDate, parent)
{
}

void SerialPortJobReadDate::sendCommand()
{
    port->write(QStringLiteral("\r\ndate\r\n"));
}

void SerialPortJobReadDate::processReply(const QString &reply)
{
    QDateTime dateTime;
    if (!DataParser::parseDate(reply, dateTime))
        return;
    stop();
    emit valueRead(ValueDeviceClock, dateTime);
    emit finished();
}
