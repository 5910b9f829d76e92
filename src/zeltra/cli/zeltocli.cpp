// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/zeltocli.h"

#include "catalogue/configurationloader.h"
#include "cli/progressreporter.h"
#include "common/cataloguelocator.h"
#include "common/eeprombackupfile.h"
#include "common/measurementtypeutils.h"
#include "common/utils.h"
#include "export/measurementexport.h"
#include "preferences/databasechoice.h"
#include "preferences/settings.h"
#include "procedures/applyvaluesprocedure.h"
#include "procedures/commitprocedure.h"
#include "procedures/connectprocedure.h"
#include "procedures/eeprombackupprocedure.h"
#include "procedures/eepromrestoreprocedure.h"
#include "procedures/eraselogprocedure.h"
#include "procedures/firmwareupdateprocedure.h"
#include "procedures/identifyprocedure.h"
#include "procedures/readconfigurationprocedure.h"
#include "procedures/readlogprocedure.h"
#include "procedures/readmeasurementsprocedure.h"
#include "procedures/setclockprocedure.h"
#include "serial/serialport.h"
#include "serial/serialporthandler.h"
#include "serial/serialportqueue.h"
#include "storage/localstoragehandler.h"
#include "storage/localstoragerelay.h"
#include "storage/localstoragesqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace
{

const QString usageText = QStringLiteral(
    "Usage: zelto-cli [--port PATH] [--catalogue FILE] [--database FILE|URL] [--json] [--quiet] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  info                       model, serial, versions, health, measurement state, clock\n"
    "  get [ALIAS...]             configuration values as a profile (all of the model without aliases)\n"
    "  set [--commit] ALIAS=VALUE...\n"
    "  apply [--commit] PROFILE   checked first, then sent; prints what the device took\n"
    "  measure [--count N] [--interval SECONDS] [--store] [--units ppm|ugm3] [--temperature c|f]\n"
    "  log [--output FILE]        the device log as CSV\n"
    "  erase-log --yes\n"
    "  commit                     write the configuration to the device's EEPROM\n"
    "  clock [--set-utc]\n"
    "  backup FILE                the EEPROM image\n"
    "  restore [--verify] FILE    only a complete backup file is sent\n"
    "  firmware FILE\n"
    "  export --from ISO --to ISO [--device SERIAL] [--types A,B] [--output FILE] [--utc] [--unit-titles]\n"
    "         [--units ppm|ugm3] [--temperature c|f]\n"
    "                             stored measurements as CSV (stdout without --output)\n"
    "\n"
    "Without --port, the port the window last connected to. Exit status: 0 done, 1 failed, 2 usage error,\n"
    "3 no answer from the device.\n");

const QStringList stateNames { QStringLiteral("warming up"), QStringLiteral("ready"),
                               QStringLiteral("over temperature"), QStringLiteral("not stabilised"),
                               QStringLiteral("hardware error") };

QString isoUtc(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate);
}

QJsonObject toJson(const QVector<ConfigurationProfile::Value> &values)
{
    QJsonObject object;
    for (const auto &value : values)
        object.insert(value.first, value.second);
    return object;
}

QString profileLines(const QVector<ConfigurationProfile::Value> &values)
{
    QString text;
    for (const auto &value : values)
        text += value.first + QLatin1Char('=') + value.second + QLatin1Char('\n');
    return text;
}

} // namespace

ZeltoCli::ZeltoCli(QObject *parent)
    : QObject(parent)
    , queue(QSharedPointer<SerialPortQueue>::create())
    , handler(new SerialPortHandler(queue, this))
    , out(stdout)
    , err(stderr)
{
    out.setCodec("UTF-8");
    err.setCodec("UTF-8");
}

ZeltoCli::~ZeltoCli() = default;

int ZeltoCli::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption catalogue(QStringLiteral("catalogue"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption database(QStringLiteral("database"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption json(QStringLiteral("json"), QString());
    const QCommandLineOption quiet(QStringLiteral("quiet"), QString());
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") }, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    parser.addOptions({ port, catalogue, database, json, quiet, help, version });
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    if (parser.isSet(help) || parser.isSet(version)) {
        out << (parser.isSet(help)
                    ? usageText
                    : QStringLiteral("zelto-cli %1\n").arg(QCoreApplication::applicationVersion()))
            << Qt::flush;
        return Done;
    }
    global = { parser.value(port), parser.value(catalogue), parser.value(database), parser.isSet(json),
               parser.isSet(quiet) };
    if (global.port.isEmpty())
        global.port = Settings().value(QStringLiteral("serial port")).toString();
    QStringList rest = parser.positionalArguments();
    if (rest.isEmpty())
        return usage(tr("No command given"));
    command = rest.first();
    const int status = runCommand(command, rest);
    if (stopped && status == Failed)
        err << tr("Stopped") << QLatin1Char('\n') << Qt::flush;
    return status;
}

void ZeltoCli::stop()
{
    stopped = true;
    if (current)
        current->cancel();
    if (exporting)
        exporting->cancel();
    if (waiting)
        waiting->quit();
}

int ZeltoCli::runCommand(const QString &name, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption commit(QStringLiteral("commit"), QString());
    const QCommandLineOption count(QStringLiteral("count"), QString(), QStringLiteral("N"));
    const QCommandLineOption interval(QStringLiteral("interval"), QString(), QStringLiteral("SECONDS"),
                                      QStringLiteral("60"));
    const QCommandLineOption store(QStringLiteral("store"), QString());
    const QCommandLineOption units(QStringLiteral("units"), QString(), QStringLiteral("UNIT"),
                                   QStringLiteral("ppm"));
    const QCommandLineOption temperature(QStringLiteral("temperature"), QString(), QStringLiteral("UNIT"),
                                         QStringLiteral("c"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption yes(QStringLiteral("yes"), QString());
    const QCommandLineOption setUtc(QStringLiteral("set-utc"), QString());
    const QCommandLineOption verify(QStringLiteral("verify"), QString());
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("ISO"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("ISO"));
    const QCommandLineOption device(QStringLiteral("device"), QString(), QStringLiteral("SERIAL"));
    const QCommandLineOption types(QStringLiteral("types"), QString(), QStringLiteral("A,B"));
    const QCommandLineOption utc(QStringLiteral("utc"), QString());
    const QCommandLineOption unitTitles(QStringLiteral("unit-titles"), QString());
    const QMap<QString, QList<QCommandLineOption>> options {
        { QStringLiteral("info"), {} },
        { QStringLiteral("get"), {} },
        { QStringLiteral("set"), { commit } },
        { QStringLiteral("apply"), { commit } },
        { QStringLiteral("measure"), { count, interval, store, units, temperature } },
        { QStringLiteral("log"), { output } },
        { QStringLiteral("erase-log"), { yes } },
        { QStringLiteral("commit"), {} },
        { QStringLiteral("clock"), { setUtc } },
        { QStringLiteral("backup"), {} },
        { QStringLiteral("restore"), { verify } },
        { QStringLiteral("firmware"), {} },
        { QStringLiteral("export"),
          { from, to, device, types, output, utc, unitTitles, units, temperature } },
    };
    if (!options.contains(name))
        return usage(tr("Unknown command %1").arg(name));
    parser.addOptions(options.value(name));
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    const QStringList positional = parser.positionalArguments();
    const auto needsFile = [&](const auto &work) {
        return positional.size() == 1 ? work(positional.first()) : usage(tr("%1 takes one FILE").arg(name));
    };
    const auto noArguments = [&](const auto &work) {
        return positional.isEmpty() ? work() : usage(tr("%1 takes no arguments").arg(name));
    };

    if (name == QLatin1String("info"))
        return noArguments([this] { return info(); });
    if (name == QLatin1String("get"))
        return get(positional);
    if (name == QLatin1String("set")) {
        QVector<ConfigurationProfile::Value> values;
        for (const QString &pair : positional) {
            const int separator = pair.indexOf(QLatin1Char('='));
            if (separator <= 0)
                return usage(tr("%1 is no ALIAS=VALUE").arg(pair));
            values.append({ pair.left(separator), pair.mid(separator + 1) });
        }
        return values.isEmpty() ? usage(tr("set takes ALIAS=VALUE..."))
                                : apply(values, QByteArray(), parser.isSet(commit));
    }
    if (name == QLatin1String("apply")) {
        return needsFile([&](const QString &file) {
            QByteArray content;
            if (const int status = readFile(file, content))
                return status;
            return apply({}, content, parser.isSet(commit));
        });
    }
    if (name == QLatin1String("measure"))
        return noArguments([&] { return measure(parser); });
    if (name == QLatin1String("log"))
        return noArguments([&] { return readLog(parser.value(output)); });
    if (name == QLatin1String("erase-log")) {
        if (!parser.isSet(yes))
            return usage(tr("erase-log erases the whole device log: confirm with --yes"));
        return noArguments([this] {
            EraseLogProcedure erase(handler);
            return runSimple(erase);
        });
    }
    if (name == QLatin1String("commit")) {
        return noArguments([this] {
            CommitProcedure commitProcedure(handler);
            return runSimple(commitProcedure);
        });
    }
    if (name == QLatin1String("clock"))
        return noArguments([&] { return clock(parser.isSet(setUtc)); });
    if (name == QLatin1String("backup"))
        return needsFile([this](const QString &file) { return backup(file); });
    if (name == QLatin1String("restore"))
        return needsFile([&](const QString &file) { return restore(file, parser.isSet(verify)); });
    if (name == QLatin1String("export"))
        return noArguments([&] { return exportMeasurements(parser); });
    return needsFile([this](const QString &file) { return firmware(file); });
}

int ZeltoCli::info()
{
    DeviceIdentity identity;
    if (const int status = identify(identity))
        return status;
    const int state = identity.measurementState.toInt();
    const QString stateName = stateNames.value(state);
    if (global.json) {
        printJson({ { QStringLiteral("model"), identity.unitModel },
                    { QStringLiteral("serial"), identity.serial },
                    { QStringLiteral("software"), identity.swVersion },
                    { QStringLiteral("hardware"), identity.hwVersion },
                    { QStringLiteral("health"), identity.health },
                    { QStringLiteral("measurementState"), state },
                    { QStringLiteral("measurementStateName"), stateName },
                    { QStringLiteral("clock"), isoUtc(identity.clock) } });
        return Done;
    }
    print(tr("model: %1\nserial: %2\nsoftware: %3\nhardware: %4\nhealth: %5\nmeasurement state: %6 "
             "(%7)\nclock: %8\n")
              .arg(identity.unitModel, identity.serial, identity.swVersion, identity.hwVersion,
                   identity.health, identity.measurementState, stateName, isoUtc(identity.clock)));
    return Done;
}

int ZeltoCli::get(const QStringList &aliases)
{
    DeviceIdentity identity;
    DeviceDefinition definition;
    if (const int status = identifyModel(identity, definition))
        return status;
    QStringList names = aliases;
    for (const QString &alias : aliases) {
        if (!ConfigurationProfile::findItem(definition, alias))
            return fail(tr("%1 is not a parameter of model %2").arg(alias, identity.unitModel));
    }
    if (names.isEmpty()) {
        for (const ConfigurationItem &item : qAsConst(definition.configurationItems))
            names.append(item.alias);
    }
    ReadConfigurationProcedure read(handler, names);
    if (const int status = runProcedure(read))
        return status;
    if (global.json)
        printJson({ { QStringLiteral("model"), identity.unitModel },
                    { QStringLiteral("values"), toJson(read.values()) } });
    else
        print(QString::fromUtf8(ConfigurationProfile::write(identity.unitModel, read.values())));
    return Done;
}

// The values of set, or else those of the profile; nothing is sent unless all of them pass.
int ZeltoCli::apply(const QVector<ConfigurationProfile::Value> &values, const QByteArray &profile,
                    bool commit)
{
    QMap<QString, DeviceDefinition> catalogue;
    if (const int status = loadCatalogue(catalogue))
        return status;
    // What can be judged without the device is judged first, so a wrong value sends nothing at all.
    for (const auto &value : values) {
        if (ConfigurationProfile::holdsControlCharacter(value.second))
            return fail(tr("Nothing was sent: %1: the value holds a control character").arg(value.first));
    }
    const auto profileErrors = [this](const ConfigurationProfile &read) {
        return fail(
            tr("Nothing was sent, the profile has errors:\n%1").arg(read.errors.join(QLatin1Char('\n'))));
    };
    const ConfigurationProfile named = ConfigurationProfile::read(profile, catalogue, QString());
    if (values.isEmpty() && !named.model.isEmpty() && !named.errors.isEmpty())
        return profileErrors(named);
    DeviceIdentity identity;
    DeviceDefinition definition;
    if (const int status = identify(identity))
        return status;
    if (const int status = findDefinition(catalogue, identity.unitModel, definition))
        return status;
    QVector<ConfigurationProfile::Value> checked = values;
    if (values.isEmpty()) {
        const ConfigurationProfile read = ConfigurationProfile::read(profile, catalogue, identity.unitModel);
        if (!read.errors.isEmpty())
            return profileErrors(read);
        checked = read.values;
    }
    ApplyValuesProcedure applyValues(handler, definition, checked);
    if (const int status = runProcedure(applyValues))
        return status;
    if (commit) {
        CommitProcedure commitProcedure(handler);
        if (const int status = runProcedure(commitProcedure))
            return status;
    }
    if (global.json) {
        printJson({ { QStringLiteral("command"), command },
                    { QStringLiteral("result"), QStringLiteral("done") },
                    { QStringLiteral("taken"), toJson(applyValues.taken()) },
                    { QStringLiteral("committed"), commit } });
        return Done;
    }
    print(profileLines(applyValues.taken()));
    return Done;
}

int ZeltoCli::measure(const QCommandLineParser &parser)
{
    bool ok = true;
    // No count: until stopped.
    const bool counted = parser.isSet(QStringLiteral("count"));
    const int count = counted ? parser.value(QStringLiteral("count")).toInt(&ok) : 0;
    if (!ok || (counted && count < 1))
        return usage(tr("--count takes a whole number of polls"));
    const double interval = parser.value(QStringLiteral("interval")).toDouble(&ok);
    if (!ok || !std::isfinite(interval) || interval < 0 || interval > 86400)
        return usage(tr("--interval takes seconds, up to a day"));
    DisplayUnits displayUnits;
    if (const int status = parseDisplayUnits(parser, displayUnits))
        return status;

    DeviceIdentity identity;
    DeviceDefinition definition;
    if (const int status = identifyModel(identity, definition))
        return status;
    std::unique_ptr<LocalStorage> database;
    LocalStorageHandler storage(nullptr);
    if (parser.isSet(QStringLiteral("store"))) {
        QString error;
        database = openDatabase(true, error);
        if (!database)
            return fail(error);
        storage = LocalStorageHandler(database.get());
        storage.setDevice({ identity.swVersion, identity.hwVersion, identity.serial, identity.model });
    }
    MeasurementState state = MeasurementState::fromInt(identity.measurementState.toUInt());
    for (int poll = 0; !stopped && (count == 0 || poll < count); ++poll) {
        if (poll > 0) {
            QEventLoop wait;
            QTimer::singleShot(int(interval * 1000), &wait, &QEventLoop::quit);
            waiting = &wait;
            wait.exec();
            waiting = nullptr;
            if (stopped)
                break;
        }
        // Until the device is ready its state is asked for again, so a long run stores it as it is.
        if (poll > 0 && state != MeasurementState::Ready) {
            ReadConfigurationProcedure readState(handler, { QStringLiteral("meas_state") });
            const int status = runProcedure(readState);
            if (stopped)
                break;
            if (status)
                return status;
            state = MeasurementState::fromInt(readState.values().first().second.toUInt());
        }
        ReadMeasurementsProcedure read(handler);
        const int status = runProcedure(read);
        if (stopped)
            break;
        if (status)
            return status;
        if (parser.isSet(QStringLiteral("store")))
            storage.addMeasurements({ state, read.timestamp() }, read.readings());
        QJsonObject values;
        QJsonObject unitTexts;
        QStringList fields { isoUtc(read.timestamp()) };
        for (const MeasurementReading &reading : read.readings()) {
            const double value = MeasurementTypeUtils::convertValue(reading.value, reading.name, displayUnits,
                                                                    definition.measurements);
            values.insert(reading.name, reading.valid ? QJsonValue(value) : QJsonValue());
            unitTexts.insert(
                reading.name,
                MeasurementTypeUtils::unitText(reading.name, definition.measurements, displayUnits));
            fields.append(reading.name + QLatin1Char('=')
                          + (reading.valid ? QString::number(value) : QString()));
        }
        if (global.json)
            printJson({ { QStringLiteral("time"), fields.first() },
                        { QStringLiteral("state"), int(state) },
                        { QStringLiteral("values"), values },
                        { QStringLiteral("units"), unitTexts } });
        else
            print(fields.join(QLatin1Char(' ')) + QLatin1Char('\n'));
        out.flush();
    }
    return Done;
}

int ZeltoCli::readLog(const QString &output)
{
    ReadLogProcedure read(handler);
    if (const int status = connectAndRun(read, true))
        return status;
    if (global.json && output.isEmpty()) {
        QJsonArray entries;
        for (const LogValue &entry : read.entries()) {
            QJsonArray values;
            for (double value : entry.values)
                values.append(value);
            entries.append(QJsonObject { { QStringLiteral("time"), isoUtc(entry.time) },
                                         { QStringLiteral("values"), values } });
        }
        printJson({ { QStringLiteral("titles"), QJsonArray::fromStringList(read.titles()) },
                    { QStringLiteral("entries"), entries } });
        return Done;
    }
    QTemporaryDir folder;
    const QString file = output.isEmpty() ? folder.filePath(QStringLiteral("log.csv")) : output;
    QString errorText;
    if (!Utils::writeLogCsv(file, read.titles(), read.entries(), errorText))
        return fail(tr("Unable to write the log to %1: %2").arg(file, errorText));
    if (output.isEmpty())
        return printFile(file);
    return done(
        { { QStringLiteral("output"), output }, { QStringLiteral("entries"), read.entries().size() } });
}

int ZeltoCli::clock(bool set)
{
    QDateTime time;
    if (set) {
        SetClockProcedure setClock(handler, QDateTime::currentDateTimeUtc());
        if (const int status = connectAndRun(setClock))
            return status;
        time = setClock.deviceClock();
    } else {
        DeviceIdentity identity;
        if (const int status = identify(identity))
            return status;
        time = identity.clock;
    }
    if (global.json)
        printJson({ { QStringLiteral("clock"), isoUtc(time) } });
    else
        print(isoUtc(time) + QLatin1Char('\n'));
    return Done;
}

int ZeltoCli::backup(const QString &file)
{
    EepromBackupProcedure read(handler);
    if (const int status = connectAndRun(read, true))
        return status;
    QString errorText;
    if (!EepromBackupFile::write(file, read.image(), &errorText))
        return fail(errorText);
    return done({ { QStringLiteral("output"), file } });
}

int ZeltoCli::restore(const QString &file, bool verify)
{
    QByteArray content;
    if (const int status = readFile(file, content))
        return status;
    const QByteArray image = EepromBackupFile::image(content);
    if (image.isEmpty())
        return fail(tr("%1 is not a complete EEPROM backup; nothing was sent").arg(file));
    EepromRestoreProcedure write(handler, image, verify);
    if (const int status = connectAndRun(write, true))
        return status;
    return done({ { QStringLiteral("verified"), verify } });
}

int ZeltoCli::firmware(const QString &file)
{
    QByteArray image;
    if (const int status = readFile(file, image))
        return status;
    if (image.isEmpty())
        return fail(tr("%1 is empty; nothing was sent").arg(file));
    const int status = connectDevice();
    if (status == NoAnswer && !global.quiet)
        err << tr("Waiting for the boot loader: restart the device on %1 by hand\n").arg(global.port)
            << Qt::flush;
    else if (status)
        return status;
    FirmwareUpdateProcedure update(handler, image);
    if (const int updated = runProcedure(update, true))
        return updated;
    return done();
}

int ZeltoCli::exportMeasurements(const QCommandLineParser &parser)
{
    if (!parser.isSet(QStringLiteral("from")) || !parser.isSet(QStringLiteral("to")))
        return usage(tr("export takes --from ISO and --to ISO"));
    // Without an offset a time is local, as the window's export dialog takes it.
    const QDateTime from = QDateTime::fromString(parser.value(QStringLiteral("from")), Qt::ISODate).toUTC();
    const QDateTime to = QDateTime::fromString(parser.value(QStringLiteral("to")), Qt::ISODate).toUTC();
    if (!from.isValid() || !to.isValid())
        return usage(tr("--from and --to take ISO 8601 times, such as 2024-03-31T02:00:00Z"));
    if (to < from)
        return usage(tr("--from %1 is after --to %2").arg(isoUtc(from), isoUtc(to)));
    DisplayUnits units;
    if (const int status = parseDisplayUnits(parser, units))
        return status;
    const QString output = parser.value(QStringLiteral("output"));
    if (global.json && output.isEmpty())
        return usage(tr("With --json the result goes to stdout: give --output FILE for the CSV"));

    QString error;
    const std::unique_ptr<LocalStorage> database = openDatabase(false, error);
    if (!database)
        return fail(error);
    StoredDevice device;
    if (const int status = findStoredDevice(*database, parser.value(QStringLiteral("device")), device))
        return status;
    const QStringList stored = database->loadMeasurementTypes(device.id).values();
    QStringList names = stored;
    if (parser.isSet(QStringLiteral("types"))) {
        names.clear();
        for (const QString &listed : parser.value(QStringLiteral("types")).split(QLatin1Char(','))) {
            const QString name = listed.trimmed();
            if (!stored.contains(name))
                return fail(tr("Device %1 has no stored %2; it has %3")
                                .arg(device.serial, name, stored.join(QLatin1Char(','))));
            names.append(name);
        }
    }
    QMap<QString, DeviceDefinition> catalogue;
    if (const int status = loadCatalogue(catalogue))
        return status;
    if (!catalogue.contains(device.model) && !global.quiet)
        err << tr("Model %1 is not in the device catalogue %2: names and values as stored\n")
                   .arg(device.model, cataloguePath)
            << Qt::flush;

    QTemporaryDir folder;
    const QString file = output.isEmpty() ? folder.filePath(QStringLiteral("measurements.csv")) : output;
    const MeasurementExportRequest request { device.id,
                                             from,
                                             to,
                                             names,
                                             catalogue.value(device.model).measurements,
                                             units,
                                             file,
                                             parser.isSet(QStringLiteral("utc")),
                                             parser.isSet(QStringLiteral("unit-titles")) };
    MeasurementExport exporter(database.get());
    ProgressReporter progress(ProgressReporter::modeForStandardError(global.quiet));
    connect(&exporter, &MeasurementExport::progressChanged, &progress, &ProgressReporter::onProgress);
    MeasurementExport::Result result = MeasurementExport::Result::Cancelled;
    QString errorText;
    QEventLoop loop;
    connect(&exporter, &MeasurementExport::finished, &loop,
            [&](MeasurementExport::Result finished, const QString &error) {
                result = finished;
                errorText = error;
                loop.quit();
            });
    if (stopped)
        return Failed;
    exporting = &exporter;
    exporter.start(request);
    loop.exec();
    exporting = nullptr;
    progress.finish();
    switch (result) {
    case MeasurementExport::Result::Written:
        break;
    case MeasurementExport::Result::NothingFound:
        return fail(
            tr("No measurements of device %1 from %2 to %3").arg(device.serial, isoUtc(from), isoUtc(to)));
    case MeasurementExport::Result::Cancelled:
        return Failed;
    case MeasurementExport::Result::Failed:
        return fail(tr("Unable to save measurements to file %1: %2").arg(file, errorText));
    }
    if (output.isEmpty())
        return printFile(file);
    return done({ { QStringLiteral("output"), output },
                  { QStringLiteral("device"), device.serial },
                  { QStringLiteral("rows"), exporter.rowsWritten() } });
}

int ZeltoCli::runSimple(DeviceProcedure &procedure)
{
    if (const int status = connectAndRun(procedure))
        return status;
    return done();
}

int ZeltoCli::connectAndRun(DeviceProcedure &procedure, bool longWork)
{
    if (const int status = connectDevice())
        return status;
    return runProcedure(procedure, longWork);
}

int ZeltoCli::connectDevice()
{
    if (global.port.isEmpty())
        return usage(tr("No port: give --port PATH"));
    handler->setSerialPort(QSharedPointer<SerialPortInterface>(new SerialPort(global.port)));
    ConnectProcedure connectProcedure(handler);
    return runProcedure(connectProcedure);
}

int ZeltoCli::identify(DeviceIdentity &identity)
{
    if (const int status = connectDevice())
        return status;
    IdentifyProcedure identifyProcedure(handler);
    if (const int status = runProcedure(identifyProcedure))
        return status;
    identity = identifyProcedure.identity();
    return Done;
}

int ZeltoCli::identifyModel(DeviceIdentity &identity, DeviceDefinition &definition)
{
    QMap<QString, DeviceDefinition> catalogue;
    if (const int status = identify(identity))
        return status;
    if (const int status = loadCatalogue(catalogue))
        return status;
    return findDefinition(catalogue, identity.unitModel, definition);
}

int ZeltoCli::loadCatalogue(QMap<QString, DeviceDefinition> &catalogue)
{
    cataloguePath = CatalogueLocator::locate(global.catalogue);
    if (cataloguePath.isEmpty())
        return fail(tr("No device catalogue found; give --catalogue FILE or install one at one of:\n%1")
                        .arg(CatalogueLocator::searchedPlaces().join(QLatin1Char('\n'))));
    if (!ConfigurationLoader().load(catalogue, cataloguePath))
        return fail(tr("Unable to read the device catalogue %1").arg(cataloguePath));
    return Done;
}

int ZeltoCli::findDefinition(const QMap<QString, DeviceDefinition> &catalogue, const QString &model,
                             DeviceDefinition &definition)
{
    if (!catalogue.contains(model))
        return fail(tr("Model %1 is not in the device catalogue %2").arg(model, cataloguePath));
    definition = catalogue.value(model);
    return Done;
}

int ZeltoCli::runProcedure(DeviceProcedure &procedure, bool longWork)
{
    ProgressReporter progress(longWork ? ProgressReporter::modeForStandardError(global.quiet)
                                       : ProgressReporter::Quiet);
    connect(&procedure, &DeviceProcedure::progress, &progress, &ProgressReporter::onProgress);
    ProcedureResult result;
    QEventLoop loop;
    connect(&procedure, &DeviceProcedure::finished, &loop, [&](const ProcedureResult &finished) {
        result = finished;
        loop.quit();
    });
    if (stopped)
        return Failed;
    current = &procedure;
    procedure.start();
    if (procedure.isRunning())
        loop.exec();
    current = nullptr;
    progress.finish();
    if (result.succeeded())
        return Done;
    // Only a stop cancels; run() says so once.
    if (result.status == ProcedureResult::Cancelled)
        return Failed;
    return fail(result.errorText, result.status == ProcedureResult::NoAnswer ? NoAnswer : Failed);
}

int ZeltoCli::readFile(const QString &path, QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("Unable to read %1: %2").arg(path, file.errorString()));
    content = file.readAll();
    return Done;
}

int ZeltoCli::printFile(const QString &path)
{
    QByteArray content;
    if (const int status = readFile(path, content))
        return status;
    out.flush();
    std::fwrite(content.constData(), 1, size_t(content.size()), stdout);
    std::fflush(stdout);
    return Done;
}

int ZeltoCli::parseDisplayUnits(const QCommandLineParser &parser, DisplayUnits &units)
{
    const QString pollutant = parser.value(QStringLiteral("units"));
    const QString temperature = parser.value(QStringLiteral("temperature"));
    if (pollutant != QLatin1String("ppm") && pollutant != QLatin1String("ugm3"))
        return usage(tr("--units takes ppm or ugm3"));
    if (temperature != QLatin1String("c") && temperature != QLatin1String("f"))
        return usage(tr("--temperature takes c or f"));
    units.ppm = pollutant == QLatin1String("ppm");
    units.celsius = temperature == QLatin1String("c");
    return Done;
}

int ZeltoCli::findStoredDevice(LocalStorage &storage, const QString &serial, StoredDevice &device)
{
    const QVector<StoredDevice> devices = storage.loadDevices();
    QStringList serials;
    for (const StoredDevice &stored : devices) {
        if (stored.serial == serial || (serial.isEmpty() && devices.size() == 1)) {
            device = stored;
            return Done;
        }
        serials.append(stored.serial);
    }
    if (devices.isEmpty())
        return fail(tr("The database %1 holds no devices").arg(databasePath()));
    if (serial.isEmpty())
        return usage(tr("The database holds several devices: give --device, one of %1")
                         .arg(serials.join(QLatin1String(", "))));
    return fail(tr("No device %1 in the database %2; it holds %3")
                    .arg(serial, databasePath(), serials.join(QLatin1String(", "))));
}

int ZeltoCli::fail(const QString &text, int status)
{
    err << text << QLatin1Char('\n') << Qt::flush;
    if (global.json) {
        printJson({ { QStringLiteral("command"), command },
                    { QStringLiteral("result"), QStringLiteral("failed") },
                    { QStringLiteral("error"), text },
                    { QStringLiteral("status"), status } });
    }
    return status;
}

int ZeltoCli::usage(const QString &text)
{
    err << text << QLatin1String("\n\n") << usageText << Qt::flush;
    return UsageError;
}

int ZeltoCli::done(const QJsonObject &result)
{
    if (!global.json)
        return Done;
    QJsonObject object = result;
    object.insert(QStringLiteral("command"), command);
    object.insert(QStringLiteral("result"), QStringLiteral("done"));
    printJson(object);
    return Done;
}

void ZeltoCli::print(const QString &text)
{
    out << text << Qt::flush;
}

void ZeltoCli::printJson(const QJsonObject &object)
{
    out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << QLatin1Char('\n')
        << Qt::flush;
}

// The database the window uses: the one in the folder its preferences name.
QString ZeltoCli::databasePath() const
{
    return global.database.isEmpty() ? windowFile() : global.database;
}

QString ZeltoCli::windowFile()
{
    const QString folder = Settings().value(QStringLiteral("local storage path")).toString();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("measurements.db"));
}

// A server is reached through a local file, which keeps the polls while the server is out of reach: the
// window's, else one in the window's default folder.
std::unique_ptr<LocalStorage> ZeltoCli::openDatabase(bool create, QString &error) const
{
    const Settings settings;
    const bool urlGiven = LocalStoragePostgres::isServerUrl(global.database);
    const QString server = urlGiven ? global.database
        : global.database.isEmpty() ? DatabaseChoice::serverUrl(settings)
                                    : QString();
    QString path = urlGiven ? windowFile() : databasePath();
    if (path.isEmpty() && !server.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/zelto-tool");
        QDir().mkpath(folder);
        path = QDir(folder).filePath(QStringLiteral("measurements.db"));
    }
    if (path.isEmpty()) {
        error = tr("No database: give --database FILE or URL, or choose its folder in the window once");
        return nullptr;
    }
    if (!create && server.isEmpty() && !QFile::exists(path)) {
        error = tr("No measurement database at %1").arg(path);
        return nullptr;
    }
    std::unique_ptr<LocalStorage> store;
    if (server.isEmpty())
        store = std::make_unique<LocalStorageSqlite>();
    else
        store = std::make_unique<LocalStorageRelay>(server);
    if (!store->open(path)) {
        error = tr("Unable to open the measurement database %1").arg(path);
        return nullptr;
    }
    return store;
}
