// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/storeddevicescommand.h"

#include "cli/clicontext.h"
#include "storage/localstorage.h"

#include <QJsonArray>
#include <QJsonObject>

// Lists the devices in the measurement database with their serial, model and measurement types, as
// tab-separated lines or as JSON. The database is opened first and asked for a refusal, and both
// forms are then built in one pass over the devices. With no devices the text is empty, the JSON
// list is empty and the command still succeeds.
int StoredDevicesCommand::run(CliContext &context, const QCommandLineParser &)
{
    CliOutput &output = context.output();
    QString error;
    const std::unique_ptr<LocalStorage> database = context.openDatabase(false, error);
    if (!database)
        return output.fail(error);
    // The local file's devices instead would look like the server's.
    const QString refusal = CliDatabase::refusal(*database);
    if (!refusal.isEmpty())
        return output.fail(refusal);
    QJsonArray devices;
    QString text;
    for (const StoredDevice &device : database->loadDevices()) {
        QStringList names = database->loadMeasurementTypes(device.id).values();
        // Sorting makes the order depend on the names alone, not on how the container arranges its
        // keys.
        names.sort();
        devices.append(QJsonObject { { QStringLiteral("serial"), device.serial },
                                     { QStringLiteral("model"), device.model },
                                     { QStringLiteral("types"), QJsonArray::fromStringList(names) } });
        // Tabs part the three fields and commas the types, so a device without types ends in a tab
        // and an empty field.
        text += device.serial + QLatin1Char('\t') + device.model + QLatin1Char('\t')
            + names.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    if (output.isJson())
        return output.done({ { QStringLiteral("devices"), devices } });
    output.print(text);
    return CliOutput::Done;
}
