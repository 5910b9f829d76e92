// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/measurementreading.h"
#include "storage/devicedetails.h"
#include "storage/measurementmetadata.h"
#include "storage/measurementreader.h"
#include "storage/measurementrecord.h"
#include "storage/serverstatus.h"
#include "storage/storeddevice.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class Job;
class LineSampler;
class QObject;

// The store of devices, measurement names and polls.
class LocalStorage
{
public:
    virtual ~LocalStorage() = default;

    virtual bool open(const QString &databasePath) = 0;
    virtual void close() = 0;
    // Finds the device by its serial number or adds it.
    virtual bool addDevice(const DeviceDetails &device, qint64 &deviceId) = 0;
    virtual bool addMeasurement(qint64 deviceId, const MeasurementMetadata &metadata,
                                qint64 &measurementId)
        = 0;
    virtual bool addMeasurementType(const QString &name, qint64 &typeId) = 0;
    // Stores the valid readings, all or none.
    virtual void addMeasurementValues(qint64 measurementId, const QVector<MeasurementReading> &readings)
        = 0;
    // Newest poll first.
    virtual QVector<StoredDevice> loadDevices() = 0;
    // Keyed by poll id.
    virtual QMap<qint64, MeasurementMetadata> loadMeasurementMetadata(qint64 deviceId) = 0;
    // Keyed by type id: every name the device has values for.
    virtual QMap<qint64, QString> loadMeasurementTypes(qint64 deviceId) = 0;
    // Polls between from and to, both included, in the order they were stored.
    virtual QVector<MeasurementRecord> loadMeasurements(const QDateTime &from, const QDateTime &to,
                                                        qint64 deviceId)
        = 0;
    // The time of the poll skipped polls after the device's first at or after from, in time order; invalid
    // when fewer are stored. An index seek and a walk of skipped entries: what a slice of polls ends at.
    virtual QDateTime pollTimeAfter(qint64 deviceId, const QDateTime &from, int skipped) = 0;
    // The polls between from and to, both included, in time order, a batch at a time; a store may give
    // only the readings of names (all of them when empty).
    virtual std::unique_ptr<MeasurementReader> readMeasurements(qint64 deviceId, const QDateTime &from,
                                                                const QDateTime &to, const QStringList &names);
    // Stores one poll, its header and its valid readings, all or none.
    virtual bool addPoll(qint64 deviceId, const MeasurementMetadata &metadata,
                         const QVector<MeasurementReading> &readings)
        = 0;
    // Feeds the sampler with the device's values in its range, as drawn on its columns.
    virtual void loadLines(qint64 deviceId, LineSampler &sampler) = 0;
    // The unit the model's values of each name are stored in, as the catalogue gives it, for the views.
    virtual bool recordUnits(const QString &model, const QMap<QString, QString> &units) = 0;
    // How the polls reach a measurement server; a store without one has none.
    virtual ServerStatus serverStatus() { return {}; }
    // Why the last write failed: the store and the system's reason.
    virtual QString failureText() const = 0;
    // Whether the last write failed only because another process held the store: it may be tried again.
    virtual bool failedOnLock() const { return false; }
    // How long a write waits for another process holding the store; a server waits for its own locks.
    virtual void setBusyWait(int msecs) { Q_UNUSED(msecs) }
    // The work an opened store still needs before long ranges read fast (the summary of a file written
    // by an earlier version), for the caller to run with its progress; nullptr when there is none.
    virtual Job *makeSummaryUpgrade(QObject *parent)
    {
        Q_UNUSED(parent)
        return nullptr;
    }
};
