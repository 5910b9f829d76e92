// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportjob.h"

class SerialPortJobUpdateFirmware : public SerialPortJob
{
    Q_OBJECT
public:
    // How long each attempt waits for the boot loader's prompt.
    static constexpr int bootLoaderWaitMs = 15 * 60 * 1000;

    explicit SerialPortJobUpdateFirmware(SerialPortInterface *port, QObject *parent = nullptr);

protected:
    void sendCommand() override;
    void processReply(const QString &reply) override;
};
