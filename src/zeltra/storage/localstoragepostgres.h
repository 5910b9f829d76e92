// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/localstorage.h"
#include "storage/measurementsummary.h"
#include "storage/pendingpoll.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QSqlQuery;

// The store on a PostgreSQL server, shared by every tool that writes to it: the tables in a schema of
// their own, one device row per serial and one type row per name however many tools insert them at
// once, each poll one transaction. open() takes a connection URL (see ServerAddress); the password
// comes from libpq's own sources (PGPASSWORD, ~/.pgpass), never from the URL, so that no password is
// kept where the URL is kept. A poll is one row per device and time, so that sending it again after a
// lost connection stores it once. The schema is made by initialise(), run by its owner; open() only
// checks its version, so that a station's role needs no right to change the database.
class LocalStoragePostgres : public LocalStorage
{
    Q_DECLARE_TR_FUNCTIONS(LocalStoragePostgres)

public:
    LocalStoragePostgres();
    ~LocalStoragePostgres() override;
    LocalStoragePostgres(const LocalStoragePostgres &) = delete;
    LocalStoragePostgres &operator=(const LocalStoragePostgres &) = delete;

    // Why a connection or a write failed: a server out of reach, which may pass by itself, or one that
    // refused it (authentication, rights, certificate, database, schema), which will not.
    enum class Failure { None, Unreachable, Refused };

    static bool isServerUrl(const QString &location);
    // What a new poll runs between its BEGIN and COMMIT, sent whole with its values: one row holding them (the
    // server's triggers keep the summary); for a baseline that runs the same.
    static QStringList pollStatements();
    // Why the address cannot be used as it is; empty when it can.
    static QString urlProblem(const QString &location);

    bool open(const QString &databasePath) override;
    // Creates or upgrades the schema, as its owner, an earlier version's polls moved to the end; what was done
    // in report, else errorText().
    bool initialise(const QString &url, QString &report);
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
    QString failureText() const override { return lastError; }
    // Polls of the file, of any devices, in one transaction, each unless the server holds it already, the
    // devices added where missing: how many were stored, or -1 when none was. A poll of a month no station may
    // make is passed over, so that it holds up none of the others.
    int addPendingPolls(const QVector<PendingPoll> &polls);
    // What the last addPendingPolls passed over, for the operator; empty when it passed over none.
    QString takePassedOverNote() { return std::exchange(passedOverNote, QString()); }
    // Leaves of the polls those the server lacks (of the same device and time), the devices added where missing,
    // so that a batch it holds costs neither its readings nor their writing.
    bool dropStored(QVector<PendingPoll> &polls);

    // Why the last open() failed, for the operator.
    QString errorText() const { return lastError; }
    Failure openFailure() const { return failure; }
    // After a write that failed: whether trying again may help, and the server's reason.
    Failure takeWriteFailure(QString &reason);
    // Whether the role may store polls, as the open connection found.
    bool canWrite() const { return writable; }
    // The address, role and encryption of the open connection, for the operator.
    QString connectionText() const;
    QString host() const { return serverHost; }
    // The open connection, for the owner's upkeep that runs statements of its own.
    QSqlDatabase &connection() { return database; }
    // Whether a query failed since the last call or open(): the loaders cannot tell an empty answer from
    // a server that is gone.
    bool takeQueryFailure() { return std::exchange(queryFailed, false); }

private:
    // Runs on this store's connection as the schema's owner.
    friend class ServerInitialisation;

    bool configure(const QString &url);
    bool connect(const QString &url);
    static bool passesByItself(const QString &reason);
    bool checkSchema();
    bool exec(QSqlQuery &query, const SqlStatement &statement, const QString &description);
    // Prepared once per connection: a poll then sends no PREPARE and no DEALLOCATE.
    bool execReturningId(const SqlStatement &statement, const QString &description, qint64 &id);
    // The id insert returns, or that find returns when the row was there already.
    bool insertOrFind(const SqlStatement &insert, const SqlStatement &find, const QString &description, qint64 &id);
    // A poll the server holds already (same device and time) is not inserted again: inserted is false. Without
    // readings the poll waits for its values.
    bool insertPoll(qint64 deviceId, const MeasurementMetadata &metadata, const QVector<MeasurementReading> *readings,
                    qint64 &measurementId, bool &inserted);
    // The poll reserved under the id, with the readings or, without them, as a poll whose values never came.
    bool storeUnfilled(qint64 measurementId, const QVector<MeasurementReading> *readings);
    bool loadTypeIds();
    // The name's id, the name added when the server has none.
    bool typeIdOf(const QString &name, qint64 &typeId);
    // The device's layout of the readings' names, added when the server has none, and the readings' values
    // as the poll's array literal.
    bool layoutOf(qint64 deviceId, const QVector<MeasurementReading> &readings, int &layoutId, QString &values);
    // The server's id of the device, added when the server has none.
    bool deviceIdOf(const DeviceDetails &device, qint64 &deviceId);
    // Inside a transaction: the polls in one statement.
    bool storeBatch(const QVector<PendingPoll> &polls, int &stored);
    bool makePartitions(const QVector<qint64> &times);
    // The work in a transaction, once more after making the months of the times when the server had none.
    bool storeMakingPartitions(const QVector<qint64> &times, const std::function<bool()> &work);
    bool inTransaction(const std::function<bool()> &work);

    QSqlDatabase database;
    QMap<QString, qint64> typeIds;
    // The server's ids of the devices addPendingPolls met, by serial.
    QHash<QString, qint64> deviceIds;
    // The server's layout ids, by device and type list.
    QHash<QPair<qint64, QString>, int> layoutIds;
    // The device and poll of the ids addMeasurement reserved, until their values come.
    QHash<qint64, QPair<qint64, MeasurementMetadata>> unfilledPolls;
    // The months (year * 12 + month - 1) this connection made or found made.
    QSet<int> madeMonths;
    QString lastError;
    QString passedOverNote;
    Failure failure = Failure::None;
    bool queryFailed = false;
    QString lastQueryState;
    QString queryError;
    QString addressText;
    QString serverHost;
    QString sslMode;
    QString encryption;
    QString roleName;
    bool writable = false;
    bool standby = false;
    MeasurementSummary summary;
};
