// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobsetdate.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Sets the device clock to the given time and finishes when the device confirms the update. An
// invalid time is reported as an error and nothing is sent.
SerialPortJobSetDate::SerialPortJobSetDate(SerialPortInterface *port, const QDateTime &time, QObject *parent)
    : SerialPortJob(port, JobSetDate, parent)
    , time(time)
{
}

void SerialPortJobSetDate::sendCommand()
{
    QString text = time.toString(Qt::ISODate);
    if (!time.isValid()) {
        emit error(tr("Unable to set time, invalid timestamp given: %1").arg(text));
        return;
    }
    // The device takes the time to the second without a zone designator.
    if (text.endsWith(QLatin1Char('Z')))
        text.chop(1);
    // A UTC time whose text ends in T12:30:05Z goes out ending in T12:30:05; the digits are not
    // converted to another zone.
    port->write(QStringLiteral("\r\ndate %1\r\n").arg(text));
}

void SerialPortJobSetDate::processReply(const QString &reply)
{
    QDateTime dateTime;
    if (!DataParser::parseDateUpdated(reply, dateTime))
        return;
    stop();
    // Carries the time parsed from the reply, not the one that was asked for.
    emit actionFinished(ActionClockSet, dateTime);
    emit finished();
}
