// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/displayunits.h"
#include "common/measurementdefinition.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>

// Which stored measurements go to which CSV file: one device, a UTC range (both ends included), the
// measurement names, the catalogue and units their titles and values are shown in, and how the file says
// what it holds: both choices off keep the file as earlier versions wrote it.
struct MeasurementExportRequest {
    qint64 deviceId = 0;
    QDateTime from;
    QDateTime to;
    // The columns, in this order.
    QStringList names;
    QVector<MeasurementDefinition> definitions;
    DisplayUnits units;
    QString fileName;
    // Time stamps in UTC with their Z, instead of local times without an offset.
    bool utcTimes = false;
    // The display unit after each column title: "CO2 (ppm)".
    bool unitTitles = false;
    // Each value exactly, in the shortest text that reads back as the same number, and times with
    // milliseconds, instead of six significant digits and whole seconds.
    bool fullPrecision = false;
    // Instead of the file, an open device such as standard output, which takes the rows as they are read.
    QIODevice *device = nullptr;
    // Local times with their UTC offset: unambiguous across the clock changes.
    bool localOffsets = false;
};
