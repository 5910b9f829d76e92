// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>

class CliContext;
class QCommandLineParser;

// push: every poll of a measurement file that a server lacks, such as the history kept before the
// server was chosen.
class PushCommand
{
    Q_DECLARE_TR_FUNCTIONS(PushCommand)
public:
    static int run(CliContext &context, const QCommandLineParser &parser);
};
