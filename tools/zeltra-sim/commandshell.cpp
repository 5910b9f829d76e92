// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandshell.h"

#include "devicestate.h"

namespace
{

// Answers the commands of the device shell from a shared DeviceState. execute() splits a line into
// a command and its argument and passes the argument to the command's handler, which returns the
// finished text. Restarting and receiving a block are not done here: the Reply carries an action
// for the caller to perform after sending the text. The shell's own memory between commands is the
// set of log entries already read, which decides where a wrong CRC may appear.
const QString lineEnd = QStringLiteral("\r\n");
const QString noLogOption = QStringLiteral("No LOG option installed!\r\n");

QString line(const QString &text)
{
    return text + lineEnd;
}

} // namespace

// Keeps references to state and random, so both must outlive the shell, and draws made here
// advance the caller's generator.
CommandShell::CommandShell(DeviceState &state, double badChecksumRate, int badEntry, std::mt19937 &random)
    : state(state)
    , badChecksumRate(badChecksumRate)
    , badEntry(badEntry)
    , random(random)
{
}

CommandShell::Reply CommandShell::execute(const QString &commandLine)
{
    const QString trimmed = commandLine.trimmed();
    const int space = trimmed.indexOf(QLatin1Char(' '));
    const QString command = space < 0 ? trimmed : trimmed.left(space);
    // The second trim drops extra spaces between the two parts: "log   --count" still gives the
    // argument "--count".
    const QString argument = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();
    Reply reply;
    // Tested before the known commands, so that one listed as missing gets the same answer as a
    // word the shell has never known.
    if (state.missingCommands.contains(command))
        reply.text = line(QStringLiteral("Unknown command!"));
    else if (command == QLatin1String("show"))
        reply.text = show(argument);
    else if (command == QLatin1String("set"))
        reply.text = set(argument);
    else if (command == QLatin1String("date"))
        reply.text = date(argument);
    else if (command == QLatin1String("log"))
        reply.text = log(argument);
    else if (command == QLatin1String("eeprom"))
        reply = eeprom(argument);
    else if (command == QLatin1String("write") && argument == QLatin1String("--really"))
        reply.text
            = line(QStringLiteral("Writing current configuration to non-volatile memory... %1 bytes written!")
                       .arg(state.parameters.commit()));
    else if (command == QLatin1String("initconf") && argument == QLatin1String("--really")) {
        // Commits nothing: the defaults still need a "write --really" to reach the committed copy,
        // as the answer tells the user.
        state.parameters.loadDefaults();
        reply.text = line(QStringLiteral("Loading default configuration... OK!"))
            + line(QStringLiteral("Write the default configuration to non-volatile memory by using "
                                  "'write --really' command."));
    } else if (command == QLatin1String("reboot") && argument == QLatin1String("--really")) {
        reply.text = line(QStringLiteral("Reseting device in 5 seconds"));
        reply.action = Reply::Action::Reboot;
    } else if (command == QLatin1String("write") || command == QLatin1String("initconf")
               || command == QLatin1String("reboot")) {
        // Reached only without the exact "--really", because the branches above have taken the
        // confirmed forms.
        reply.text = line(QStringLiteral("Add --really to confirm."));
    } else if (!command.isEmpty()) {
        // An empty line matches no branch and leaves the reply without text.
        reply.text = line(QStringLiteral("Unknown command!"));
    }
    return reply;
}

QString CommandShell::show(const QString &name)
{
    // "meas" and "unit" are composed here rather than looked up, so they must be handled before
    // the parameter check below.
    if (name == QLatin1String("meas"))
        return line(QStringLiteral("show: meas=\"%1\"").arg(state.measurementLine()));
    if (name == QLatin1String("unit")) {
        const DeviceParameters &p = state.parameters;
        return line(QStringLiteral("Keldane Zeltra"))
            + line(QStringLiteral("Model: ") + p.value(QStringLiteral("model")))
            + line(QStringLiteral("Serial: ") + p.value(QStringLiteral("serial")))
            + line(QStringLiteral("Hardware: ") + p.value(QStringLiteral("hwver")))
            + line(QStringLiteral("Software: ") + p.value(QStringLiteral("swver")));
    }
    if (!state.parameters.contains(name))
        return line(QStringLiteral("show: Unknown parameter!"));
    // Drift comes before the value is read, so this very answer already shows the changed value.
    if (state.drift)
        state.parameters.drift(name);
    return line(QStringLiteral("show: %1=%2").arg(name, state.parameters.value(name)));
}

QString CommandShell::set(const QString &assignment)
{
    const int equals = assignment.indexOf(QLatin1Char('='));
    // Catches both a missing "=" (-1) and an empty name (0). Only the first "=" separates, so a
    // value may contain more of them.
    if (equals <= 0)
        return line(QStringLiteral("Usage: set <name>=<value>"));
    const QString name = assignment.left(equals).trimmed();
    QString stored;
    // The name is trimmed but the value is not: "site = X" passes on "site" and " X".
    switch (state.parameters.set(name, assignment.mid(equals + 1), stored)) {
    case DeviceParameters::SetResult::Set:
        // Quotes what was stored, not what was typed, since the two differ when a value is clamped
        // to its limits.
        return line(QStringLiteral("set: %1=%2").arg(name, stored));
    case DeviceParameters::SetResult::ReadOnly:
        return line(QStringLiteral("set: Parameter is read only!"));
    case DeviceParameters::SetResult::Unknown:
        break;
    }
    return line(QStringLiteral("set: Unknown parameter!"));
}

QString CommandShell::date(const QString &argument)
{
    const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    if (argument.isEmpty())
        return line(state.clock().toString(format));
    QDateTime time = QDateTime::fromString(argument, Qt::ISODate);
    if (!time.isValid())
        return line(QStringLiteral("Invalid date!"));
    // The device has no time zones: whatever it is told is UTC.
    time.setTimeSpec(Qt::UTC);
    // The spec must be set first, because setClock() measures the distance to UTC now. Setting it
    // keeps the digits: 12:00 becomes 12:00 UTC, with no conversion.
    state.setClock(time);
    return line(QStringLiteral("Date updated to ") + time.toString(format));
}

QString CommandShell::log(const QString &argument)
{
    if (!state.logOption)
        return noLogOption;
    if (argument == QLatin1String("--count"))
        return line(QStringLiteral("count=%1").arg(state.log.count()));
    if (argument == QLatin1String("--erase")) {
        state.log.erase();
        // The indexes will belong to new records, so each counts as unread again.
        entriesRead.clear();
        return line(QStringLiteral("Log erased!"));
    }
    const QString readOption = QStringLiteral("--read=");
    if (argument.startsWith(readOption)) {
        bool ok = false;
        const int index = argument.mid(readOption.size()).toInt(&ok);
        // The count itself is a valid index because entry 0 is the title line: with 5 records, 0
        // to 5 can be read.
        if (ok && index >= 0 && index <= state.log.count()) {
            const bool firstRead = !entriesRead.contains(index);
            entriesRead.insert(index);
            // A random number is drawn only for a first read of an entry other than badEntry, so
            // repeated reads do not shift the random sequence. With a badEntry of -1 the first
            // test never holds, as index is at least 0.
            const bool corrupt = index == badEntry
                || (firstRead && std::uniform_real_distribution<double>(0.0, 1.0)(random) < badChecksumRate);
            return line(state.log.line(index, corrupt));
        }
        return line(QStringLiteral("Invalid log index!"));
    }
    return line(QStringLiteral("Usage: log --count | --read=<n> | --erase"));
}

CommandShell::Reply CommandShell::eeprom(const QString &argument) const
{
    Reply reply;
    // The options end in a space, and execute() has trimmed the argument, so an option without a
    // number matches neither and gets the usage line.
    const QString readOption = QStringLiteral("--read_block ");
    const QString writeOption = QStringLiteral("--write_block ");
    if (argument.startsWith(readOption)) {
        const int block = blockNumber(argument.mid(readOption.size()));
        if (block < 0) {
            reply.text = line(QStringLiteral("Invalid block number!"));
            return reply;
        }
        // Block 3 starts at byte 192, and its 64 bytes are sent as 128 hex digits.
        const QByteArray bytes
            = state.eeprom.mid(block * DeviceState::eepromBlockSize, DeviceState::eepromBlockSize);
        reply.text = line(QString::fromLatin1(bytes.toHex().toUpper())) + line(QStringLiteral("Done"));
    } else if (argument.startsWith(writeOption)) {
        reply.block = blockNumber(argument.mid(writeOption.size()));
        if (reply.block < 0) {
            reply.text = line(QStringLiteral("Invalid block number!"));
            return reply;
        }
        // Only asks for the data and leaves the EEPROM as it is; the caller finds the target in
        // reply.block.
        reply.text = line(QStringLiteral("Please input 64 bytes"));
        reply.action = Reply::Action::ReceiveBlock;
    } else {
        reply.text = line(QStringLiteral("Usage: eeprom --read_block <n> | --write_block <n>"));
    }
    return reply;
}

int CommandShell::blockNumber(const QString &text)
{
    bool ok = false;
    const int block = text.trimmed().toInt(&ok);
    // With 65536 bytes in blocks of 64, blocks 0 to 1023 exist. Text that is no number and a
    // number out of range both give -1.
    return ok && block >= 0 && block < DeviceState::eepromSize / DeviceState::eepromBlockSize ? block : -1;
}
