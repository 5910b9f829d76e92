// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/localstorage.h"
#include "storage/measurementsummary.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <utility>

class QSqlQuery;

// The store on a PostgreSQL server, shared by every tool that writes to it: the four tables in
// a schema of their own, one device row per serial and one type row per name however many tools
// insert them at once, each poll one transaction. open() takes a connection URL,
// postgresql://user@host:port/dbname; the password comes from libpq's own sources (PGPASSWORD,
// ~/.pgpass), never from the URL, so that no password is kept where the URL is kept. A poll is one
// row per device and time, so that sending it again after a lost connection stores it once.
class LocalStoragePostgres : public LocalStorage
{
public:
    LocalStoragePostgres();
    ~LocalStoragePostgres() override;
    LocalStoragePostgres(const LocalStoragePostgres &) = delete;
    LocalStoragePostgres &operator=(const LocalStoragePostgres &) = delete;

    static bool isServerUrl(const QString &location);
    // Why the address cannot be used as it is; empty when it can.
    static QString urlProblem(const QString &location);

    bool open(const QString &databasePath) override;
    void close() override;
    bool addDevice(const DeviceDetails &device, unsigned &deviceId) override;
    bool addMeasurement(unsigned deviceId, const MeasurementMetadata &metadata,
                        unsigned &measurementId) override;
    bool addMeasurementType(const QString &name, unsigned &typeId) override;
    void addMeasurementValues(unsigned measurementId, const QVector<MeasurementReading> &readings) override;
    QVector<StoredDevice> loadDevices() override;
    QMap<unsigned, MeasurementMetadata> loadMeasurementMetadata(unsigned deviceId) override;
    QMap<unsigned, QString> loadMeasurementTypes(unsigned deviceId) override;
    QVector<MeasurementRecord> loadMeasurements(const QDateTime &from, const QDateTime &to,
                                                unsigned deviceId) override;
    bool addPoll(unsigned deviceId, const MeasurementMetadata &metadata,
                 const QVector<MeasurementReading> &readings) override;
    void loadLines(unsigned deviceId, LineSampler &sampler) override;

    // Why the last open() failed, for the operator.
    QString errorText() const { return lastError; }
    // Whether a query failed since the last call or open(): the loaders cannot tell an empty answer from
    // a server that is gone.
    bool takeQueryFailure() { return std::exchange(queryFailed, false); }

private:
    bool configure(const QString &url);
    bool createSchema();
    bool exec(QSqlQuery &query, const QString &description);
    bool execReturningId(QSqlQuery &query, const QString &description, unsigned &id);
    // A poll the server holds already (same device and time) is not inserted again: inserted is false.
    bool insertPoll(unsigned deviceId, const MeasurementMetadata &metadata, unsigned &measurementId,
                    bool &inserted);
    bool loadTypeIds();
    bool insertValues(unsigned measurementId, const QVector<MeasurementReading> &readings);
    bool inTransaction(const std::function<bool()> &work);

    QSqlDatabase database;
    QMap<QString, unsigned> typeIds;
    QString lastError;
    bool queryFailed = false;
    MeasurementSummary summary;
};
