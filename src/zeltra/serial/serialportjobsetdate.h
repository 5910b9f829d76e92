// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportjob.h"

// Sets the device clock to a time fixed at construction, so a restarted job sends that same time
// again.
class SerialPortJobSetDate : public SerialPortJob
{
    Q_OBJECT
public:
    SerialPortJobSetDate(SerialPortInterface *port, const QDateTime &time, QObject *parent = nullptr);

protected:
    void sendCommand() override;
    void processReply(const QString &reply) override;

private:
    QDateTime time;
};
