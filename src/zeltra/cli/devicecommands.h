// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>

// Declares the device commands as static functions of one shape: each takes the context and the
// parsed options and returns an exit status, zero for success, keeping no state between calls.
class CliContext;
class QCommandLineParser;

// The commands that each run one device operation: identity, log, clock, EEPROM and firmware.
class DeviceCommands
{
    // Gives the class its own tr() with this name as translation context, without deriving from
    // QObject.
    Q_DECLARE_TR_FUNCTIONS(DeviceCommands)
public:
    static int info(CliContext &context, const QCommandLineParser &parser);
    static int readLog(CliContext &context, const QCommandLineParser &parser);
    static int eraseLog(CliContext &context, const QCommandLineParser &parser);
    static int commit(CliContext &context, const QCommandLineParser &parser);
    static int clock(CliContext &context, const QCommandLineParser &parser);
    static int backup(CliContext &context, const QCommandLineParser &parser);
    static int restore(CliContext &context, const QCommandLineParser &parser);
    static int firmware(CliContext &context, const QCommandLineParser &parser);
};
