// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/devicestack.h"

#include "serial/serialport.h"

#include <QEventLoop>
#include <QTimer>

namespace
{

// Joins the real queue, handler and serial port, and turns the asynchronous connect into a
// blocking call. connectDevice listens for the signal before it asks for the connection, then runs
// a local event loop; if the timer ends that loop first, it returns false.
constexpr int connectTimeoutMs = 10000;

} // namespace

DeviceStack::DeviceStack(const QString &portPath)
    : queue(QSharedPointer<SerialPortQueue>::create())
    , handler(queue)
{
    attach(portPath);
}

bool DeviceStack::connectDevice()
{
    QEventLoop loop;
    bool connected = false;
    QObject::connect(&handler, &SerialPortHandlerInterface::connected, &loop, [&] {
        connected = true;
        loop.quit();
    });
    QTimer::singleShot(connectTimeoutMs, &loop, &QEventLoop::quit);
    handler.connectToDevice();
    loop.exec();
    return connected;
}

void DeviceStack::attach(const QString &portPath)
{
    handler.setSerialPort(QSharedPointer<SerialPortInterface>(new SerialPort(portPath)));
}
