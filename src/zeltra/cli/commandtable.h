// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/clicommand.h"

#include <QCoreApplication>
#include <QVector>

// Every command of zelto-cli and the global options, which are taken before or after the command.
// A new command is one more entry in commands().
class CommandTable
{
    Q_DECLARE_TR_FUNCTIONS(CommandTable)
public:
    static const QVector<CliCommand> &commands();
    static const QList<QCommandLineOption> &globalOptions();
    // nullptr for a name no command has.
    static const CliCommand *find(const QString &name);
    // An argument such as --port that takes the next one as its value, of any command.
    static bool takesValue(const QString &argument);

private:
    static QVector<CliCommand> deviceCommands();
    static QVector<CliCommand> configurationCommands();
    static QVector<CliCommand> memoryCommands();
    static QVector<CliCommand> dataCommands();
    static QVector<CliCommand> serverCommands();
    static QCommandLineOption unitsOption();
    static QCommandLineOption temperatureOption();
    static QCommandLineOption utcOption();
    static QCommandLineOption outputOption(const QString &description);
};
