// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/deviceprocedure.h"

#include "serial/serialporthandlerinterface.h"

DeviceProcedure::DeviceProcedure(SerialPortHandlerInterface *handler, QVector<SerialPortJobType> jobTypes,
                                 QObject *parent)
    : QObject(parent)
    , handler(handler)
    , jobTypes(std::move(jobTypes))
{
    qRegisterMetaType<ProcedureResult>();
}

void DeviceProcedure::start()
{
    if (running)
        return;
    running = true;
    if (needsConnection() && !handler->isConnected()) {
        end({ ProcedureResult::Failed, tr("No device has been identified on %1").arg(handler->portName()) });
        return;
    }
    using Handler = SerialPortHandlerInterface;
    listen(&Handler::error, &DeviceProcedure::onError);
    listen(&Handler::jobFailed, &DeviceProcedure::onJobFailed);
    listen(&Handler::connectionLost, [this] {
        fail(tr("The connection to %1 was lost").arg(handler->portName()), ProcedureResult::NoAnswer);
    });
    begin();
}

void DeviceProcedure::cancel()
{
    if (!running)
        return;
    abandon();
    end({ ProcedureResult::Cancelled, tr("Cancelled") });
}

void DeviceProcedure::succeed()
{
    end({ ProcedureResult::Succeeded, QString() });
}

void DeviceProcedure::succeedOn(SerialPortActionType action)
{
    listen(&SerialPortHandlerInterface::actionFinished, [this, action](SerialPortActionType finished) {
        if (finished == action)
            succeed();
    });
}

void DeviceProcedure::failWithoutLogOption()
{
    listen(&SerialPortHandlerInterface::valueRead, [this](SerialPortValueType type, const QVariant &value) {
        if (type != ValueLogAvailable || value.toBool())
            return;
        logOptionMissing = true;
        fail(tr("The device on %1 has no log option").arg(handler->portName()));
    });
}

void DeviceProcedure::fail(const QString &errorText, ProcedureResult::Status status)
{
    if (!running)
        return;
    abandon();
    end({ status, errorText });
}

QString DeviceProcedure::noAnswerText() const
{
    return tr("No answer from the device on %1").arg(handler->portName());
}

void DeviceProcedure::onError(const QString &reason)
{
    fail(tr("%1: %2").arg(handler->portName(), reason));
}

void DeviceProcedure::onJobFailed(SerialPortJobType type)
{
    if (jobTypes.contains(type))
        fail(noAnswerText(), ProcedureResult::NoAnswer);
}

void DeviceProcedure::end(ProcedureResult result)
{
    if (!running)
        return;
    running = false;
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
    emit finished(result);
}
