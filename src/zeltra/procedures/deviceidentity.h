// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// Who the device is and how it is, as the window shows it after connecting.
struct DeviceIdentity {
    // The model as the device names itself, the catalogue's key.
    QString unitModel;
    QString model;
    QString serial;
    QString swVersion;
    QString hwVersion;
    QString health;
    QString measurementState;
    QDateTime clock;
};
