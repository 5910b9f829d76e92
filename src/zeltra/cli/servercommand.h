// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>

class CliContext;
class QCommandLineParser;

// init-server: the schema on a measurement server, made or upgraded by its owner.
class ServerCommand
{
    Q_DECLARE_TR_FUNCTIONS(ServerCommand)
public:
    static int initialise(CliContext &context, const QCommandLineParser &parser);
};
