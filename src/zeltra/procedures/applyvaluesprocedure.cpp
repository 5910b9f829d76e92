// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/applyvaluesprocedure.h"

#include "serial/serialporthandlerinterface.h"

ApplyValuesProcedure::ApplyValuesProcedure(SerialPortHandlerInterface *handler,
                                           const DeviceDefinition &definition,
                                           const QVector<ConfigurationProfile::Value> &values,
                                           QObject *parent)
    : DeviceProcedure(handler, { JobSetValue }, parent)
    , definition(definition)
    , values(values)
{
}

QVector<ConfigurationProfile::Value> ApplyValuesProcedure::taken() const
{
    QVector<ConfigurationProfile::Value> result;
    for (const auto &value : values)
        result.append({ value.first, written.value(value.first) });
    return result;
}

void ApplyValuesProcedure::begin()
{
    written.clear();
    const QStringList errors = ConfigurationProfile::check(definition, values);
    if (!errors.isEmpty()) {
        fail(tr("Nothing was sent: %1").arg(errors.join(QStringLiteral("; "))));
        return;
    }
    if (values.isEmpty()) {
        succeed();
        return;
    }
    for (const auto &value : qAsConst(values))
        pending.insert(value.first);
    listen(&SerialPortHandlerInterface::dataWritten, &ApplyValuesProcedure::onDataWritten);
    for (const auto &value : qAsConst(values))
        handler->setValue(value.first, value.second);
}

void ApplyValuesProcedure::onDataWritten(const QString &name, const QString &value)
{
    if (!pending.remove(name))
        return;
    written.insert(name, value);
    if (pending.isEmpty())
        succeed();
}
