// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/exportcommand.h"

#include "cli/clicontext.h"
#include "common/measurementtypeutils.h"
#include "common/timeinput.h"
#include "export/measurementexport.h"
#include "storage/localstorage.h"

#include <QCommandLineParser>
#include <QJsonObject>

// Writes one device's stored measurements for a span of time as CSV, by filling a single export
// request step by step and then running it. The order of the steps matters: the device found in
// the database gives the model, the model gives the definitions from the catalogue, and the
// definitions give the order of the names. Each step returns an exit status, and the first nonzero
// one ends the command.
int ExportCommand::run(CliContext &context, const QCommandLineParser &parser)
{
    ExportCommand command(context);
    if (const int status = command.parse(parser))
        return status;
    if (const int status = command.open(parser.value(QStringLiteral("device"))))
        return status;
    if (const int status = command.loadDefinitions())
        return status;
    if (const int status = command.chooseNames(parser))
        return status;
    return command.write();
}

int ExportCommand::check(CliContext &context, const QCommandLineParser &parser)
{
    return ExportCommand(context).parse(parser);
}

ExportCommand::ExportCommand(CliContext &context)
    : context(context)
{
}

ExportCommand::~ExportCommand() = default;

int ExportCommand::parse(const QCommandLineParser &parser)
{
    CliOutput &out = context.output();
    // Without an offset a time is local, as the window's export dialog takes it.
    QString problem;
    request.from = TimeInput::fromText(parser.value(QStringLiteral("from")), TimeInput::End::First, &problem);
    request.to = TimeInput::fromText(parser.value(QStringLiteral("to")), TimeInput::End::Last, &problem);
    if (!problem.isEmpty())
        return out.usage(problem);
    if (!request.from.isValid() || !request.to.isValid())
        return out.usage(tr("--from and --to take ISO 8601 times, such as 2024-03-31T02:00:00Z"));
    if (request.to < request.from)
        return out.usage(
            tr("--from %1 is after --to %2").arg(CliOutput::time(request.from), CliOutput::time(request.to)));
    if (const int status = context.parseDisplayUnits(parser, request.units))
        return status;
    output = parser.value(QStringLiteral("output"));
    if (out.isJson() && output.isEmpty())
        return out.usage(tr("With --json the result goes to stdout: give --output FILE for the CSV"));
    request.utcTimes = parser.isSet(QStringLiteral("utc"));
    request.localOffsets = parser.isSet(QStringLiteral("local-offset"));
    if (request.utcTimes && request.localOffsets)
        return out.usage(tr("--utc and --local-offset exclude each other"));
    request.unitTitles = parser.isSet(QStringLiteral("unit-titles"));
    const QString precision = parser.value(QStringLiteral("precision"));
    if (precision != QLatin1String("6") && precision != QLatin1String("full"))
        return out.usage(tr("--precision takes 6 (significant digits) or full"));
    request.fullPrecision = precision == QLatin1String("full");
    return CliOutput::Done;
}

int ExportCommand::open(const QString &serial)
{
    QString error;
    database = context.openDatabase(false, error);
    if (!database)
        return context.output().fail(error);
    // Exporting the local file's polls instead would look like the server's. A server that only
    // refuses the polls (a reader's role) still answers the reads.
    const ServerStatus status = database->serverStatus();
    const QString refusal = CliDatabase::refusal(*database);
    if (!refusal.isEmpty() && status.connection.isEmpty())
        return context.output().fail(refusal);
    if (!refusal.isEmpty())
        context.output().note(tr("%1: the export is the server's, without the %2 polls only the local file "
                                 "holds (export them with --database %3)")
                                  .arg(refusal)
                                  .arg(status.keptLocally)
                                  .arg(context.database().localFile()));
    return findDevice(serial);
}

// A given serial has to match exactly. Without one, a device is taken only if it is the single one
// stored, so the choice is never made silently among several.
int ExportCommand::findDevice(const QString &serial)
{
    const QVector<StoredDevice> devices = database->loadDevices();
    QStringList serials;
    for (const StoredDevice &stored : devices) {
        if (stored.serial == serial || (serial.isEmpty() && devices.size() == 1)) {
            device = stored;
            request.deviceId = device.id;
            return CliOutput::Done;
        }
        // The list is complete only if the loop ends without a match, which is also the only case
        // that uses it.
        serials.append(stored.serial);
    }
    const QString path = context.database().path();
    if (devices.isEmpty())
        return context.output().fail(tr("The database %1 holds no devices").arg(path));
    if (serial.isEmpty())
        return context.output().usage(tr("The database holds several devices: give --device, one of %1")
                                          .arg(serials.join(QLatin1String(", "))));
    return context.output().fail(tr("No device %1 in the database %2; it holds %3")
                                     .arg(serial, path, serials.join(QLatin1String(", "))));
}

int ExportCommand::chooseNames(const QCommandLineParser &parser)
{
    // The names stored for this device serve twice: as the default selection and as the list that
    // --types is checked against.
    const QStringList stored = MeasurementTypeUtils::inCatalogueOrder(
        database->loadMeasurementTypes(device.id).values(), request.definitions);
    request.names = stored;
    if (!parser.isSet(QStringLiteral("types")))
        return CliOutput::Done;
    request.names.clear();
    for (const QString &listed : parser.value(QStringLiteral("types")).split(QLatin1Char(','))) {
        // Spaces around the commas do not matter: "a, b" gives a and b. The names keep the order
        // in which they were listed, not the catalogue's.
        const QString name = listed.trimmed();
        if (!stored.contains(name))
            return context.output().fail(tr("Device %1 has no stored %2; it has %3")
                                             .arg(device.serial, name, stored.join(QLatin1Char(','))));
        request.names.append(name);
    }
    return CliOutput::Done;
}

int ExportCommand::loadDefinitions()
{
    QMap<QString, DeviceDefinition> catalogue;
    if (const int status = context.loadCatalogue(catalogue))
        return status;
    // An unknown model is only noted. The lookup below then returns a default-constructed
    // definition, and the export goes on with it.
    if (!catalogue.contains(device.model))
        context.output().note(tr("Model %1 is not in the device catalogue %2: names and values as stored")
                                  .arg(device.model, context.cataloguePath()));
    request.definitions = catalogue.value(device.model).measurements;
    return CliOutput::Done;
}

int ExportCommand::write()
{
    // Standard output takes the rows as they are read; a file is replaced once all are written.
    request.fileName = output;
    // Exactly one target is set: a file name with a null device, or an empty name with the raw
    // standard output.
    request.device = output.isEmpty() ? context.output().rawOutput() : nullptr;
    MeasurementExport exporter(database.get(), request);
    const JobResult result = context.runJob(exporter);
    // A cancelled export ends with a failing status but prints no message here.
    if (result.status == JobResult::Cancelled)
        return CliOutput::Failed;
    if (!result.succeeded())
        return context.output().fail(tr("Unable to save measurements to file %1: %2")
                                         .arg(output.isEmpty() ? tr("stdout") : output, result.errorText));
    // A span without any rows counts as a failure, so a script can tell it from a real export by
    // the exit status.
    if (exporter.rowsWritten() == 0)
        return context.output().fail(
            tr("No measurements of device %1 from %2 to %3")
                .arg(device.serial, CliOutput::time(request.from), CliOutput::time(request.to)));
    // Standard output already holds the CSV, and a result after it would end up among the rows.
    if (output.isEmpty())
        return CliOutput::Done;
    return context.output().done({ { QStringLiteral("output"), output },
                                   { QStringLiteral("serial"), device.serial },
                                   { QStringLiteral("rows"), exporter.rowsWritten() } });
}
