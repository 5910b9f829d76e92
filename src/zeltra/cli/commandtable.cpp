// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commandtable.h"

#include "cli/commandhelp.h"
#include "cli/configurationcommands.h"
#include "cli/devicecommands.h"
#include "cli/exportcommand.h"
#include "cli/measurecommand.h"
#include "cli/prunecommand.h"
#include "cli/pushcommand.h"
#include "cli/servercommand.h"
#include "cli/storeddevicescommand.h"

namespace
{

// Describes the program's command line as data: for each command its options, arguments, help
// texts and the functions that carry it out. Five functions build the entries by subject, and
// commands() joins them once into a table that lives until the program ends. find() looks a
// command up by name, and takesValue() tells from the same options whether an argument is followed
// by a value. The help is made from these entries too, so a change here alters both what is
// accepted and what is shown. Options that several commands share come from one function each,
// which keeps their names, defaults and wording alike.
QCommandLineOption flag(const QString &name, const QString &description)
{
    return QCommandLineOption(name, description);
}

// A value name of lower-case choices such as "ppm|ugm3" is what the completion offers.
QCommandLineOption valued(const QString &name, const QString &valueName, const QString &description,
                          const QString &defaultValue = QString())
{
    // The value name is what makes the option take a value; flag() leaves it out. An empty
    // defaultValue sets no default, so the help shows no "(default ...)" for options such as
    // --port.
    return QCommandLineOption(name, description, valueName, defaultValue);
}

} // namespace

const QVector<CliCommand> &CommandTable::commands()
{
    // Built at the first call and kept. The tr() texts are fixed at that moment, so a translator
    // has to be installed before it. The order of the sum is the order of the help's list: info
    // comes first and help last. The functions called here must not call commands() themselves,
    // since that would enter the initialisation of the same static again; the help command is
    // entered as a function pointer for that reason harmlessly.
    static const QVector<CliCommand> table
        = configurationCommands() + deviceCommands() + memoryCommands() + serverCommands() + dataCommands();
    return table;
}

const QList<QCommandLineOption> &CommandTable::globalOptions()
{
    // The order here is the order in the help. --help is made directly because it has two names,
    // with the long one last, where the help texts look for it. The first three options have a
    // value name and so take a value; the others are flags.
    static const QList<QCommandLineOption> options {
        valued(QStringLiteral("port"), QStringLiteral("PATH"),
               tr("the serial port; without it, the port the window last connected to")),
        valued(QStringLiteral("catalogue"), QStringLiteral("FILE"), tr("the device catalogue")),
        valued(QStringLiteral("database"), QStringLiteral("FILE|URL"),
               tr("the measurement database: an SQLite file or a postgresql:// address")),
        flag(QStringLiteral("json"), tr("print JSON on stdout, one object per line for measure")),
        flag(QStringLiteral("quiet"), tr("no progress on stderr")),
        flag(QStringLiteral("verbose"), tr("the debug lines of every part on stderr")),
        QCommandLineOption({ QStringLiteral("h"), QStringLiteral("help") }, tr("this help, or a command's")),
        flag(QStringLiteral("version"), tr("the version")),
    };
    return options;
}

const CliCommand *CommandTable::find(const QString &name)
{
    // The match is exact and minds the case: "Measure" finds nothing and gives nullptr. The
    // pointer returned leads into the static table, so it stays valid and the caller must not
    // delete it. Were two entries to share a name, the first would win.
    for (const CliCommand &command : commands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

// Tells whether the argument after this one belongs to it as its value. "--port" gives true and
// "--json" false. "--port=/dev/ttyUSB0" gives false as well, because what follows the dashes is
// compared whole with the names, and there the value is already part of the argument.
bool CommandTable::takesValue(const QString &argument)
{
    const auto inList = [&](const QList<QCommandLineOption> &options) {
        for (const QCommandLineOption &option : options) {
            // mid(2) takes off the two dashes, since option names are kept without them. The test
            // on the value name comes first, so a flag is passed over even when its name matches.
            if (!option.valueName().isEmpty() && option.names().contains(argument.mid(2)))
                return true;
        }
        return false;
    };
    // A single dash ends here, so -h is not looked up, nor is a plain word such as measure.
    if (!argument.startsWith(QLatin1String("--")))
        return false;
    if (inList(globalOptions()))
        return true;
    // No command is passed in, so the options of all of them are searched. An option name
    // therefore has to be of one kind throughout the table: if one command had --output as a flag,
    // it would still be reported as taking a value because log and export give it one.
    for (const CliCommand &command : commands()) {
        if (inList(command.options))
            return true;
    }
    return false;
}

// The commands for live values, the log and the clock. The split into such functions decides the
// order in the help and nothing else in the lookup, which goes through the joined table.
QVector<CliCommand> CommandTable::deviceCommands()
{
    // The values are positional: name, options, names of the required options, kind of arguments,
    // their synopsis, summary, description, example, the function to run and, where given, one to
    // check. Leaving one out in the middle shifts the rest, so an empty list or QString() holds
    // the place. Names and examples are not passed to tr(), because they are typed as they stand.
    // erase-log lists yes as required, which makes its synopsis end in a bare --yes.
    return {
        { QStringLiteral("measure"),
          { valued(QStringLiteral("count"), QStringLiteral("N"), tr("stop after N polls")),
            valued(QStringLiteral("interval"), QStringLiteral("SECONDS"), tr("seconds between polls"),
                   QStringLiteral("60")),
            flag(QStringLiteral("store"), tr("keep each poll in the measurement database")), unitsOption(),
            temperatureOption() },
          {},
          CliCommand::Arguments::None,
          QString(),
          tr("live measurements"),
          tr("Polls live measurements, every 60 seconds unless --interval says otherwise, until SIGINT or "
             "SIGTERM without --count."),
          QStringLiteral("zelto-cli --port /dev/ttyUSB0 measure --count 10 --interval 60 --store"),
          &MeasureCommand::run,
          &MeasureCommand::check },
        { QStringLiteral("log"),
          { outputOption(tr("write the log to FILE, not stdout")), utcOption() },
          {},
          CliCommand::Arguments::None,
          QString(),
          tr("the device log as CSV"),
          tr("Reads the device log as CSV, on stdout without --output."),
          QStringLiteral("zelto-cli --port /dev/ttyUSB0 log --output log.csv"),
          &DeviceCommands::readLog },
        { QStringLiteral("erase-log"),
          { flag(QStringLiteral("yes"), tr("confirm erasing the whole log")) },
          { QStringLiteral("yes") },
          CliCommand::Arguments::None,
          QString(),
          tr("erase the device log"),
          tr("Erases the whole device log."),
          QStringLiteral("zelto-cli --port /dev/ttyUSB0 erase-log --yes"),
          &DeviceCommands::eraseLog },
        { QStringLiteral("clock"),
          { flag(QStringLiteral("set-utc"), tr("set the clock to UTC now and commit it")) },
          {},
          CliCommand::Arguments::None,
          QString(),
          tr("read or set the device clock"),
          tr("Reads the device clock, or sets it to UTC now and commits it."),
          QStringLiteral("zelto-cli --port /dev/ttyUSB0 clock --set-utc"),
          &DeviceCommands::clock },
    };
}

QVector<CliCommand> CommandTable::configurationCommands()
{
    // One option object serves both set and apply, so its wording cannot drift apart. It shares
    // its name with the commit command without a clash: find() compares command names,
    // takesValue() option names.
    const QCommandLineOption commit
        = flag(QStringLiteral("commit"), tr("then write the configuration to EEPROM"));
    // The argument synopsis is printed as written, so its brackets are put in by hand: get shows
    // [ALIAS...] because it works without one, set shows ALIAS=VALUE... without brackets. The help
    // of set thus starts "Usage: zelto-cli [OPTIONS] set [--commit] ALIAS=VALUE...". The pieces of
    // a long text are joined into one string before tr() sees it, so where a line breaks does not
    // matter, but a changed word needs a new translation.
    return {
        { QStringLiteral("info"),
          {},
          {},
          CliCommand::Arguments::None,
          QString(),
          tr("model, serial, versions, health, measurement state, clock"),
          tr("Identifies the device: model, serial number, software and hardware version, health, "
             "measurement "
             "state and clock (ISO 8601, UTC)."),
          QStringLiteral("zelto-cli --port /dev/ttyUSB0 info --json"),
          &DeviceCommands::info },
        { QStringLiteral("get"),
          {},
          {},
          CliCommand::Arguments::Aliases,
          QStringLiteral("[ALIAS...]"),
          tr("configuration values as a profile"),
          tr("Reads configuration values as alias=value lines, every item of the model when no alias is "
             "named. "
             "The output is a valid profile."),
          QStringLiteral("zelto-cli --port /dev/ttyUSB0 get > station.profile"),
          &ConfigurationCommands::get },
        { QStringLiteral("set"),
          { commit },
          {},
          CliCommand::Arguments::Assignments,
          QStringLiteral("ALIAS=VALUE..."),
          tr("check values against the catalogue, then send them"),
          tr("Checks the values against the catalogue, then sends them and prints what the device took (it "
             "may "
             "clamp). A wrong value sends nothing."),
          QStringLiteral("zelto-cli --port /dev/ttyUSB0 set --commit site='Hill 7' meas_interval=60"),
          &ConfigurationCommands::set },
        { QStringLiteral("apply"),
          { commit },
          {},
          CliCommand::Arguments::File,
          QStringLiteral("PROFILE"),
          tr("send a profile file, checked first"),
          tr("Sends the values of a profile file. Every wrong line is reported with its number, and then "
             "nothing is sent."),
          QStringLiteral("zelto-cli --port /dev/ttyUSB1 apply --commit station.profile"),
          &ConfigurationCommands::apply },
    };
}

QVector<CliCommand> CommandTable::memoryCommands()
{
    // backup, restore and firmware take their file as a plain argument, not as an option, so it
    // appears after the options in the synopsis: restore [--verify] FILE. commit has neither
    // options nor arguments, and its help leaves out the "Options:" part.
    return {
        { QStringLiteral("commit"),
          {},
          {},
          CliCommand::Arguments::None,
          QString(),
          tr("write the configuration to the device's EEPROM"),
          tr("Writes the configuration to the device's EEPROM, so that it stays after a restart."),
          QStringLiteral("zelto-cli --port /dev/ttyUSB0 commit"),
          &DeviceCommands::commit },
        { QStringLiteral("backup"),
          {},
          {},
          CliCommand::Arguments::File,
          QStringLiteral("FILE"),
          tr("save the EEPROM image"),
          tr("Saves the EEPROM image in the window's backup format; the file is written atomically."),
          QStringLiteral("zelto-cli --port /dev/ttyUSB0 backup eeprom.dat"),
          &DeviceCommands::backup },
        { QStringLiteral("restore"),
          { flag(QStringLiteral("verify"), tr("read the image back and compare")) },
          {},
          CliCommand::Arguments::File,
          QStringLiteral("FILE"),
          tr("send a complete EEPROM backup"),
          tr("Sends a backup to the EEPROM; a file that is not a complete backup is refused with nothing "
             "sent."),
          QStringLiteral("zelto-cli --port /dev/ttyUSB0 restore --verify eeprom.dat"),
          &DeviceCommands::restore },
        { QStringLiteral("firmware"),
          {},
          {},
          CliCommand::Arguments::File,
          QStringLiteral("FILE"),
          tr("update the firmware"),
          tr("Updates the firmware. A device that does not answer is waited for in its boot loader: restart "
             "it "
             "by hand."),
          QStringLiteral("zelto-cli --port /dev/ttyUSB0 firmware zt500-2.5.0.bin"),
          &DeviceCommands::firmware },
    };
}

QVector<CliCommand> CommandTable::dataCommands()
{
    // from and to are entered twice, as options and among the required names, and the two
    // spellings have to agree: a name misspelt in the second list would put the option in brackets
    // in the synopsis. --precision has the text "6" as its default, so reading it without the
    // option gives "6". help is an entry like the others, which is why "help help" finds a command
    // to show.
    return {
        { QStringLiteral("export"),
          { valued(QStringLiteral("from"), QStringLiteral("ISO"), tr("the first time, ISO 8601")),
            valued(QStringLiteral("to"), QStringLiteral("ISO"), tr("the last time, ISO 8601")),
            valued(QStringLiteral("device"), QStringLiteral("SERIAL"),
                   tr("the device's serial number, needed when the database holds several")),
            valued(QStringLiteral("types"), QStringLiteral("A,B"),
                   tr("the stored measurement names, in the order of their columns; without it every name, "
                      "in the catalogue's order")),
            outputOption(tr("write the CSV to FILE, not stdout")), utcOption(),
            flag(QStringLiteral("local-offset"),
                 tr("local time stamps with their UTC offset, such as 2024-10-27T02:30:00+02:00")),
            flag(QStringLiteral("unit-titles"), tr("the display unit in each column title")),
            valued(QStringLiteral("precision"), QStringLiteral("6|full"),
                   tr("six significant digits, or every digit of each value and times with milliseconds"),
                   QStringLiteral("6")),
            unitsOption(), temperatureOption() },
          { QStringLiteral("from"), QStringLiteral("to") },
          CliCommand::Arguments::None,
          QString(),
          tr("stored measurements as CSV"),
          tr("Writes the stored polls of one device from --from to --to, both included, as the window's CSV; "
             "no device needed. A time without an offset is local: one the clocks skip is refused, an hour "
             "that comes twice is taken whole (--from its first instant, --to its last)."),
          QStringLiteral(
              "zelto-cli export --device Z1 --utc --from 2024-10-27T00:00:00Z --to 2024-10-28T00:00:00Z"),
          &ExportCommand::run,
          &ExportCommand::check },
        { QStringLiteral("devices"),
          {},
          {},
          CliCommand::Arguments::None,
          QString(),
          tr("the devices in the measurement database"),
          tr("Lists every device the measurement database holds, one a line: its serial number, model and "
             "stored measurement names, apart by tabs, the names by commas; no device needed."),
          QStringLiteral("zelto-cli --database measurements.db devices"),
          &StoredDevicesCommand::run },
        { QStringLiteral("aliases"),
          {},
          {},
          CliCommand::Arguments::None,
          QString(),
          tr("the catalogue's configuration aliases"),
          tr("Lists the configuration aliases of every model in the device catalogue, one a line; no device "
             "needed."),
          QStringLiteral("zelto-cli aliases"),
          &ConfigurationCommands::aliases },
        { QStringLiteral("help"),
          {},
          {},
          CliCommand::Arguments::Command,
          QStringLiteral("[COMMAND]"),
          tr("the help of a command"),
          tr("Shows the help of a command, or the list of commands."),
          QStringLiteral("zelto-cli help export"),
          &CommandHelp::run },
    };
}

QVector<CliCommand> CommandTable::serverCommands()
{
    // What --database names differs between these three. init-server expects the server there,
    // push takes the file from it and the server from its own argument, and prune works on
    // whichever of the two it names. prune requires before, so its synopsis shows that option
    // bare, with --dry-run and --really in brackets.
    return {
        { QStringLiteral("init-server"),
          {},
          {},
          CliCommand::Arguments::None,
          QString(),
          tr("create or upgrade the tables on a measurement server"),
          tr("Creates or upgrades, as the owner of the schema zeltra, the tables on the server --database "
             "names, their summary, the views and the roles zeltra_writer and zeltra_reader; a schema at "
             "this version is left as it is. Stations and readers then need no right to change the database. "
             "An earlier version's polls are moved a device and month at a time; stopped, it goes on when run "
             "again."),
          QStringLiteral(
              "zelto-cli --database postgresql://owner@db.lab/zeltra?sslmode=verify-full init-server"),
          &ServerCommand::initialise },
        { QStringLiteral("push"),
          {},
          {},
          CliCommand::Arguments::Address,
          QStringLiteral("URL"),
          tr("send a file's polls that a server lacks"),
          tr("Sends every poll of the file --database names (else the window's) that the server at URL "
             "lacks, "
             "in the order they were stored: the history kept before a server was chosen. Stopped or killed "
             "anywhere, a push run again stores each poll once."),
          QStringLiteral("zelto-cli --database measurements.db push postgresql://lab@db.example:5432/zeltra"),
          &PushCommand::run },
        { QStringLiteral("prune"),
          { valued(QStringLiteral("before"), QStringLiteral("ISO"),
                   tr("the time before which polls go, ISO 8601, read as export reads --from")),
            flag(QStringLiteral("dry-run"), tr("say what would go and change nothing")),
            flag(QStringLiteral("really"),
                 tr("prune even when the time is later than now or no poll would be left")) },
          { QStringLiteral("before") },
          CliCommand::Arguments::None,
          QString(),
          tr("remove the polls stored before a time"),
          tr("Removes the polls before --before, with their summary and newest values, from the server (as the "
             "owner of the schema zeltra: whole months dropped in seconds, the rest a day at a time) or the file "
             "--database names (a day at a time). Each month or day is a transaction: a prune run again carries "
             "on."),
          QStringLiteral("zelto-cli --database postgresql://owner@db.lab/zeltra prune --before 2025-01-01T00:00:00Z"),
          &PruneCommand::run,
          &PruneCommand::check },
    };
}

// Shared by measure and export. QCommandLineParser does not hold a value to the choices in the
// value name, so the code that reads it has to check it. The default has to be one of those
// choices.
QCommandLineOption CommandTable::unitsOption()
{
    return valued(QStringLiteral("units"), QStringLiteral("ppm|ugm3"), tr("the pollutants' display unit"),
                  QStringLiteral("ppm"));
}

// As with the units, the default is a value of the option and not just help text: without
// --temperature the parser returns "c".
QCommandLineOption CommandTable::temperatureOption()
{
    return valued(QStringLiteral("temperature"), QStringLiteral("c|f"), tr("the temperature's display unit"),
                  QStringLiteral("c"));
}

// A flag, so takesValue("--utc") is false and the argument after it is read on its own.
QCommandLineOption CommandTable::utcOption()
{
    return flag(QStringLiteral("utc"), tr("time stamps in UTC with their Z"));
}

// The description is passed in because log writes a log and export a CSV, while the name and the
// value stay the same for both. No default is set, so the help adds none and each description has
// to say itself what happens without the option.
QCommandLineOption CommandTable::outputOption(const QString &description)
{
    return valued(QStringLiteral("output"), QStringLiteral("FILE"), description);
}
