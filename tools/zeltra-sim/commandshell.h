// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>

#include <random>

class DeviceState;

// Carries out one command line of the device shell.
class CommandShell
{
public:
    struct Reply {
        enum class Action { None, Reboot, ReceiveBlock };

        // The answer lines, each ending in CR LF; the prompt is not part of it.
        QString text;
        Action action = Action::None;
        int block = -1;
    };

    // badEntry: a log entry whose CRC is always wrong; -1 for none.
    CommandShell(DeviceState &state, double badChecksumRate, int badEntry, std::mt19937 &random);

    Reply execute(const QString &line);

private:
    QString show(const QString &name);
    QString set(const QString &assignment);
    QString date(const QString &argument);
    QString log(const QString &argument);
    Reply eeprom(const QString &argument) const;
    static int blockNumber(const QString &text);

    DeviceState &state;
    double badChecksumRate;
    int badEntry;
    std::mt19937 &random;
    // Log entries read before: only a first read is ever sent with a wrong CRC.
    QSet<int> entriesRead;
};
