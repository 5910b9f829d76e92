// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "procedures/deviceprocedure.h"

// Erases the device log.
class EraseLogProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    explicit EraseLogProcedure(SerialPortHandlerInterface *handler, QObject *parent = nullptr);

protected:
    void begin() override;
};
