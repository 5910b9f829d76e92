// SPDX-License-Identifier: GPL-3.0-or-later
#include "simoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace
{

// Turns the command line into the fields of SimOptions. parse() declares the options, lets
// QCommandLineParser split the arguments, and deals with help, version and stray arguments before
// any field but helpRequested is touched. It then hands the parser to readTexts(), which cannot
// fail, and to readNumbers(), which checks each number against its range through the two helpers
// here. The first failure ends the work with a message in the shared error string.
template<class Number>
bool readInt(const QCommandLineParser &parser, const QString &name, qint64 min, qint64 max, Number &out,
             QString &error)
{
    // An absent option counts as success and leaves out alone, so the initialiser in the struct
    // stays in force. badEntry, for one, remains -1, a value its range of 0 to 99999 cannot give.
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    // The whole text must be a decimal number: "12x", "2.5", an empty value and one too large for
    // 64 bits all clear ok.
    const qint64 value = parser.value(name).toLongLong(&ok);
    if (!ok || value < min || value > max) {
        // With --baud 100 the user reads "--baud takes a whole number from 300 to 10000000".
        error = QStringLiteral("--%1 takes a whole number from %2 to %3").arg(name).arg(min).arg(max);
        return false;
    }
    // The cast loses nothing only because the caller's bounds fit Number; a wider range in
    // readNumbers() needs a wider field too. The largest bound used for an int, 1 << 30 or
    // 1073741824, still fits.
    out = Number(value);
    return true;
}

// Works as readInt() does: absent is success, and out is written only once the value has passed.
// Both ends are allowed, so 0 switches a fault off and 1 makes it certain.
bool readRate(const QCommandLineParser &parser, const QString &name, double &out, QString &error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const double value = parser.value(name).toDouble(&ok);
    if (!ok || !(value >= 0.0 && value <= 1.0)) {
        error = QStringLiteral("--%1 takes a probability from 0 to 1").arg(name);
        return false;
    }
    out = value;
    return true;
}

// Where the port is told and what is recorded, and how the line behaves.
QList<QCommandLineOption> lineOptions()
{
    // An entry with a third string takes a value; one without it is a plain flag. The names must
    // match those in readTexts() and readNumbers() letter for letter, since the parser treats a
    // name it was never given as not set. Defaults quoted in the descriptions are only text: the
    // values in force are the initialisers in the struct, and both have to be changed together.
    return {
        { QStringLiteral("link"), QStringLiteral("Also make a symbolic link to the port at <path>."),
          QStringLiteral("path") },
        { QStringLiteral("port-file"), QStringLiteral("Also write the port's path to <file>."),
          QStringLiteral("file") },
        { QStringLiteral("dump-dir"),
          QStringLiteral("Write the log, EEPROM image and received firmware to <dir> at start and exit."),
          QStringLiteral("dir") },
        { QStringLiteral("transcript"), QStringLiteral("Record every byte in and out to <file>."),
          QStringLiteral("file") },
        { QStringLiteral("seed"), QStringLiteral("Seed of every random choice (default 1)."),
          QStringLiteral("n") },
        { QStringLiteral("parent"), QStringLiteral("End when process <pid>, which started it, ends."),
          QStringLiteral("pid") },
        { QStringLiteral("chunked"), QStringLiteral("Send each reply in two pieces cut at a random place.") },
        { QStringLiteral("byte-at-a-time"), QStringLiteral("Send replies one byte at a time.") },
        { QStringLiteral("baud"), QStringLiteral("Pace both directions at <rate> baud, 10 bits a byte."),
          QStringLiteral("rate") },
        { QStringLiteral("latency"), QStringLiteral("Hold every answer back by <ms>."),
          QStringLiteral("ms") },
        { QStringLiteral("bad-crc"),
          QStringLiteral("First read of a log line has a wrong CRC with probability <p>."),
          QStringLiteral("p") },
        { QStringLiteral("bad-entry"), QStringLiteral("Log entry <n> always has a wrong CRC."),
          QStringLiteral("n") },
        { QStringLiteral("float-decimals"), QStringLiteral("Decimals of the decimal parameters (default 2)."),
          QStringLiteral("n") },
        { QStringLiteral("drop"), QStringLiteral("Drop an answer with probability <p>."),
          QStringLiteral("p") },
        { QStringLiteral("noise"), QStringLiteral("Send noise bytes after an answer with probability <p>."),
          QStringLiteral("p") },
        { QStringLiteral("refuse-piece"), QStringLiteral("Refuse firmware piece <n> (0 is the first)."),
          QStringLiteral("n") },
        { QStringLiteral("firmware-size"),
          QStringLiteral("Expect a firmware image of <bytes>; otherwise silence after the last piece ends it."),
          QStringLiteral("bytes") },
        { QStringLiteral("flash-rate"),
          QStringLiteral("Write a received firmware image into flash at <bytes> a second before confirming it "
                         "(default 2097152, 0 at once)."),
          QStringLiteral("bytes") },
        { QStringLiteral("piece-pace"),
          QStringLiteral("Take <ms> over each firmware piece before answering it (default 0)."),
          QStringLiteral("ms") },
    };
}

// What the simulated device is and how it misbehaves.
QList<QCommandLineOption> deviceOptions()
{
    // Only "without" is read with values() and so collects its repeats; for the other options that
    // take a value, the last one given wins.
    return {
        { QStringLiteral("no-log"), QStringLiteral("Device without the log option.") },
        { QStringLiteral("without"),
          QStringLiteral("Device without the shell command <command>, such as \"write\": it answers "
                         "\"Unknown command!\"; may be given more than once."),
          QStringLiteral("command") },
        { QStringLiteral("silent"), QStringLiteral("Device that never answers.") },
        { QStringLiteral("drift"),
          QStringLiteral("Every read of a configuration value finds it changed, as by the device itself.") },
        { QStringLiteral("silent-after"), QStringLiteral("Answer <n> commands, then nothing until switched off and on."),
          QStringLiteral("n") },
        { QStringLiteral("reset-delay"), QStringLiteral("Time from reset notice to restart (default 5000)."),
          QStringLiteral("ms") },
        { QStringLiteral("boot-window"),
          QStringLiteral("Time the boot loader waits for a firmware update (default 1000)."),
          QStringLiteral("ms") },
        { QStringLiteral("log-entries"), QStringLiteral("Entries in the log (default 24)."),
          QStringLiteral("n") },
        { QStringLiteral("invent-names"),
          QStringLiteral("Add <n> measurement names never reported before to every measurement line."),
          QStringLiteral("n") },
        { QStringLiteral("meas-state"), QStringLiteral("Measurement state 0 to 4 (default 1, ready)."),
          QStringLiteral("n") },
        { QStringLiteral("health"), QStringLiteral("Health text (default 98%)."), QStringLiteral("text") },
        { QStringLiteral("model"), QStringLiteral("Model text (default ZT-500)."), QStringLiteral("text") },
        { QStringLiteral("serial"), QStringLiteral("Serial number text (default a random Z5 number)."),
          QStringLiteral("text") },
        { QStringLiteral("flood"),
          QStringLiteral("Answer every command with <bytes> characters and no line end or prompt."),
          QStringLiteral("bytes") },
        { QStringLiteral("flood-only"), QStringLiteral("Flood only the answer to <command>, such as \"date\"."),
          QStringLiteral("command") },
    };
}

} // namespace

// False does not always mean a mistake: help and version return it too, with helpRequested set, so
// a caller has to look at that flag before reporting a failure. After a range error the fields
// read earlier keep their new values, so the object should not be used.
bool SimOptions::parse(const QStringList &arguments, QString &error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated Zeltra transmitter on a pseudo-terminal. Prints the port's path on the first line."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(lineOptions());
    parser.addOptions(deviceOptions());
    // parse() is used and not process(), which would print and exit by itself; here the text goes
    // back to the caller. The first element of arguments is taken as the program's name and
    // skipped.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    // Help comes before the checks of values, so "--help --baud 5" still shows the help. An
    // unknown option has already failed above, even next to --help.
    if (parser.isSet(QStringLiteral("help"))) {
        helpRequested = true;
        error = parser.helpText();
        return false;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        helpRequested = true;
        error = QCoreApplication::applicationName() + ' ' + QCoreApplication::applicationVersion() + '\n';
        return false;
    }
    // The simulator takes options only, so a forgotten "--" in front of a name ends here. Just the
    // first stray argument is named.
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return false;
    }
    readTexts(parser);
    return readNumbers(parser, error);
}

// value() gives an empty string for an option that is not set, so fields whose default is empty
// can be assigned without a test.
void SimOptions::readTexts(const QCommandLineParser &parser)
{
    linkPath = parser.value(QStringLiteral("link"));
    portFile = parser.value(QStringLiteral("port-file"));
    dumpDir = parser.value(QStringLiteral("dump-dir"));
    transcriptPath = parser.value(QStringLiteral("transcript"));
    chunked = parser.isSet(QStringLiteral("chunked"));
    byteAtATime = parser.isSet(QStringLiteral("byte-at-a-time"));
    noLog = parser.isSet(QStringLiteral("no-log"));
    without = parser.values(QStringLiteral("without"));
    silent = parser.isSet(QStringLiteral("silent"));
    drift = parser.isSet(QStringLiteral("drift"));
    // Health and model have defaults that are not empty, which a plain assignment would wipe out
    // when the option is absent. Testing isSet() also lets "--health=" ask for an empty text on
    // purpose.
    if (parser.isSet(QStringLiteral("health")))
        health = parser.value(QStringLiteral("health"));
    if (parser.isSet(QStringLiteral("model")))
        model = parser.value(QStringLiteral("model"));
    // No test is needed for these two, as empty is itself their default: a random serial number,
    // and a flood that is not limited to one command.
    serial = parser.value(QStringLiteral("serial"));
    floodOnly = parser.value(QStringLiteral("flood-only"));
}

// The chain stops at the first value refused, in the order written here and not that of the
// command line: "--drop 2 --baud 5" complains about baud.
bool SimOptions::readNumbers(const QCommandLineParser &parser, QString &error)
{
    // Several lower bounds keep the "off" value out of the user's reach: baud starts at 300 and
    // parent at 1, so their 0 comes only from leaving the option out, as does the -1 of
    // firmware-size. For flash-rate, 0 is a real choice and is let in.
    return readInt(parser, QStringLiteral("seed"), 0, 0xffffffffLL, seed, error)
        && readInt(parser, QStringLiteral("parent"), 1, 0x7fffffffLL, parentPid, error)
        && readInt(parser, QStringLiteral("baud"), 300, 10000000, baud, error)
        && readInt(parser, QStringLiteral("latency"), 0, 600000, latencyMs, error)
        && readInt(parser, QStringLiteral("refuse-piece"), 0, 1LL << 30, refusePiece, error)
        && readInt(parser, QStringLiteral("firmware-size"), 1, 1LL << 30, firmwareSize, error)
        && readInt(parser, QStringLiteral("flash-rate"), 0, 1LL << 30, flashRate, error)
        && readInt(parser, QStringLiteral("piece-pace"), 0, 60000, piecePaceMs, error)
        && readInt(parser, QStringLiteral("reset-delay"), 0, 600000, resetDelayMs, error)
        && readInt(parser, QStringLiteral("boot-window"), 0, 600000, bootWindowMs, error)
        && readInt(parser, QStringLiteral("log-entries"), 0, 99999, logEntries, error)
        && readInt(parser, QStringLiteral("meas-state"), 0, 4, measurementState, error)
        && readInt(parser, QStringLiteral("invent-names"), 0, 10000, inventNames, error)
        && readInt(parser, QStringLiteral("bad-entry"), 0, 99999, badEntry, error)
        && readInt(parser, QStringLiteral("silent-after"), 0, 1LL << 30, silentAfter, error)
        && readInt(parser, QStringLiteral("float-decimals"), 0, 6, floatDecimals, error)
        && readInt(parser, QStringLiteral("flood"), 0, 1LL << 30, flood, error)
        && readRate(parser, QStringLiteral("bad-crc"), badChecksumRate, error)
        && readRate(parser, QStringLiteral("drop"), dropRate, error)
        && readRate(parser, QStringLiteral("noise"), noiseRate, error);
}
