// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commandhelp.h"

#include "cli/clicontext.h"
#include "cli/commandtable.h"

#include <QJsonObject>

namespace
{

// Builds the help from the command table, so a command added there shows up here without a change.
// The text is put together from small pieces: optionText() and optionDescription() word an option,
// and row() sets it in two columns. run() looks the command up and hands it to show(), which
// prints that text or, under --json, gives an object made from the same table entries.
constexpr int columnWidth = 30;

QString row(const QString &left, const QString &right)
{
    const QString start = QStringLiteral("  ") + left;
    // At least two spaces have to stay between the columns. With the indent, a left part of 26
    // characters makes 28 and is padded to 30; one of 27 makes 29, so the description moves to the
    // next line, indented by 30.
    if (start.size() >= columnWidth - 1)
        return start + QLatin1Char('\n') + QString(columnWidth, QLatin1Char(' ')) + right + QLatin1Char('\n');
    return start.leftJustified(columnWidth) + right + QLatin1Char('\n');
}

} // namespace

QString CommandHelp::usage()
{
    QString commands;
    for (const CliCommand &command : CommandTable::commands())
        commands += row(command.name, command.summary);
    // One arg() call fills both places in a single pass, so a %1 or %2 inside an option's or
    // command's text would stay as it is. The exit statuses spelled out here are the values of
    // CliOutput::ExitStatus and have to change together with them.
    return tr("Usage: zelto-cli [OPTIONS] COMMAND [ARGS]\n"
              "\n"
              "Options, before or after the command:\n"
              "%1\n"
              "Commands:\n"
              "%2\n"
              "'zelto-cli help COMMAND' or 'zelto-cli COMMAND --help' shows a command's options.\n"
              "Exit status: 0 done, 1 failed, 2 usage error, 3 no answer from the device.\n")
        .arg(optionList(CommandTable::globalOptions()), commands);
}

QString CommandHelp::synopsis(const CliCommand &command)
{
    QStringList parts { tr("zelto-cli [OPTIONS]"), command.name };
    for (const QCommandLineOption &option : command.options) {
        const QString text = optionText(option);
        // required holds names without dashes and is compared with the option's last name. prune
        // lists before, so --before ISO stands bare, while its --dry-run is put in brackets.
        parts.append(command.required.contains(option.names().constLast())
                         ? text
                         : QLatin1Char('[') + text + QLatin1Char(']'));
    }
    if (!command.argumentSynopsis.isEmpty())
        parts.append(command.argumentSynopsis);
    return tr("Usage: %1\n").arg(parts.join(QLatin1Char(' ')));
}

QString CommandHelp::help(const CliCommand &command)
{
    QString text = synopsis(command) + QLatin1Char('\n') + command.description + QLatin1Char('\n');
    if (!command.options.isEmpty())
        text += QLatin1Char('\n') + tr("Options:\n") + optionList(command.options);
    text += QLatin1Char('\n') + tr("Example:\n") + QStringLiteral("  ") + command.example + QLatin1Char('\n');
    text += QLatin1Char('\n') + tr("The options every command takes: zelto-cli --help\n");
    return text;
}

QString CommandHelp::optionText(const QCommandLineOption &option)
{
    // The long name has to be the last one: an option made with h and help, in that order, shows
    // as --help.
    const QString name = QStringLiteral("--") + option.names().constLast();
    return option.valueName().isEmpty() ? name : name + QLatin1Char(' ') + option.valueName();
}

int CommandHelp::run(CliContext &context, const QCommandLineParser &)
{
    // Without an argument the program's own help is meant, which show() takes as a null pointer.
    if (context.arguments().isEmpty())
        return show(context.output(), nullptr);
    const CliCommand *command = CommandTable::find(context.arguments().first());
    if (!command)
        return context.output().usage(tr("Unknown command %1").arg(context.arguments().first()));
    return show(context.output(), command);
}

int CommandHelp::show(CliOutput &output, const CliCommand *command)
{
    if (!output.isJson()) {
        output.print(command ? help(*command) : usage());
        return CliOutput::Done;
    }
    if (command) {
        return output.done({ { QStringLiteral("name"), command->name },
                             { QStringLiteral("synopsis"), synopsis(*command).trimmed() },
                             { QStringLiteral("summary"), command->summary },
                             { QStringLiteral("description"), command->description },
                             { QStringLiteral("options"), optionArray(command->options) },
                             { QStringLiteral("example"), command->example } });
    }
    // The list goes under "commands", apart from the "command" key that done() adds to the same
    // object.
    QJsonArray commands;
    for (const CliCommand &entry : CommandTable::commands())
        commands.append(QJsonObject { { QStringLiteral("name"), entry.name },
                                      { QStringLiteral("summary"), entry.summary } });
    return output.done({ { QStringLiteral("options"), optionArray(CommandTable::globalOptions()) },
                         { QStringLiteral("commands"), commands } });
}

QString CommandHelp::optionDescription(const QCommandLineOption &option)
{
    const QStringList defaults = option.defaultValues();
    // --interval reads "seconds between polls (default 60)"; an option without a default keeps its
    // plain description.
    return defaults.isEmpty()
        ? option.description()
        : tr("%1 (default %2)").arg(option.description(), defaults.join(QLatin1Char(',')));
}

QString CommandHelp::optionList(const QList<QCommandLineOption> &options)
{
    QString text;
    for (const QCommandLineOption &option : options)
        text += row(optionText(option), optionDescription(option));
    return text;
}

QJsonArray CommandHelp::optionArray(const QList<QCommandLineOption> &options)
{
    QJsonArray array;
    for (const QCommandLineOption &option : options) {
        QJsonObject entry { { QStringLiteral("name"), QStringLiteral("--") + option.names().constLast() },
                            { QStringLiteral("description"), optionDescription(option) } };
        if (!option.valueName().isEmpty())
            entry.insert(QStringLiteral("value"), option.valueName());
        array.append(entry);
    }
    return array;
}
