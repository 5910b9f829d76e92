// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialporthandler.h"
#include "serial/serialportqueue.h"

#include <QSharedPointer>
#include <QString>

// The real device layers, transport through queue to facade, over one serial port.
class DeviceStack
{
public:
    explicit DeviceStack(const QString &portPath);
    DeviceStack(const DeviceStack &) = delete;
    DeviceStack &operator=(const DeviceStack &) = delete;

    // Opens the port and waits until the device has answered the connect job.
    bool connectDevice();
    // Hands the facade a transport on another port; a connected facade stays connected.
    void attach(const QString &portPath);

    QSharedPointer<SerialPortQueue> queue;
    SerialPortHandler handler;
};
