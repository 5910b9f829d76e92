// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineOption>
#include <QString>

// The bash completion script of zelto-cli, made from the command table: commands, options, the
// values an option takes (files, serial ports, its choices, the database's serial numbers and
// measurement names), files and the catalogue's aliases as
// arguments.
class BashCompletion
{
public:
    enum class Value {
        None,
        File,
        Port,
        Choice,
        // A serial number of the database's devices.
        Serial,
        // A comma-separated list of the database's measurement names.
        Types,
        // Free text, such as a number or a time: nothing to offer.
        Text,
    };

    static QString script();
    // What an option's value is, from its value name: FILE, PATH, SERIAL, A,B or choices such as ppm|ugm3.
    static Value valueOf(const QCommandLineOption &option);

private:
    static QString valueCases();
    static QString optionCases();
    static QString argumentCases();
};
