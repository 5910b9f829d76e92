// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobreadmeasurements.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

SerialPortJobReadMeasurements::SerialPortJobReadMeasurements(SerialPortInterface *port, QObject *parent)
    : SerialPortJob(port, JobReadMeasurements, parent)
{
}

void SerialPortJobReadMeasurements::sendCommand()
{
    port->write(QStringLiteral("\r\nshow meas\r\n"));
}

void SerialPortJobReadMeasurements::processReply(const QString &reply)
{
    QMap<QString, QString> values;
    if (!DataParser::parseMeasurements(reply, values))
        return;
    // No stop() here: the queue stops the job once it has finished.
    emit measurementsRead(QDateTime::currentDateTimeUtc(), values);
    emit finished();
}
