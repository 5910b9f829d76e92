// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportjob.h"

class SerialPortJobReadLogValue : public SerialPortJob
{
    Q_OBJECT
public:
    // Index 0 asks for the column titles, every later index for one entry.
    SerialPortJobReadLogValue(SerialPortInterface *port, int index, QObject *parent = nullptr);

protected:
    void sendCommand() override;
    void processReply(const QString &reply) override;

private:
    int index;
    int checksumRepeats = 0;
};
