// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/devicedetails.h"

#include <QDateTime>

// A device row read back, with the UTC times of its oldest and newest stored poll (null without polls).
struct StoredDevice : DeviceDetails {
    qint64 id = 0;
    QDateTime firstMeasurement;
    QDateTime lastMeasurement;
};

Q_DECLARE_TYPEINFO(StoredDevice, Q_MOVABLE_TYPE);
