// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/localstorage.h"
#include "storage/localstoragepostgres.h"
#include "storage/localstoragesqlite.h"

#include <QCoreApplication>
#include <QElapsedTimer>

// Polls for a server that may be out of reach: each is kept in the local file first, then sent with every
// poll the server still lacks, oldest first; the file marks how far the server has taken them, and the
// server keeps one poll per device and time, so a poll sent twice is stored once. Reads go to the server,
// where every station's polls are, while it answers; otherwise to the file. The ids of the file's devices
// carry localIdTag, so that every id names a device in one of the two.
class LocalStorageRelay : public LocalStorage
{
    Q_DECLARE_TR_FUNCTIONS(LocalStorageRelay)

public:
    // Far above any id a server or file hands out, so that both kinds of id stay apart.
    static constexpr qint64 localIdTag = qint64(1) << 62;
    static constexpr qint64 defaultRetryMSecs = 30000;

    explicit LocalStorageRelay(const QString &serverUrl);

    // Opens the local file; a server out of reach is tried again at later polls.
    bool open(const QString &databasePath) override;
    void close() override;
    bool addDevice(const DeviceDetails &device, qint64 &deviceId) override;
    bool addMeasurement(qint64 deviceId, const MeasurementMetadata &metadata,
                        qint64 &measurementId) override;
    bool addMeasurementType(const QString &name, qint64 &typeId) override;
    void addMeasurementValues(qint64 measurementId, const QVector<MeasurementReading> &readings) override;
    QVector<StoredDevice> loadDevices() override;
    QMap<qint64, MeasurementMetadata> loadMeasurementMetadata(qint64 deviceId) override;
    QMap<qint64, QString> loadMeasurementTypes(qint64 deviceId) override;
    QVector<MeasurementRecord> loadMeasurements(const QDateTime &from, const QDateTime &to,
                                                qint64 deviceId) override;
    QDateTime pollTimeAfter(qint64 deviceId, const QDateTime &from, int skipped) override;
    std::unique_ptr<MeasurementReader> readMeasurements(qint64 deviceId, const QDateTime &from, const QDateTime &to,
                                                        const QStringList &names) override;
    bool addPoll(qint64 deviceId, const MeasurementMetadata &metadata,
                 const QVector<MeasurementReading> &readings) override;
    void loadLines(qint64 deviceId, LineSampler &sampler) override;
    bool recordUnits(const QString &model, const QMap<QString, QString> &units) override;
    ServerStatus serverStatus() override;
    // The file's: a poll is stored once the file has it.
    QString failureText() const override;
    bool failedOnLock() const override;
    void setBusyWait(int msecs) override;
    Job *makeSummaryUpgrade(QObject *parent) override;

    // Sends what the server lacks, reconnecting first when the last try is long enough ago, or at once
    // when a connection that worked broke; true when nothing is left to send.
    bool sendPending();
    bool serverReachable() const;
    void setRetryInterval(qint64 msecs);
    // Why the server was last out of reach, or refused the polls.
    QString errorText() const;
    LocalStorageSqlite &file();

private:
    bool sendBatches();
    bool reachServer();
    void loseServer(const QString &reason, bool refused = false);
    // A server that answers but does not take the polls: reads still go to it.
    bool refuseWrites(const QString &reason);
    bool mayWrite();
    void warn(const QString &reason);
    // The device last added and the units last recorded, once the server takes writes.
    void recordOnServer();
    // The file answers a tagged id, the server any other while it answers; nullptr: nobody.
    LocalStorage *storeFor(qint64 &deviceId);
    // False, and the server taken as gone, when it failed a query since the last call: the next reads go
    // to the file.
    bool serverAnswered();
    // Runs a read on the store that holds the device; empty when there is none.
    template<class Result, class Read> Result readFrom(qint64 deviceId, Read read)
    {
        LocalStorage *store = storeFor(deviceId);
        if (!store)
            return Result();
        server.takeQueryFailure();
        Result result = read(*store, deviceId);
        if (store == &server)
            serverAnswered();
        return result;
    }

    QString localFile;
    QString url;
    LocalStorageSqlite local;
    LocalStoragePostgres server;
    bool connected = false;
    QElapsedTimer lastTry;
    qint64 retryMSecs = defaultRetryMSecs;
    QString lastError;
    bool refused = false;
    bool writesRefused = false;
    QDateTime keptSince;
    qint64 caughtUp = 0;
    DeviceDetails lastDevice;
    QString unitsModel;
    QMap<QString, QString> units;
};
