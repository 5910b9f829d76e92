// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>

class CliContext;
class QCommandLineParser;

// devices: what the measurement database holds of each device, for a person, a script and the shell
// completion of export's --device and --types.
class StoredDevicesCommand
{
    Q_DECLARE_TR_FUNCTIONS(StoredDevicesCommand)
public:
    static int run(CliContext &context, const QCommandLineParser &parser);
};
