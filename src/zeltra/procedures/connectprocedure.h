// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "procedures/deviceprocedure.h"

// Opens the facade's port, waits for the device to answer and turns its debug output off, as the
// window does on connecting.
class ConnectProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    explicit ConnectProcedure(SerialPortHandlerInterface *handler, QObject *parent = nullptr);

protected:
    void beginOnDevice() override;
    bool needsConnection() const override { return false; }

private:
    bool opening = false;
};
