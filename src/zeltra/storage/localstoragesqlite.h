// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/localstorage.h"
#include "storage/measurementsummary.h"
#include "storage/pendingpoll.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSqlDatabase>

#include <functional>

class QSqlError;
class QSqlQuery;

// The store in an SQLite file, on a connection of its own.
class LocalStorageSqlite : public LocalStorage
{
public:
    LocalStorageSqlite();
    ~LocalStorageSqlite() override;
    LocalStorageSqlite(const LocalStorageSqlite &) = delete;
    LocalStorageSqlite &operator=(const LocalStorageSqlite &) = delete;

    bool open(const QString &databasePath) override;
    void close() override;
    bool addDevice(const DeviceDetails &device, qint64 &deviceId) override;
    bool addMeasurement(qint64 deviceId, const MeasurementMetadata &metadata,
                        qint64 &measurementId) override;
    // The name is looked for in the file first; only inside a write transaction (a poll's) does no other
    // process add it in between.
    bool addMeasurementType(const QString &name, qint64 &typeId) override;
    void addMeasurementValues(qint64 measurementId, const QVector<MeasurementReading> &readings) override;
    QVector<StoredDevice> loadDevices() override;
    QMap<qint64, MeasurementMetadata> loadMeasurementMetadata(qint64 deviceId) override;
    QMap<qint64, QString> loadMeasurementTypes(qint64 deviceId) override;
    QVector<MeasurementRecord> loadMeasurements(const QDateTime &from, const QDateTime &to,
                                                qint64 deviceId) override;
    QDateTime pollTimeAfter(qint64 deviceId, const QDateTime &from, int skipped) override;
    bool addPoll(qint64 deviceId, const MeasurementMetadata &metadata,
                 const QVector<MeasurementReading> &readings) override;
    void loadLines(qint64 deviceId, LineSampler &sampler) override;
    bool recordUnits(const QString &model, const QMap<QString, QString> &units) override;
    QString failureText() const override;
    bool failedOnLock() const override;
    void setBusyWait(int msecs) override;
    Job *makeSummaryUpgrade(QObject *parent) override;
    // For the upgrade: the next slice of polls into the summary (lastId the last one summarised since,
    // newestId the newest stored), and taking the summary into use once it holds them all.
    bool upgradeSummarySlice(qint64 &lastId, qint64 &newestId);
    bool useSummary();

    // Starts the mark of polls sent, once, after the polls stored so far, which stay local; a file that
    // gained a mark at every start keeps its first.
    bool prepareSentMark();
    // The oldest polls after the last one marked sent.
    QVector<PendingPoll> pendingPolls(int limit);
    qint64 pendingCount();
    // The oldest polls after that one, in the order stored.
    bool pollsAfter(qint64 measurementId, int limit, QVector<PendingPoll> &polls);
    // The same without their readings, and the readings of such polls.
    bool pollHeadersAfter(qint64 measurementId, int limit, QVector<PendingPoll> &polls);
    bool addReadings(QVector<PendingPoll> &polls);
    // -1 when the file fails.
    qint64 pollCount();
    bool markSent(qint64 measurementId);

private:
    bool createFile(const QString &databasePath);
    bool openFile(const QString &databasePath);
    static QString place(const QString &made, const QString &databasePath);
    // Why the file's folder cannot be written; empty when it can.
    static QString folderProblem(const QString &databasePath);
    bool createTables();
    // Each statement with what it does, until one fails.
    bool execAll(const QList<QPair<QString, QString>> &statements);
    bool hasTables() const;
    void createIndexes();
    void createViews();
    void replaceOldViews();
    void keepUnitsPerModel();
    void useWriteAheadLog();
    void noteFailure(const QSqlError &error);
    bool execQuery(QSqlQuery &query, const QString &description);
    bool execQuery(QSqlQuery &query, const SqlStatement &statement, const QString &description);
    bool execInsert(QSqlQuery &query, const QString &description, qint64 &id);
    bool findDevice(const DeviceDetails &device, qint64 &deviceId);
    bool insertDevice(const DeviceDetails &device, qint64 &deviceId);
    bool loadMeasurementTypeCache();
    bool insertValues(qint64 measurementId, const QVector<MeasurementReading> &readings);
    bool summarise(qint64 deviceId, qint64 time, qint64 measurementId,
                   const QVector<MeasurementReading> &readings);
    MeasurementSummary::TypeNames typeNames() const;
    // The device's polls in the range without their values, in id order, and their ids.
    QVector<MeasurementRecord> loadPolls(const QDateTime &from, const QDateTime &to, qint64 deviceId,
                                         QVector<qint64> &ids);
    // The values of the polls of ids, into the records at the same places.
    void loadValues(const QVector<qint64> &ids, QVector<MeasurementRecord> &records);
    // Runs work in one transaction; on failure rolls back and restores the type cache.
    bool inTransaction(const std::function<bool()> &work);

    QSqlDatabase database;
    QMap<QString, qint64> measurementTypeIds;
    MeasurementSummary summary;
    QString failure;
    QString failureReason;
    bool lockFailure = false;
};
