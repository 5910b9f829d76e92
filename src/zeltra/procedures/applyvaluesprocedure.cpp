// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/applyvaluesprocedure.h"

#include "serial/serialporthandlerinterface.h"

// Sends a set of values to the device and ends once each name has been confirmed and any read-back
// is done. beginOnDevice checks the whole set, fills pending and requests the writes;
// onDataWritten moves names from pending to written, and the last one leads to onApplied. That
// either succeeds or starts the nested read, whose result onReadBack turns into this procedure's
// own.
ApplyValuesProcedure::ApplyValuesProcedure(SerialPortHandlerInterface *handler,
                                           const DeviceDefinition &definition,
                                           const QVector<ConfigurationProfile::Value> &values,
                                           const QStringList &readBack, QObject *parent)
    : DeviceProcedure(handler, { JobSetValue }, parent)
    , definition(definition)
    , values(values)
    , readBack(handler, readBack)
{
    // Here this-> is needed to reach the member, as plain readBack is the constructor's list of
    // aliases.
    connect(&this->readBack, &ReadConfigurationProcedure::finished, this, &ApplyValuesProcedure::onReadBack);
}

QVector<ConfigurationProfile::Value> ApplyValuesProcedure::taken() const
{
    QVector<ConfigurationProfile::Value> result;
    // A name without a confirmation yields an empty string, because QMap::value returns a default
    // for a missing key.
    for (const auto &value : values)
        result.append({ value.first, written.value(value.first) });
    return result;
}

void ApplyValuesProcedure::beginOnDevice()
{
    written.clear();
    const QStringList errors = ConfigurationProfile::check(definition, values);
    if (!errors.isEmpty()) {
        fail(tr("Nothing was sent: %1").arg(errors.join(QStringLiteral("; "))));
        return;
    }
    if (values.isEmpty()) {
        onApplied();
        return;
    }
    // All names go in before the first setValue, so a confirmation told within that call cannot
    // empty the set and end the run early.
    for (const auto &value : qAsConst(values))
        pending.insert(value.first);
    listen(&SerialPortHandlerInterface::dataWritten, &ApplyValuesProcedure::onDataWritten);
    for (const auto &value : qAsConst(values))
        handler->setValue(value.first, value.second);
}

void ApplyValuesProcedure::onDataWritten(const QString &name, const QString &value)
{
    // Names this run is not waiting for, written by someone else or already counted, are ignored.
    if (!pending.remove(name))
        return;
    written.insert(name, value);
    if (pending.isEmpty())
        onApplied();
}

void ApplyValuesProcedure::abandon()
{
    readBack.cancel();
}

void ApplyValuesProcedure::onApplied()
{
    if (readBack.aliasesToRead().isEmpty())
        succeed();
    else
        readBack.start();
}

void ApplyValuesProcedure::onReadBack(const JobResult &result)
{
    // The cancel in abandon() can come back here, when this procedure is already being stopped and
    // has nothing left to report.
    if (result.status == JobResult::Cancelled)
        return;
    if (result.succeeded())
        succeed();
    else
        fail(result.errorText, result.status);
}
