#include "storage/localstoragehandler.h"

#include <QDebug>

LocalStorageHandler::LocalStorageHandler(LocalStorage *storage)
    : localStorage(storage)
{
}

bool LocalStorageHandler::open(const QString &databasePath)
{
    return localStorage->open(databasePath);
}

void LocalStorageHandler::setDevice(const DeviceDetails &device)
{
    deviceId = -1;
    unsigned id = 0;
    if (localStorage->addDevice(device, id))
        deviceId = static_cast<int>(id);
    else
        qWarning() << "Failed to add device to local database";
    qDebug() << Q_FUNC_INFO << "Device database id is" << static_cast<unsigned>(deviceId) << "current device"
             << device.serial;
}

void LocalStorageHandler::addMeasurements(const MeasurementMetadata &metadata,
                                          const QVector<MeasurementReading> &readings)
{
    if (deviceId == -1) {
        qWarning() << "Device details not set yet, can't add measurements yet";
        return;
    }
    // One transaction: a poll is stored with all its values or not at all.
    if (!localStorage->addPoll(static_cast<unsigned>(deviceId), metadata, readings))
        qWarning() << "Failed to add measurements to local database";
}

QVector<MeasurementRecord> LocalStorageHandler::loadMeasurements(const QDateTime &from, const QDateTime &to,
                                                                 unsigned deviceId)
{
    return localStorage->loadMeasurements(from, to, deviceId);
}

LocalStorage *LocalStorageHandler::storage() const
{
    return localStorage;
}
