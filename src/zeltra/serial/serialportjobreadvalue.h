// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportjob.h"

// Reads a single device parameter by name; one unknown to the device still finishes, with an empty
// value.
class SerialPortJobReadValue : public SerialPortJob
{
    Q_OBJECT
public:
    SerialPortJobReadValue(SerialPortInterface *port, const QString &name, QObject *parent = nullptr);

protected:
    void sendCommand() override;
    void processReply(const QString &reply) override;

private:
    QString name;
};
