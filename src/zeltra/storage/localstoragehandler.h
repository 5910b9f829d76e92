// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/devicedetails.h"
#include "common/measurementdefinition.h"
#include "storage/localstorage.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>

// Files every live poll under the device currently connected.
class LocalStorageHandler
{
    Q_DECLARE_TR_FUNCTIONS(LocalStorageHandler)

public:
    // Names beyond the catalogue's that one device may have stored: a device could invent new
    // ones in every poll.
    static constexpr int maxOtherNames = 64;
    // Polls held back while another program holds the store's write lock: a day of polls a second.
    static constexpr int defaultHeldBound = 86400;

    enum class Result {
        Stored,
        // Stored without the readings of names beyond the bound; said once per device.
        StoredWithoutNewNames,
        // Kept in memory, with the polls before it, until the store's write lock frees.
        Held,
        Failed,
    };

    // What a retry of the held polls came to.
    struct LateStore {
        int stored = 0;
        // Failed for a reason other than the lock, with every poll held after them.
        int lost = 0;
    };

    explicit LocalStorageHandler(LocalStorage *storage);

    bool open(const QString &databasePath);
    // The catalogue's measurement names, stored whatever their number.
    void setKnownNames(const QSet<QString> &names);
    // The catalogue's units by measurement name, recorded in the store with each device.
    void setUnits(const QMap<QString, QString> &units);
    static QMap<QString, QString> unitsOf(const QVector<MeasurementDefinition> &definitions);
    void setDevice(const DeviceDetails &device);
    Result addMeasurements(const MeasurementMetadata &metadata, const QVector<MeasurementReading> &readings);
    // Why the last poll failed or was held back: the store and the system's reason.
    QString failureText() const;
    // Writes the held polls, oldest first, until the lock stops one; called before each new poll (which
    // waits behind any still held) and on a timer. Without waiting, the lock is only looked at, so that a
    // window is not held up.
    LateStore storeHeld(bool waitForLock = true);
    // How long a poll waits for another program's lock: SQLite's driver's default unless set.
    void setLockWait(int msecs);
    int heldCount() const;
    void setHeldBound(int polls);
    QVector<MeasurementRecord> loadMeasurements(const QDateTime &from, const QDateTime &to,
                                                qint64 deviceId);
    LocalStorage *storage() const;
    // The last poll stored lost the readings of names beyond the bound.
    bool lastPollDroppedNames() const { return droppedLastPoll; }

private:
    void fileDevice();
    // Drops the readings of names beyond the bound; true when some were dropped.
    bool boundNames(QVector<MeasurementReading> &readings);
    Result hold(const MeasurementMetadata &metadata, const QVector<MeasurementReading> &readings);

    struct HeldPoll {
        unsigned deviceId;
        MeasurementMetadata metadata;
        QVector<MeasurementReading> readings;
    };

    LocalStorage *localStorage;
    DeviceDetails device;
    bool deviceSet = false;
    // -1 while the device is not filed in the store.
    qint64 deviceId = -1;
    QSet<QString> knownNames;
    QMap<QString, QString> units;
    // The device's names beyond the catalogue's, read from the store when the first one comes.
    QSet<QString> otherNames;
    bool otherNamesLoaded = false;
    bool namesDropped = false;
    bool droppedLastPoll = false;
    QString failure;
    QList<HeldPoll> held;
    int heldBound = defaultHeldBound;
    int lockWait = 5000;
    bool boundTold = false;
};
