// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/clicontext.h"

#include <QObject>
#include <QStringList>

struct CliCommand;
class QCommandLineParser;

// The command line tool: parses the arguments against the command table and runs the command.
// run() returns the exit status.
class ZeltoCli : public QObject
{
    Q_OBJECT
public:
    explicit ZeltoCli(QObject *parent = nullptr);

    int run(const QStringList &arguments);
    // As run(), up to where the command starts its work: the arguments alone are checked.
    int check(const QStringList &arguments);
    // Ends the work under way as if it had been cancelled, for SIGINT and SIGTERM.
    void stop();

private:
    // The command's name: the first argument that is neither an option nor an option's value.
    static QString commandName(const QStringList &arguments);
    void applyGlobalOptions(const QCommandLineParser &parser);
    int start(const QStringList &arguments, bool checkOnly);
    int runCommand(const CliCommand &command, const QCommandLineParser &parser, bool checkOnly);

    CliContext context;
};
