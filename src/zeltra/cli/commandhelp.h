// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/clicommand.h"

#include <QCoreApplication>
#include <QJsonArray>

class CliOutput;

// The help texts, made from the command table: the program's and each command's.
class CommandHelp
{
    Q_DECLARE_TR_FUNCTIONS(CommandHelp)
public:
    // The program's: its options and the list of commands.
    static QString usage();
    // One line: the command with its options and arguments.
    static QString synopsis(const CliCommand &command);
    // The command's own: synopsis, what it does, its options and an example.
    static QString help(const CliCommand &command);
    // As the help shows an option: --count N.
    static QString optionText(const QCommandLineOption &option);
    // The help command.
    static int run(CliContext &context, const QCommandLineParser &parser);
    // The command's help, or the program's without one; under --json as an object.
    static int show(CliOutput &output, const CliCommand *command);

private:
    static QString optionList(const QList<QCommandLineOption> &options);
    static QJsonArray optionArray(const QList<QCommandLineOption> &options);
    static QString optionDescription(const QCommandLineOption &option);
};
