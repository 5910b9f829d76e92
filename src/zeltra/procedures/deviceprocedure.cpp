// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/deviceprocedure.h"

#include "common/displaytime.h"
#include "serial/serialporthandlerinterface.h"

// Gives every device job the same frame. begin() refuses when a needed connection is missing,
// subscribes to the facade's failure signals and then hands over to beginOnDevice(). Each listen()
// records its connection and release() drops them all, so an idle procedure does not react to
// another one's signals. The jobTypes list decides which job failures and refusals count as this
// procedure's own.
DeviceProcedure::DeviceProcedure(SerialPortHandlerInterface *handler, QVector<SerialPortJobType> jobTypes,
                                 QObject *parent)
    : Job(parent)
    , handler(handler)
    , jobTypes(std::move(jobTypes))
{
}

void DeviceProcedure::begin()
{
    if (needsConnection() && !handler->isConnected()) {
        refuse(tr("No device has been identified on %1").arg(handler->portName()));
        return;
    }
    using Handler = SerialPortHandlerInterface;
    listen(&Handler::error, &DeviceProcedure::onError);
    listen(&Handler::jobFailed, &DeviceProcedure::onJobFailed);
    listen(&Handler::replyRefused, [this](SerialPortJobType type, const QString &reason) {
        if (this->jobTypes.contains(type))
            fail(tr("The device on %1 answered, but %2").arg(handler->portName(), reason));
    });
    listen(&Handler::jobRestarted, [this](SerialPortJobType type, int attempt, int attempts, bool answered) {
        if (!this->jobTypes.contains(type))
            return;
        const QString text = answered ? tr("The answer of the device on %1 was not understood, trying again, %2 of %3")
                                      : tr("No answer yet from the device on %1, trying again, %2 of %3");
        emit noted(text.arg(handler->portName()).arg(attempt).arg(attempts));
    });
    listen(&Handler::connectionLost, [this] {
        fail(tr("The connection to %1 was lost").arg(handler->portName()), JobResult::NoAnswer);
    });
    beginOnDevice();
}

void DeviceProcedure::succeedOn(SerialPortActionType action)
{
    // Only reacts to actions finished after this call, so subclasses call it before they make the
    // request.
    listen(&SerialPortHandlerInterface::actionFinished, [this, action](SerialPortActionType finished) {
        if (finished == action)
            succeed();
    });
}

QString DeviceProcedure::noAnswerText() const
{
    const QDateTime last = handler->lastAnswer();
    // An invalid time means there is no last answer to name, so the text leaves out the "since"
    // part.
    if (!last.isValid())
        return tr("No answer from the device on %1").arg(handler->portName());
    return tr("No answer from the device on %1 since %2").arg(handler->portName(), DisplayTime::text(last));
}

void DeviceProcedure::release()
{
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
}

void DeviceProcedure::onError(const QString &reason)
{
    fail(tr("%1: %2").arg(handler->portName(), reason));
}

void DeviceProcedure::onJobFailed(SerialPortJobType type)
{
    if (jobTypes.contains(type))
        fail(noAnswerText(), JobResult::NoAnswer);
}
