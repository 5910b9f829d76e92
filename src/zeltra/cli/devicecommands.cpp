// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/devicecommands.h"

#include "cli/clicontext.h"
#include "common/csvwriter.h"
#include "common/eeprombackupfile.h"
#include "common/utils.h"
#include "procedures/commitprocedure.h"
#include "procedures/eeprombackupprocedure.h"
#include "procedures/eepromrestoreprocedure.h"
#include "procedures/eraselogprocedure.h"
#include "procedures/firmwareupdateprocedure.h"
#include "procedures/readlogprocedure.h"
#include "procedures/setclockprocedure.h"

#include <QCommandLineParser>
#include <QJsonArray>

namespace
{

// Carries out the commands that run one operation on the device and turns the outcome into an exit
// status. A command typically builds a procedure on the session's port handler and lets the
// session connect and run it, or asks the session for the identity alone. A nonzero status is
// returned at once, so printing and writing files happen only after the device's part has
// succeeded. Files meant for the device are read and checked before the port is opened, so a bad
// one sends nothing.
int printLog(CliContext &context, const QStringList &titles, const QVector<LogValue> &entries)
{
    // Each entry carries its values as a bare array in their stored order; the titles are given
    // once, beside the entries.
    QJsonArray rows;
    for (const LogValue &entry : entries) {
        QJsonArray values;
        for (double value : entry.values)
            values.append(value);
        rows.append(QJsonObject { { QStringLiteral("time"), CliOutput::time(entry.time) },
                                  { QStringLiteral("values"), values } });
    }
    context.output().printJson({ { QStringLiteral("titles"), QJsonArray::fromStringList(titles) },
                                 { QStringLiteral("entries"), rows } });
    return CliOutput::Done;
}

// For procedures whose success leaves no data to show: connects, runs, and reports done without
// fields. The procedure may live on the caller's stack, because the run has ended when this
// returns.
int runSimple(CliContext &context, DeviceProcedure &procedure)
{
    if (const int status = context.device().connectAndRun(procedure))
        return status;
    return context.output().done();
}

} // namespace

int DeviceCommands::info(CliContext &context, const QCommandLineParser &)
{
    DeviceIdentity identity;
    if (const int status = context.device().identify(identity))
        return status;
    // toInt gives 0 for text that is no number. The JSON form shows this converted number, the
    // text form the string as the device sent it.
    const int state = identity.measurementState.toInt();
    const QString stateName = CliOutput::stateName(state);
    if (context.output().isJson()) {
        context.output().printJson({ { QStringLiteral("model"), identity.unitModel },
                                     { QStringLiteral("serial"), identity.serial },
                                     { QStringLiteral("software"), identity.swVersion },
                                     { QStringLiteral("hardware"), identity.hwVersion },
                                     { QStringLiteral("health"), identity.health },
                                     { QStringLiteral("state"), state },
                                     { QStringLiteral("stateName"), stateName },
                                     { QStringLiteral("clock"), CliOutput::time(identity.clock) } });
        return CliOutput::Done;
    }
    // The arg overload with several strings replaces all markers in one pass, so a "%2" inside a
    // serial or version is printed as it is and not taken for a marker.
    context.output().print(tr("model: %1\nserial: %2\nsoftware: %3\nhardware: %4\nhealth: %5\nmeasurement "
                              "state: %6 (%7)\nclock: %8\n")
                               .arg(identity.unitModel, identity.serial, identity.swVersion,
                                    identity.hwVersion, identity.health, identity.measurementState, stateName,
                                    CliOutput::time(identity.clock)));
    return CliOutput::Done;
}

// The log ends up in one of three places: as JSON on stdout with --json and no file, as CSV on
// stdout without a file, or as CSV in the file named by --output, with or without --json.
int DeviceCommands::readLog(CliContext &context, const QCommandLineParser &parser)
{
    const QString output = parser.value(QStringLiteral("output"));
    ReadLogProcedure read(context.device().handler());
    // The whole log is read before any writer exists, so a failed read produces no CSV at all.
    if (const int status = context.device().connectAndRun(read, true))
        return status;
    if (context.output().isJson() && output.isEmpty())
        return printLog(context, read.titles(), read.entries());
    QStringList titles = read.titles();
    std::unique_ptr<CsvWriter> writer;
    if (output.isEmpty()) {
        writer = std::make_unique<CsvWriter>(context.output().rawOutput());
        // Only titles bound for stdout pass through printable; a file gets them as they were read.
        for (QString &title : titles)
            title = CliOutput::printable(title);
    } else {
        writer = std::make_unique<CsvWriter>(output);
    }
    writer->setUtcTimes(parser.isSet(QStringLiteral("utc")));
    QString errorText;
    if (!Utils::writeLogCsv(*writer, titles, read.entries(), errorText))
        return context.output().fail(
            tr("Unable to write the log to %1: %2").arg(output.isEmpty() ? tr("stdout") : output, errorText));
    // The CSV is itself the output on stdout, so no closing result may follow it there.
    if (output.isEmpty())
        return CliOutput::Done;
    return context.output().done(
        { { QStringLiteral("output"), output }, { QStringLiteral("entries"), read.entries().size() } });
}

int DeviceCommands::eraseLog(CliContext &context, const QCommandLineParser &)
{
    EraseLogProcedure erase(context.device().handler());
    return runSimple(context, erase);
}

int DeviceCommands::commit(CliContext &context, const QCommandLineParser &)
{
    CommitProcedure commitProcedure(context.device().handler());
    return runSimple(context, commitProcedure);
}

// With --set-utc the time shown is the one the procedure holds after setting the clock; otherwise
// it is the one read during identification, and nothing is changed.
int DeviceCommands::clock(CliContext &context, const QCommandLineParser &parser)
{
    QDateTime time;
    if (parser.isSet(QStringLiteral("set-utc"))) {
        SetClockProcedure setClock(context.device().handler(), QDateTime::currentDateTimeUtc());
        if (const int status = context.device().connectAndRun(setClock))
            return status;
        time = setClock.deviceClock();
    } else {
        DeviceIdentity identity;
        if (const int status = context.device().identify(identity))
            return status;
        time = identity.clock;
    }
    if (context.output().isJson())
        context.output().printJson({ { QStringLiteral("clock"), CliOutput::time(time) } });
    else
        context.output().print(CliOutput::time(time) + QLatin1Char('\n'));
    return CliOutput::Done;
}

int DeviceCommands::backup(CliContext &context, const QCommandLineParser &)
{
    const QString file = context.arguments().first();
    EepromBackupProcedure read(context.device().handler());
    if (const int status = context.device().connectAndRun(read, true))
        return status;
    QString errorText;
    // Reached only with an image from a successful read, so a broken transfer does not touch the
    // file.
    if (!EepromBackupFile::write(file, read.image(), &errorText))
        return context.output().fail(errorText);
    return context.output().done({ { QStringLiteral("output"), file } });
}

int DeviceCommands::restore(CliContext &context, const QCommandLineParser &parser)
{
    const QString file = context.arguments().first();
    const bool verify = parser.isSet(QStringLiteral("verify"));
    QByteArray content;
    if (const int status = context.readFile(file, content))
        return status;
    const QByteArray image = EepromBackupFile::image(content);
    // An empty image stands for content that was not accepted as a backup. The check comes before
    // connecting, which is what makes "nothing was sent" true.
    if (image.isEmpty())
        return context.output().fail(tr("%1 is not a complete EEPROM backup; nothing was sent").arg(file));
    EepromRestoreProcedure write(context.device().handler(), image, verify);
    if (const int status = context.device().connectAndRun(write, true))
        return status;
    return context.output().done({ { QStringLiteral("verified"), verify } });
}

int DeviceCommands::firmware(CliContext &context, const QCommandLineParser &)
{
    const QString file = context.arguments().first();
    QByteArray image;
    if (const int status = context.readFile(file, image))
        return status;
    if (image.isEmpty())
        return context.output().fail(tr("%1 is empty; nothing was sent").arg(file));
    // Without an answer the update waits for a restart by hand, and says so.
    const int status = context.device().connectDevice();
    if (status && status != CliOutput::NoAnswer)
        return status;
    FirmwareUpdateProcedure update(context.device().handler(), image);
    if (const int updated = context.device().run(update, true))
        return updated;
    return context.output().done();
}
