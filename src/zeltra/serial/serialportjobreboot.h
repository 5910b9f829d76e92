// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportjob.h"

// Restarts the device; the mode picks which output ends the job and which action it reports.
class SerialPortJobReboot : public SerialPortJob
{
    Q_OBJECT
public:
    enum Mode {
        WaitForRestart = 0,
        WaitForResetNotice = 1,
    };

    SerialPortJobReboot(SerialPortInterface *port, Mode mode, QObject *parent = nullptr);

protected:
    void sendCommand() override;
    void processReply(const QString &reply) override;

private:
    Mode mode;
};
