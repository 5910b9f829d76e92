// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/zeltocli.h"

#include "cli/commandhelp.h"
#include "cli/commandtable.h"
#include "common/logcategories.h"
#include "preferences/settings.h"

#include <QCommandLineParser>

// Turns the program's arguments into one command run and its exit status. start() finds the
// command's name in the raw arguments, parses them with that command's options, applies the global
// options to the shared context and hands over to runCommand(), which checks the argument count
// and calls the handler. Running and checking share this path and part only at its last step. A
// stop goes to the same context, where the running command notices it.
ZeltoCli::ZeltoCli(QObject *parent)
    : QObject(parent)
{
}

int ZeltoCli::run(const QStringList &arguments)
{
    return context.output().finish(start(arguments, false));
}

int ZeltoCli::check(const QStringList &arguments)
{
    return start(arguments, true);
}

int ZeltoCli::start(const QStringList &arguments, bool checkOnly)
{
    CliOutput &output = context.output();
    // The name is needed before the parse, because the parser must be given the command's own
    // options first.
    const QString name = commandName(arguments);
    const CliCommand *command = CommandTable::find(name);
    // Set before anything can fail, so that a usage error shows the synopsis of the right command,
    // or the general usage when the name is unknown.
    output.setCommand(name,
                      command ? CommandHelp::synopsis(*command)
                              + tr("'zelto-cli help %1' tells more.\n").arg(name)
                              : CommandHelp::usage());
    // Known before the parse, so that a usage error is JSON too.
    output.setJson(
        arguments.mid(1, arguments.indexOf(QStringLiteral("--"))).contains(QStringLiteral("--json")));
    QCommandLineParser parser;
    parser.addOptions(CommandTable::globalOptions());
    if (command)
        parser.addOptions(command->options);
    // parse() returns its errors, where process() would print them and exit the program itself.
    if (!parser.parse(arguments))
        return output.usage(parser.errorText());
    // Version and help are answered before the name is checked, so both work without a command.
    if (parser.isSet(QStringLiteral("version"))) {
        if (output.isJson())
            return output.done({ { QStringLiteral("version"), QCoreApplication::applicationVersion() } });
        output.print(QStringLiteral("zelto-cli %1\n").arg(QCoreApplication::applicationVersion()));
        return CliOutput::Done;
    }
    if (parser.isSet(QStringLiteral("help")))
        return CommandHelp::show(output, command);
    if (name.isEmpty())
        return output.usage(tr("No command given"));
    if (!command)
        return output.usage(tr("Unknown command %1").arg(name));
    applyGlobalOptions(parser);
    // This has to follow applyGlobalOptions(), which sets the database address being checked.
    const QString addressProblem = context.database().addressProblem();
    if (!addressProblem.isEmpty())
        return output.usage(addressProblem);
    // The first positional argument is the command's name; the handlers see what comes after it.
    context.setArguments(parser.positionalArguments().mid(1));
    const int status = runCommand(*command, parser, checkOnly);
    // A stopped command that still returns Done, such as measure with its polls all stored, gets
    // no such message.
    if (context.isStopped() && status == CliOutput::Failed)
        output.error(tr("Stopped"));
    return status;
}

void ZeltoCli::stop()
{
    context.stop();
}

QString ZeltoCli::commandName(const QStringList &arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // After "--" nothing counts as an option, so the next argument is the name. value() gives
        // an empty string when there is none.
        if (argument == QLatin1String("--"))
            return arguments.value(i + 1);
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            return argument;
        // The value is skipped so it isn't taken for the name: in "--port X measure", X is passed
        // over and measure is found.
        if (CommandTable::takesValue(argument))
            ++i;
    }
    return QString();
}

void ZeltoCli::applyGlobalOptions(const QCommandLineParser &parser)
{
    CliOutput &output = context.output();
    // The parser's answer replaces the early guess that start() made from the raw arguments.
    output.setJson(parser.isSet(QStringLiteral("json")));
    output.setQuiet(parser.isSet(QStringLiteral("quiet")));
    if (parser.isSet(QStringLiteral("verbose")))
        LogCategories::showAll();
    QString port = parser.value(QStringLiteral("port"));
    // An empty --port falls back to the saved setting just as a missing one does.
    if (port.isEmpty())
        port = Settings().value(QStringLiteral("serial port")).toString();
    context.device().setPort(port);
    context.setCatalogue(parser.value(QStringLiteral("catalogue")));
    context.setDatabase(parser.value(QStringLiteral("database")));
}

int ZeltoCli::runCommand(const CliCommand &command, const QCommandLineParser &parser, bool checkOnly)
{
    CliOutput &output = context.output();
    // Required options are checked before the arguments, so a missing option is the error reported
    // when both are wrong.
    for (const QString &option : command.required) {
        if (!parser.isSet(option))
            return output.usage(tr("%1 needs --%2").arg(command.name, option));
    }
    const int count = context.arguments().size();
    switch (command.arguments) {
    case CliCommand::Arguments::None:
        if (count > 0)
            return output.usage(tr("%1 takes no arguments").arg(command.name));
        break;
    case CliCommand::Arguments::File:
    case CliCommand::Arguments::Address:
        if (count != 1)
            return output.usage(tr("%1 takes one %2").arg(command.name, command.argumentSynopsis));
        break;
    case CliCommand::Arguments::Assignments:
        if (count == 0)
            return output.usage(tr("%1 takes %2").arg(command.name, command.argumentSynopsis));
        break;
    // The argument is optional here: none or one is accepted.
    case CliCommand::Arguments::Command:
        if (count > 1)
            return output.usage(tr("%1 takes one command").arg(command.name));
        break;
    case CliCommand::Arguments::Aliases:
        break;
    }
    // A command without a check of its own passes once its options and argument count are right.
    // The handler is not called on this path.
    if (checkOnly)
        return command.check ? command.check(context, parser) : int(CliOutput::Done);
    return command.handler(context, parser);
}
