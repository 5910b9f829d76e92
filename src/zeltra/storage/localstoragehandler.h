#pragma once

#include "storage/devicedetails.h"
#include "storage/localstorage.h"

// Files every live poll under the device currently connected.
class LocalStorageHandler
{
public:
    explicit LocalStorageHandler(LocalStorage *storage);

    bool open(const QString &databasePath);
    void setDevice(const DeviceDetails &device);
    void addMeasurements(const MeasurementMetadata &metadata, const QVector<MeasurementReading> &readings);
    QVector<MeasurementRecord> loadMeasurements(const QDateTime &from, const QDateTime &to,
                                                unsigned deviceId);
    LocalStorage *storage() const;

private:
    LocalStorage *localStorage;
    // -1 while no device is set.
    int deviceId = -1;
};
