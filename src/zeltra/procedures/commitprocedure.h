// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "procedures/deviceprocedure.h"

// Writes the configuration to the device's EEPROM, so it outlasts a restart.
class CommitProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    explicit CommitProcedure(SerialPortHandlerInterface *handler, QObject *parent = nullptr);

protected:
    void beginOnDevice() override;
};
