// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/storedrangeutils.h"

#include "storage/localstorage.h"

QPair<QDateTime, QDateTime> StoredRangeUtils::lastDay(LocalStorage *storage, qint64 deviceId)
{
    QDateTime last = QDateTime::currentDateTimeUtc();
    if (storage) {
        const QVector<StoredDevice> devices = storage->loadDevices();
        for (const StoredDevice &device : devices) {
            if (device.id == deviceId && device.lastMeasurement.isValid())
                last = device.lastMeasurement.toUTC();
        }
    }
    return { last.addSecs(-24 * 3600), last };
}
