// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

// A device's identity; the database recognises a device by its serial number alone.
struct DeviceDetails {
    QString swVersion;
    QString hwVersion;
    QString serial;
    QString model;
};

Q_DECLARE_TYPEINFO(DeviceDetails, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(DeviceDetails)
