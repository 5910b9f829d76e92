// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/job.h"
#include "serial/serialporttypes.h"

#include <QVector>

class SerialPortHandlerInterface;

// A job on the device through the facade. It listens to the facade only while it runs, so several
// can be made over one facade and run in turn; the facade's errors, the jobTypes' failures and a lost
// line end it.
class DeviceProcedure : public Job
{
    Q_OBJECT
public:
    DeviceProcedure(SerialPortHandlerInterface *handler, QVector<SerialPortJobType> jobTypes,
                    QObject *parent = nullptr);

protected:
    // The procedure's own work, once the facade is watched.
    virtual void beginOnDevice() = 0;
    // False for the procedures that work on a device not identified yet.
    virtual bool needsConnection() const { return true; }

    template<class Signal, class Slot> void listen(Signal signal, Slot slot)
    {
        connections.append(connect(handler, signal, this, slot));
    }
    template<class Signal, class Receiver, class... Arguments>
    void listen(Signal signal, void (Receiver::*slot)(Arguments...))
    {
        connections.append(connect(handler, signal, static_cast<Receiver *>(this), slot));
    }
    void succeedOn(SerialPortActionType action);
    QString noAnswerText() const;

    SerialPortHandlerInterface *handler;

private:
    void begin() final;
    void release() final;
    void onError(const QString &reason);
    void onJobFailed(SerialPortJobType type);

    QVector<SerialPortJobType> jobTypes;
    QVector<QMetaObject::Connection> connections;
};
