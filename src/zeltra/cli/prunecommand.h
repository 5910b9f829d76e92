// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDateTime>

class CliContext;
class PruneTarget;
class QCommandLineParser;

// prune: the polls stored before a time removed from a server, by its owner, or from a file.
class PruneCommand
{
    Q_DECLARE_TR_FUNCTIONS(PruneCommand)
public:
    static int run(CliContext &context, const QCommandLineParser &parser);
    static int check(CliContext &context, const QCommandLineParser &parser);

private:
    static int parse(CliContext &context, const QCommandLineParser &parser, QDateTime &before);
    static int pruneServer(CliContext &context, const QCommandLineParser &parser, const QDateTime &before);
    static int pruneFile(CliContext &context, const QCommandLineParser &parser, const QDateTime &before);
    static int prune(CliContext &context, PruneTarget &target, const QCommandLineParser &parser,
                     const QDateTime &before);
};
