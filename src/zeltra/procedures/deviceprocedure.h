// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "procedures/procedureresult.h"
#include "serial/serialporttypes.h"

#include <QObject>
#include <QVector>

class SerialPortHandlerInterface;

// One device procedure over the facade: start, progress, cancel and one result. It listens to
// the facade only while it runs, so several can be made over one facade and run in turn.
class DeviceProcedure : public QObject
{
    Q_OBJECT
public:
    DeviceProcedure(SerialPortHandlerInterface *handler, QVector<SerialPortJobType> jobTypes,
                    QObject *parent = nullptr);

    void start();
    void cancel();
    bool isRunning() const { return running; }
    // The failure was the device's missing log option, which the facade reports itself too.
    bool lacksLogOption() const { return logOptionMissing; }

signals:
    void progress(int percentage);
    void finished(ProcedureResult result);

protected:
    virtual void begin() = 0;
    // Drops the procedure's device work still pending, after a failure or a cancel.
    virtual void abandon() { }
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
    void succeed();
    void succeedOn(SerialPortActionType action);
    void failWithoutLogOption();
    void fail(const QString &errorText, ProcedureResult::Status status = ProcedureResult::Failed);
    QString noAnswerText() const;

    SerialPortHandlerInterface *handler;

private:
    void onError(const QString &reason);
    void onJobFailed(SerialPortJobType type);
    void end(ProcedureResult result);

    QVector<SerialPortJobType> jobTypes;
    QVector<QMetaObject::Connection> connections;
    bool running = false;
    bool logOptionMissing = false;
};
