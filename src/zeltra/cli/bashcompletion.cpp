// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/bashcompletion.h"

#include "cli/commandtable.h"

#include <QMap>
#include <QRegularExpression>

namespace
{

// Builds the bash completion script by replacing the @...@ marks of a fixed template with word
// lists and case branches made from CommandTable. valueOf sorts an option by its value name, and
// valueCases, optionCases and argumentCases turn the table into bash branches that script puts in
// place. The finished bash function walks the words before the cursor to find the command, the
// database, the catalogue and the device, then offers matches for the current word. Aliases and
// stored names are not written into the script: it runs the program again for them at completion
// time.
const char *const templateText = R"(# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for zelto-cli, made from its command table.

_zelto_cli_ports()
{
    local port
    for port in /dev/serial/by-id/* /dev/ttyUSB* /dev/ttyACM* /dev/ttyAMA* /dev/ttyS* /dev/rfcomm*; do
        [[ -e $port ]] && printf '%s\n' "$port"
    done
}

_zelto_cli_files()
{
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$1"))
}

# What the measurement database of the command line holds: serial, model and names, apart by tabs.
_zelto_cli_stored()
{
    "${COMP_WORDS[0]}" "${database[@]}" --quiet devices 2>/dev/null
}

# The stored names of the device given (of every device without one) after the names already listed.
_zelto_cli_types()
{
    local listed= names
    [[ $1 == *,* ]] && listed=${1%,*},
    names=$(_zelto_cli_stored | awk -F '\t' -v device="$device" 'device == "" || $1 == device { gsub(",", " ", $3); print $3 }')
    compopt -o nospace 2>/dev/null
    COMPREPLY=($(compgen -P "$listed" -W "$names" -- "${1##*,}"))
}

_zelto_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local valued=" @VALUED@ "
    local command= catalogue=() database=() device= i word
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $valued == *" $word "* ]]; then
            [[ $word == --catalogue ]] && catalogue=(--catalogue "${COMP_WORDS[i+1]}")
            [[ $word == --database ]] && database=(--database "${COMP_WORDS[i+1]}")
            [[ $word == --device ]] && device=${COMP_WORDS[i+1]}
            i=$((i + 1))
        elif [[ $word != -* && -z $command ]]; then
            command=$word
        fi
    done
    COMPREPLY=()
    case $prev in
@VALUES@    esac
    if [[ $cur == -* ]]; then
        local options="@GLOBAL@"
        case $command in
@OPTIONS@        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
    "") COMPREPLY=($(compgen -W "@COMMANDS@" -- "$cur")) ;;
@ARGUMENTS@    esac
}

complete -F _zelto_cli zelto-cli
)";

QString optionWords(const QList<QCommandLineOption> &options)
{
    QStringList words;
    for (const QCommandLineOption &option : options) {
        // Short and long names are both offered: an option named "d" and "device" gives "-d
        // --device".
        for (const QString &name : option.names())
            words.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    }
    return words.join(QLatin1Char(' '));
}

// An option that several commands share comes out once for each of them, so the callers have to
// drop the repeats.
QList<QCommandLineOption> everyOption()
{
    QList<QCommandLineOption> options = CommandTable::globalOptions();
    for (const CliCommand &command : CommandTable::commands())
        options += command.options;
    return options;
}

QString commandNames()
{
    QStringList names;
    for (const CliCommand &command : CommandTable::commands())
        names.append(command.name);
    return names.join(QLatin1Char(' '));
}

} // namespace

QString BashCompletion::script()
{
    QStringList valued;
    for (const QCommandLineOption &option : everyOption()) {
        // The script skips the word after each of these options, so that a value is not mistaken
        // for the command. The last name is taken as the long one, so the table has to list a
        // short name before it.
        if (valueOf(option) != Value::None)
            valued.append(QStringLiteral("--") + option.names().constLast());
    }
    valued.removeDuplicates();
    // The texts for @VALUES@, @OPTIONS@ and @ARGUMENTS@ end each branch with a newline, which
    // keeps the "esac" behind the mark on a line of its own. The template is read as Latin-1 and
    // should therefore stay within ASCII.
    return QString::fromLatin1(templateText)
        .replace(QStringLiteral("@VALUED@"), valued.join(QLatin1Char(' ')))
        .replace(QStringLiteral("@VALUES@"), valueCases())
        .replace(QStringLiteral("@GLOBAL@"), optionWords(CommandTable::globalOptions()))
        .replace(QStringLiteral("@OPTIONS@"), optionCases())
        .replace(QStringLiteral("@COMMANDS@"), commandNames())
        .replace(QStringLiteral("@ARGUMENTS@"), argumentCases());
}

BashCompletion::Value BashCompletion::valueOf(const QCommandLineOption &option)
{
    const QString name = option.valueName();
    if (name.isEmpty())
        return Value::None;
    // Any value name containing FILE counts, while the names tested below must match in full.
    if (name.contains(QLatin1String("FILE")))
        return Value::File;
    if (name == QLatin1String("PATH"))
        return Value::Port;
    if (name == QLatin1String("SERIAL"))
        return Value::Serial;
    if (name == QLatin1String("A,B"))
        return Value::Types;
    // At least two alternatives are needed: "ppm|ugm3" is a choice, a lone "ppm" is free text.
    // Allowing just lower-case letters and digits also keeps characters special to the shell out
    // of the quoted word list that valueCases writes.
    if (QRegularExpression(QStringLiteral("^[a-z0-9]+(\\|[a-z0-9]+)+$")).match(name).hasMatch())
        return Value::Choice;
    return Value::Text;
}

QString BashCompletion::valueCases()
{
    // One case per kind of value; the choices one per option.
    QMap<Value, QStringList> byKind;
    // Keyed by option name, so if two commands give the same option different choices, those of
    // the later command replace the earlier ones.
    QMap<QString, QString> choices;
    for (const QCommandLineOption &option : everyOption()) {
        const QString name = QStringLiteral("--") + option.names().constLast();
        const Value value = valueOf(option);
        // "ppm|ugm3" becomes "ppm ugm3", the blank-separated list that compgen -W expects.
        if (value == Value::Choice)
            choices.insert(name, option.valueName().replace(QLatin1Char('|'), QLatin1Char(' ')));
        else if (value != Value::None && !byKind.value(value).contains(name))
            byKind[value].append(name);
    }
    QString text;
    // A kind without options is left out, because a case branch with an empty pattern is a syntax
    // error in bash. Names of one kind share a branch, as in "--one|--two) ...; return ;;".
    const auto add = [&](Value value, const QString &action) {
        if (byKind.contains(value))
            text += QStringLiteral("    %1) %2; return ;;\n")
                        .arg(byKind.value(value).join(QLatin1Char('|')), action);
    };
    // When no serial port matches what is typed, COMPREPLY is empty, the arithmetic test fails and
    // file names are offered instead.
    add(Value::Port,
        QStringLiteral("COMPREPLY=($(compgen -W \"$(_zelto_cli_ports)\" -- \"$cur\"))\n"
                       "        ((${#COMPREPLY[@]})) || _zelto_cli_files \"$cur\""));
    add(Value::File, QStringLiteral("_zelto_cli_files \"$cur\""));
    add(Value::Serial,
        QStringLiteral("COMPREPLY=($(compgen -W \"$(_zelto_cli_stored | cut -f 1)\" -- \"$cur\"))"));
    add(Value::Types, QStringLiteral("_zelto_cli_types \"$cur\""));
    for (auto choice = choices.cbegin(); choice != choices.cend(); ++choice)
        text += QStringLiteral("    %1) COMPREPLY=($(compgen -W \"%2\" -- \"$cur\")); return ;;\n")
                    .arg(choice.key(), choice.value());
    // The ":" does nothing, but the branch still returns. Without it the script would go on and
    // offer commands or arguments where a free value belongs.
    add(Value::Text, QStringLiteral(":"));
    return text;
}

// Each branch appends to the global options already in $options, and the leading blank keeps the
// two lists apart. A command without options of its own gets no branch and offers the global ones
// alone.
QString BashCompletion::optionCases()
{
    QString text;
    for (const CliCommand &command : CommandTable::commands()) {
        if (!command.options.isEmpty())
            text += QStringLiteral("        %1) options+=\" %2\" ;;\n")
                        .arg(command.name, optionWords(command.options));
    }
    return text;
}

QString BashCompletion::argumentCases()
{
    // Bash expands this while completing, not now: it runs the program as the operator typed it,
    // passing on any --catalogue given, so the aliases come from the catalogue in use. Error
    // output is dropped to keep it off the prompt.
    const QString aliases = QStringLiteral("$(\"${COMP_WORDS[0]}\" \"${catalogue[@]}\" aliases 2>/dev/null)");
    // None and Address have no entry, so their commands get no branch and nothing is offered. For
    // assignments, -S = adds the equals sign and nospace keeps the cursor right behind it, ready
    // for the value.
    const QMap<CliCommand::Arguments, QString> actions {
        { CliCommand::Arguments::File, QStringLiteral("_zelto_cli_files \"$cur\"") },
        { CliCommand::Arguments::Aliases,
          QStringLiteral("COMPREPLY=($(compgen -W \"%1\" -- \"$cur\"))").arg(aliases) },
        { CliCommand::Arguments::Assignments,
          QStringLiteral(
              "compopt -o nospace 2>/dev/null\n        COMPREPLY=($(compgen -S = -W \"%1\" -- \"$cur\"))")
              .arg(aliases) },
        { CliCommand::Arguments::Command,
          QStringLiteral("COMPREPLY=($(compgen -W \"%1\" -- \"$cur\"))").arg(commandNames()) },
    };
    // Commands are grouped by kind so that those with the same arguments share one branch, as in
    // "one|two) ... ;;".
    QMap<CliCommand::Arguments, QStringList> commands;
    for (const CliCommand &command : CommandTable::commands())
        commands[command.arguments].append(command.name);
    QString text;
    for (auto action = actions.cbegin(); action != actions.cend(); ++action) {
        if (commands.contains(action.key()))
            text += QStringLiteral("    %1) %2 ;;\n")
                        .arg(commands.value(action.key()).join(QLatin1Char('|')), action.value());
    }
    return text;
}
