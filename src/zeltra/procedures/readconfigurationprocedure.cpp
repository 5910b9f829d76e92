// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/readconfigurationprocedure.h"

#include "serial/serialporthandlerinterface.h"

// Asks for all the named values in one request and collects the answers by name until none is
// pending. values() then lists them in the order of the aliases, whatever order they arrived in.
ReadConfigurationProcedure::ReadConfigurationProcedure(SerialPortHandlerInterface *handler,
                                                       const QStringList &aliases, QObject *parent)
    : DeviceProcedure(handler, { JobReadValue }, parent)
    , aliases(aliases)
{
}

QVector<ConfigurationProfile::Value> ReadConfigurationProcedure::values() const
{
    QVector<ConfigurationProfile::Value> result;
    for (const QString &alias : aliases)
        result.append({ alias, read.value(alias) });
    return result;
}

void ReadConfigurationProcedure::beginOnDevice()
{
    read.clear();
    pending = QSet<QString>(aliases.cbegin(), aliases.cend());
    // Without aliases no answer would come to end the procedure, so it succeeds at once.
    if (aliases.isEmpty()) {
        succeed();
        return;
    }
    listen(&SerialPortHandlerInterface::dataRead, &ReadConfigurationProcedure::onDataRead);
    handler->readValues(aliases);
}

void ReadConfigurationProcedure::onDataRead(const QString &name, const QString &value)
{
    // Drops repeats and names that were not asked for.
    if (!pending.remove(name))
        return;
    read.insert(name, value);
    if (pending.isEmpty())
        succeed();
}
