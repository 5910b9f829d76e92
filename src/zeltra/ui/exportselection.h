// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QtGlobal>

// What the operator chose to export: one device, a UTC time range, type id -> measurement name, and the
// file's choices.
struct ExportSelection {
    QDateTime from;
    QDateTime to;
    quint32 deviceId = 0;
    QMap<unsigned, QString> measurementTypes;
    // How the file says what it holds: UTC time stamps with their Z, the unit in each column title.
    bool utcTimes = false;
    bool unitTitles = false;
};
