// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/measurementreading.h"
#include "storage/measurementrecord.h"

#include <QDateTime>
#include <QStringList>

// The small polls the store tests write and read back.
class StoredPolls
{
public:
    // On the tests' one day, 2023-05-17.
    static QDateTime utc(int hour, int minute = 0);
    static MeasurementReading reading(const QString &name, double value, bool valid = true);
    static QStringList names(const MeasurementRecord &record);
};
