// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/configurationprofile.h"

#include <QCoreApplication>

class CliContext;
class QCommandLineParser;

// get, set and apply: the device's configuration as profiles; aliases: what the catalogue names.
class ConfigurationCommands
{
    Q_DECLARE_TR_FUNCTIONS(ConfigurationCommands)
public:
    static int get(CliContext &context, const QCommandLineParser &parser);
    static int set(CliContext &context, const QCommandLineParser &parser);
    static int apply(CliContext &context, const QCommandLineParser &parser);
    // The catalogue's aliases, without asking a device: for the shell's completion and for scripts.
    static int aliases(CliContext &context, const QCommandLineParser &parser);

private:
    // The values of set, or else those of the profile; nothing is sent unless all of them pass.
    static int send(CliContext &context, const QVector<ConfigurationProfile::Value> &values,
                    const QByteArray &profile, bool commit);
};
