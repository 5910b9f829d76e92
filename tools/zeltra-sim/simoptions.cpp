// SPDX-License-Identifier: GPL-3.0-or-later
#include "simoptions.h"

#include <QCommandLineParser>

namespace
{

bool readInt(const QCommandLineParser &parser, const QString &name, qint64 min, qint64 max, qint64 &out,
             QString &error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const qint64 value = parser.value(name).toLongLong(&ok);
    if (!ok || value < min || value > max) {
        error = QStringLiteral("--%1 takes a whole number from %2 to %3").arg(name).arg(min).arg(max);
        return false;
    }
    out = value;
    return true;
}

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

} // namespace

bool SimOptions::parse(const QStringList &arguments, QString &error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated Zeltra transmitter on a pseudo-terminal. Prints the port's path on the first line."));
    parser.addHelpOption();
    const QList<QCommandLineOption> options {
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
    parser.addOptions(options);
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        helpRequested = true;
        error = parser.helpText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return false;
    }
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
    if (parser.isSet(QStringLiteral("health")))
        health = parser.value(QStringLiteral("health"));
    if (parser.isSet(QStringLiteral("model")))
        model = parser.value(QStringLiteral("model"));
    serial = parser.value(QStringLiteral("serial"));
    floodOnly = parser.value(QStringLiteral("flood-only"));

    qint64 seedValue = seed, baudValue = baud, latency = latencyMs, refuse = refusePiece, size = firmwareSize;
    qint64 reset = resetDelayMs, window = bootWindowMs, entries = logEntries, state = measurementState;
    qint64 invented = inventNames, flooding = flood, flash = flashRate;
    qint64 badLine = badEntry, decimals = floatDecimals, answered = silentAfter;
    const bool ok = readInt(parser, QStringLiteral("seed"), 0, 0xffffffffLL, seedValue, error)
        && readInt(parser, QStringLiteral("baud"), 300, 10000000, baudValue, error)
        && readInt(parser, QStringLiteral("latency"), 0, 600000, latency, error)
        && readInt(parser, QStringLiteral("refuse-piece"), 0, 1LL << 30, refuse, error)
        && readInt(parser, QStringLiteral("firmware-size"), 1, 1LL << 30, size, error)
        && readInt(parser, QStringLiteral("flash-rate"), 0, 1LL << 30, flash, error)
        && readInt(parser, QStringLiteral("reset-delay"), 0, 600000, reset, error)
        && readInt(parser, QStringLiteral("boot-window"), 0, 600000, window, error)
        && readInt(parser, QStringLiteral("log-entries"), 0, 99999, entries, error)
        && readInt(parser, QStringLiteral("meas-state"), 0, 4, state, error)
        && readInt(parser, QStringLiteral("invent-names"), 0, 10000, invented, error)
        && readInt(parser, QStringLiteral("bad-entry"), 0, 99999, badLine, error)
        && readInt(parser, QStringLiteral("silent-after"), 0, 1LL << 30, answered, error)
        && readInt(parser, QStringLiteral("float-decimals"), 0, 6, decimals, error)
        && readInt(parser, QStringLiteral("flood"), 0, 1LL << 30, flooding, error)
        && readRate(parser, QStringLiteral("bad-crc"), badChecksumRate, error)
        && readRate(parser, QStringLiteral("drop"), dropRate, error)
        && readRate(parser, QStringLiteral("noise"), noiseRate, error);
    seed = quint32(seedValue);
    baud = int(baudValue);
    latencyMs = int(latency);
    refusePiece = int(refuse);
    firmwareSize = size;
    flashRate = int(flash);
    resetDelayMs = int(reset);
    bootWindowMs = int(window);
    logEntries = int(entries);
    measurementState = int(state);
    inventNames = int(invented);
    badEntry = int(badLine);
    silentAfter = int(answered);
    floatDecimals = int(decimals);
    flood = int(flooding);
    return ok;
}
