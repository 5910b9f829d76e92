// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/measurementreading.h"
#include "storage/devicedetails.h"
#include "storage/measurementmetadata.h"

#include <QVector>

// A poll kept in the measurement file for a server, with its device.
struct PendingPoll {
    qint64 id;
    DeviceDetails device;
    MeasurementMetadata metadata;
    QVector<MeasurementReading> readings;
};
