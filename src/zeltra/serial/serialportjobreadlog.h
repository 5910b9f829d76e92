// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportjob.h"

// Finds out whether the device has a log and, if so, how many entries it holds.
class SerialPortJobReadLog : public SerialPortJob
{
    Q_OBJECT
public:
    explicit SerialPortJobReadLog(SerialPortInterface *port, QObject *parent = nullptr);

protected:
    void sendCommand() override;
    void processReply(const QString &reply) override;
};
