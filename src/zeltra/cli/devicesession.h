// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "procedures/deviceidentity.h"
#include "serial/serialporthandler.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

class CliOutput;
class DeviceProcedure;
class SerialPortQueue;

// The device on the port the command line names: connects, identifies and runs one procedure at a time,
// turning each result into an exit status.
class DeviceSession : public QObject
{
    Q_OBJECT
public:
    DeviceSession(CliOutput &output, QObject *parent = nullptr);
    ~DeviceSession() override;

    void setPort(const QString &path) { port = path; }
    QString portPath() const { return port; }
    SerialPortHandler *handler() const { return portHandler; }

    int connectDevice();
    int identify(DeviceIdentity &identity);
    // longWork shows its progress on stderr.
    int run(DeviceProcedure &procedure, bool longWork = false);
    int connectAndRun(DeviceProcedure &procedure, bool longWork = false);
    // Cancels the procedure under way and refuses any later one.
    void stop();

private:
    CliOutput &output;
    QString port;
    QSharedPointer<SerialPortQueue> queue;
    SerialPortHandler *portHandler;
    QPointer<DeviceProcedure> current;
    bool stopped = false;
};
