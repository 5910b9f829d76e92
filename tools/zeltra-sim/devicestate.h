// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "devicelog.h"
#include "deviceparameters.h"
#include "measurementmodel.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <random>

struct SimOptions;

// Everything the device remembers, drawn from the seed.
class DeviceState
{
public:
    static constexpr int eepromSize = 65536;
    static constexpr int eepromBlockSize = 64;

    explicit DeviceState(const SimOptions &options);

    QDateTime clock() const;
    void setClock(const QDateTime &time);
    // The measurement line's text after "meas=".
    // With names to invent, each line adds that many never reported before.
    QString measurementLine();

    // An image received in full: the software version goes up by one in its last part.
    void installFirmware(const QByteArray &image);
    // Writes log.txt, eeprom.bin and firmware.bin into dir.
    bool dump(const QString &dir) const;

    std::mt19937 random;
    MeasurementModel model;
    DeviceParameters parameters;
    DeviceLog log;
    QByteArray eeprom;
    QByteArray firmware;
    bool logOption;
    QStringList missingCommands;
    bool drift;

private:
    qint64 clockOffsetMs = 0;
    int inventNames;
    int namesInvented = 0;
};
