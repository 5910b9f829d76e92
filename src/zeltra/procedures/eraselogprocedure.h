// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "procedures/logprocedure.h"

// Erases the device log.
class EraseLogProcedure : public LogProcedure
{
    Q_OBJECT
public:
    explicit EraseLogProcedure(SerialPortHandlerInterface *handler, QObject *parent = nullptr);

protected:
    void beginOnDevice() override;
};
