// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/measurecommand.h"

#include "cli/clicontext.h"
#include "common/measurementtypeutils.h"
#include "procedures/readconfigurationprocedure.h"
#include "procedures/readmeasurementsprocedure.h"
#include "storage/localstorage.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

// Reads a device's values poll after poll, prints a line for each successful read and, with
// --store, also writes it to a database. The arguments are parsed first, then prepare() identifies
// the device and opens the database, since storage needs the identity and units found there. Polls
// that another program's lock keeps out are held in the storage handler, retried before the next
// poll is stored and waited for after the loop. The allStored flag gathers losses along the way
// and decides the exit status.
int MeasureCommand::run(CliContext &context, const QCommandLineParser &parser)
{
    MeasureCommand command(context);
    if (const int status = command.parse(parser))
        return status;
    if (const int status = command.prepare(parser.isSet(QStringLiteral("store"))))
        return status;
    // A count of 0 makes the first test true for good, so only a stop or a failing poll ends the
    // loop. With a count of 3, polls 0, 1 and 2 run with two pauses between them.
    for (int poll = 0; command.count == 0 || poll < command.count; ++poll) {
        if (poll > 0 && !context.pause(int(command.interval * 1000)))
            break;
        const int status = command.poll(poll == 0);
        // This comes before the status test, so a poll cut short by a stop leaves the loop and
        // still reaches the final storing of held polls, instead of returning its own failure.
        if (context.isStopped())
            break;
        if (status)
            return status;
    }
    command.storeHeld(true);
    const QString refusal = command.database ? CliDatabase::refusal(*command.database) : QString();
    if (!refusal.isEmpty())
        return context.output().fail(tr("%1; the polls stay in the local file until it takes them").arg(refusal));
    // Losing a poll does not end the run, yet it turns the exit status into a failure. Without
    // --store nothing clears the flag, so the result is Done.
    return command.allStored ? CliOutput::Done : CliOutput::Failed;
}

int MeasureCommand::check(CliContext &context, const QCommandLineParser &parser)
{
    return MeasureCommand(context).parse(parser);
}

MeasureCommand::MeasureCommand(CliContext &context)
    : context(context)
{
}

MeasureCommand::~MeasureCommand() = default;

// Checks the arguments without touching the device, which lets check() share it with run().
int MeasureCommand::parse(const QCommandLineParser &parser)
{
    bool ok = true;
    const bool counted = parser.isSet(QStringLiteral("count"));
    count = counted ? parser.value(QStringLiteral("count")).toInt(&ok) : 0;
    // Zero stands for "until stopped" inside the class, so an explicit --count 0 is refused rather
    // than read as endless. Without the option, ok keeps its initial true.
    if (!ok || (counted && count < 1))
        return context.output().usage(tr("--count takes a whole number of polls"));
    interval = parser.value(QStringLiteral("interval")).toDouble(&ok);
    // NaN fails no range comparison, hence the separate test for a finite number. The upper bound
    // also keeps the conversion to milliseconds in run() within an int: 86400 * 1000 is
    // 86,400,000.
    if (!ok || !std::isfinite(interval) || interval < 0 || interval > 86400)
        return context.output().usage(tr("--interval takes seconds, up to a day"));
    return context.parseDisplayUnits(parser, units);
}

int MeasureCommand::prepare(bool store)
{
    if (const int status = context.identifyModel(identity, definition))
        return status;
    if (store) {
        QString error;
        database = context.openDatabase(true, error);
        if (!database)
            return context.output().fail(error);
        // A file held by another writer is waited for up to the next poll, at least as long as ever.
        bool fixed = false;
        // The variable counts only if it parses as an integer, and then replaces the computed wait
        // altogether. Otherwise an interval of 60 gives 60000 ms, while an interval of 2 gives the
        // minimum of 5000 ms.
        const int wait = qEnvironmentVariableIntValue("ZELTRA_LOCK_WAIT_MS", &fixed);
        // The handler gets a plain pointer while the command keeps ownership; the handler is
        // declared after the database and so is destroyed before it. This assignment replaces the
        // whole handler, so the lock wait, units and device must be set after it.
        storage = LocalStorageHandler(database.get());
        storage.setLockWait(fixed ? wait : std::max(5000, int(interval * 1000)));
        storage.setUnits(LocalStorageHandler::unitsOf(definition.measurements));
        storage.setDevice({ identity.swVersion, identity.hwVersion, identity.serial, identity.model });
    }
    state = MeasurementState::fromInt(identity.measurementState.toUInt());
    return CliOutput::Done;
}

int MeasureCommand::poll(bool first)
{
    // Until the device is ready its state is asked for again, so a long run stores it as it is.
    if (!first && state != MeasurementState::Ready) {
        ReadConfigurationProcedure readState(context.device().handler(), { QStringLiteral("meas_state") });
        if (const int status = context.device().run(readState))
            return status;
        // One value was asked for, so the first pair of the answer is the state.
        state = MeasurementState::fromInt(readState.values().first().second.toUInt());
    }
    ReadMeasurementsProcedure read(context.device().handler());
    if (const int status = context.device().run(read))
        return status;
    // Older held polls get one try before the new one is added.
    storeHeld(false);
    // Storing runs while the arguments are evaluated, so its error messages come before the poll's
    // own line. Without a database the Failed passed here is a filler that print() does not look
    // at.
    print(read,
          database ? store({ state, read.timestamp() }, read.readings()) : LocalStorageHandler::Result::Failed);
    // A reader gone or a full disk ends the run, as it would a pipeline's other tools.
    return context.output().checkOutput();
}

// A poll that is not stored, or held back, is said at once, with the file and the system's reason.
LocalStorageHandler::Result MeasureCommand::store(const MeasurementMetadata &metadata,
                                                  const QVector<MeasurementReading> &readings)
{
    const LocalStorageHandler::Result result = storage.addMeasurements(metadata, readings);
    const QString time = CliOutput::time(metadata.timestamp);
    // A held poll may still be stored later, so allStored is left alone here; storeHeld() clears
    // it if the poll is lost in the end.
    if (result == LocalStorageHandler::Result::Held) {
        context.output().error(tr("Poll of %1 held back: %2; it is stored once the other program lets go")
                                   .arg(time, storage.failureText()));
    } else if (result == LocalStorageHandler::Result::Failed) {
        allStored = false;
        context.output().error(tr("Poll of %1 not stored in %2").arg(time, storage.failureText()));
    }
    return result;
}

// At the end, the held polls are waited for until they are stored or the command is stopped.
void MeasureCommand::storeHeld(bool last)
{
    if (!database)
        return;
    if (last && storage.heldCount() > 0)
        context.output().error(tr("Waiting to store %n held polls (stop to give them up)", nullptr,
                                  storage.heldCount()));
    // The body runs once in either case. During the run, last is false and the loop ends there,
    // leaving the rest for the next poll; at the end it repeats until nothing is held or pause()
    // returns false.
    do {
        const LocalStorageHandler::LateStore late = storage.storeHeld();
        if (late.stored > 0)
            context.output().error(tr("%n polls stored late", nullptr, late.stored));
        if (late.lost > 0) {
            allStored = false;
            context.output().error(tr("%n held polls not stored in %1", nullptr, late.lost)
                                       .arg(storage.failureText()));
        }
    } while (last && storage.heldCount() > 0 && context.pause(retryMSecs));
    if (storage.heldCount() > 0 && last) {
        allStored = false;
        context.output().error(tr("%n held polls not stored", nullptr, storage.heldCount()));
    }
}

void MeasureCommand::print(const ReadMeasurementsProcedure &read, LocalStorageHandler::Result result)
{
    QJsonObject values;
    QJsonObject unitTexts;
    QStringList fields { CliOutput::time(read.timestamp()) };
    for (const MeasurementReading &reading : read.readings()) {
        const double value
            = MeasurementTypeUtils::convertValue(reading.value, reading.name, units, definition.measurements);
        // QString::number() gives six significant digits by default, so 20.123456 becomes 20.1235.
        // An invalid reading keeps its place: "name=" with nothing after it in the text, null in
        // the JSON.
        const QString text = reading.valid ? QString::number(value) : QString();
        // The digits the text shows, not the binary remainder of a unit conversion.
        values.insert(reading.name, reading.valid ? QJsonValue(text.toDouble()) : QJsonValue());
        unitTexts.insert(reading.name,
                         MeasurementTypeUtils::unitText(reading.name, definition.measurements, units));
        fields.append(reading.name + QLatin1Char('=') + text);
    }
    QJsonObject line { { QStringLiteral("time"), fields.first() },
                       { QStringLiteral("serial"), identity.serial },
                       { QStringLiteral("state"), int(state) },
                       { QStringLiteral("stateName"), CliOutput::stateName(int(state)) },
                       { QStringLiteral("values"), values },
                       { QStringLiteral("units"), unitTexts } };
    // The "stored" key appears only when a database is in use. It is an empty list for a failed or
    // held poll, and "held" tells the second case from the first.
    if (database) {
        const bool stored
            = result != LocalStorageHandler::Result::Failed && result != LocalStorageHandler::Result::Held;
        line.insert(QStringLiteral("stored"),
                    QJsonArray::fromStringList(stored ? CliDatabase::places(*database) : QStringList()));
        if (result == LocalStorageHandler::Result::Held)
            line.insert(QStringLiteral("held"), true);
    }
    if (context.output().isJson())
        context.output().printJson(line);
    else
        context.output().print(fields.join(QLatin1Char(' ')) + QLatin1Char('\n'));
}
