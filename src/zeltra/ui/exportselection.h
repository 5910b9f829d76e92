// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the operator chose to export: one device, a UTC time range, the measurement names in the order of
// their columns, and the file's choices.
struct ExportSelection {
    QDateTime from;
    QDateTime to;
    quint32 deviceId = 0;
    QStringList measurementTypes;
    // How the file says what it holds: UTC time stamps with their Z, the unit in each column title, every
    // digit of each value and times with milliseconds.
    bool utcTimes = false;
    bool unitTitles = false;
    bool fullPrecision = false;
    // Local time stamps with their UTC offset; UTC ones take precedence.
    bool localOffsets = false;
};
