// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobreadmodel.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Asks for the device's unit information and reports the model found in it as ValueDeviceModel.
// Until the reply parses, the job keeps collecting; the value goes out ahead of finished().
SerialPortJobReadModel::SerialPortJobReadModel(SerialPortInterface *port, QObject *parent)
    : SerialPortJob(port, JobReadModel, parent)
{
}

void SerialPortJobReadModel::sendCommand()
{
    port->write(QStringLiteral("\r\nshow unit\r\n"));
}

void SerialPortJobReadModel::processReply(const QString &reply)
{
    QString model;
    if (!DataParser::parseModel(reply, model))
        return;
    stop();
    emit valueRead(ValueDeviceModel, model);
    emit finished();
}
