// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "procedures/deviceprocedure.h"

// Opens the facade's port, waits for the device to answer and turns its debug output off, as the
// window does on connecting.
class ConnectProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    enum class Port {
        Open,
        // A device that answers again on the port already open: only its debug output is turned off.
        AlreadyOpen,
    };

    explicit ConnectProcedure(SerialPortHandlerInterface *handler, QObject *parent = nullptr);
    ConnectProcedure(SerialPortHandlerInterface *handler, Port port, QObject *parent = nullptr);

signals:
    // The device answered and its debug output is being turned off: what comes next may be queued.
    void answered();

protected:
    void beginOnDevice() override;
    bool needsConnection() const override { return false; }

private:
    void quietenDevice();

    Port port = Port::Open;
    bool opening = false;
};
