// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CliContext;
class QCommandLineParser;

// One command of zelto-cli, as its parser, its help, the shell completion and the manual page's
// check read it.
struct CliCommand {
    // What the arguments after the command are; the parser checks their count, the completion offers them.
    enum class Arguments {
        None,
        // Exactly one file.
        File,
        // Exactly one server address.
        Address,
        // Any number of the catalogue's aliases.
        Aliases,
        // At least one ALIAS=VALUE.
        Assignments,
        // At most one command's name.
        Command,
    };
    using Handler = std::function<int(CliContext &context, const QCommandLineParser &parser)>;

    QString name;
    QList<QCommandLineOption> options;
    // Option names the command cannot go without.
    QStringList required;
    Arguments arguments = Arguments::None;
    // The arguments as the synopsis shows them, such as "[ALIAS...]".
    QString argumentSynopsis;
    // One line for the command list.
    QString summary;
    // What it does, for its own help.
    QString description;
    // A whole command line.
    QString example;
    Handler handler;
    // What the handler checks of the options before it starts work, for a check of the arguments that
    // touches no device, file or server; none when the handler checks nothing before it starts.
    Handler check = nullptr;
};
