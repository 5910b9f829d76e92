// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/localstoragesqlite.h"

#include "common/logcategories.h"
#include "storage/linesampler.h"
#include "storage/localstoragerows.h"
#include "storage/summaryupgrade.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace
{

const QStringList tableNames
    = { QStringLiteral("device"), QStringLiteral("measurement_type"), QStringLiteral("measurement_metadata"),
        QStringLiteral("measurement_value") };

qint64 toUtcMSecs(const QDateTime &dateTime)
{
    return dateTime.toMSecsSinceEpoch();
}

QDateTime fromUtcMSecs(const QVariant &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

// The view's time, as the index on it has it, so that a dashboard's time range reads only its polls.
const QString viewTime = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%fZ', timestamp / 1000.0, 'unixepoch')");

// The same views as the server's, for the same dashboard queries; times are ISO 8601 text in UTC.
QVector<QPair<QString, QString>> views()
{
    return {
        // The polls first (CROSS JOIN keeps SQLite's order), so that a file without statistics still starts
        // from the time index rather than from every value.
        { QStringLiteral("measurements"),
          QStringLiteral("SELECT %1 AS time, d.serial, d.model, t.name AS measurement, u.unit, v.value FROM "
                         "measurement_metadata m CROSS JOIN measurement_value v ON v.measurement_id = m.id JOIN "
                         "device d ON d.id = m.device_id JOIN measurement_type t ON t.id = v.measurement_type_id "
                         "LEFT JOIN measurement_unit u ON u.model = d.model AND u.name = t.name")
              .arg(QString(viewTime).replace(QLatin1String("timestamp"), QLatin1String("m.timestamp"))) },
        // The newest interval of the summary holds the newest value: SQLite takes last_value from the row
        // of max(last_time).
        { QStringLiteral("latest_values"),
          QStringLiteral(
              "SELECT d.serial, d.model, t.name AS measurement, u.unit, strftime('%Y-%m-%dT%H:%M:%fZ', s.last_time / "
              "1000.0, 'unixepoch') AS time, s.value FROM (SELECT device_id, measurement_type_id, max(last_time) AS "
              "last_time, last_value AS value FROM measurement_summary WHERE level = 2 GROUP BY device_id, "
              "measurement_type_id) s JOIN device d ON d.id = s.device_id JOIN measurement_type t ON t.id = "
              "s.measurement_type_id LEFT JOIN measurement_unit u ON u.model = d.model AND u.name = t.name") },
    };
}

} // namespace

LocalStorageSqlite::LocalStorageSqlite()
    // A connection of its own, so that a second store (a push beside the window's) leaves the first alone.
    : database(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                         QStringLiteral("zeltra-sqlite-%1").arg(quintptr(this))))
    , summary(database,
              [this](QSqlQuery &query, const SqlStatement &statement, const QString &description) {
            return execQuery(query, statement, description);
        })
{
}

LocalStorageSqlite::~LocalStorageSqlite()
{
    close();
    const QString name = database.connectionName();
    // No handle may be left when the connection is removed.
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool LocalStorageSqlite::open(const QString &databasePath)
{
    measurementTypeIds.clear();
    failure.clear();
    if (!QFile::exists(databasePath) && !createFile(databasePath))
        return false;
    if (!openFile(databasePath))
        return false;
    // A file without the tables belongs to someone else: leave it untouched.
    if (!hasTables() || !loadMeasurementTypeCache()) {
        qCWarning(lcStorage) << "Failed to open local database:" << databasePath
                             << "is not a measurement database";
        failure = databasePath + QStringLiteral(": ")
            + QCoreApplication::translate("LocalStorageSqlite", "not a measurement database");
        close();
        return false;
    }
    createIndexes();
    useWriteAheadLog();
    if (!summary.prepare() && !summary.isBehind())
        qCInfo(lcStorage) << "No measurement summary in" << databasePath
                          << "(read-only?): long ranges load slowly";
    createViews();
    return true;
}

// An earlier version's views, which read every value for any time range and took units by name alone,
// are made again.
void LocalStorageSqlite::replaceOldViews()
{
    for (const auto &view : views()) {
        QSqlQuery query(database);
        query.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?"));
        query.addBindValue(view.first);
        if (query.exec() && query.next() && !query.value(0).toString().endsWith(view.second)) {
            query.finish();
            query.exec(QStringLiteral("DROP VIEW ") + view.first);
        }
    }
}

// An earlier version's units by name alone go to every model of the file; its views are gone by then.
void LocalStorageSqlite::keepUnitsPerModel()
{
    static const QList<QPair<QString, QString>> statements = {
        { QStringLiteral("CREATE TABLE measurement_unit_by_model(model text not null, name text not null, unit "
                         "text not null, primary key(model, name)) WITHOUT ROWID"),
          QStringLiteral("creating the units by model") },
        { QStringLiteral("INSERT INTO measurement_unit_by_model SELECT DISTINCT coalesce(d.model, ''), u.name, "
                         "u.unit FROM measurement_unit u CROSS JOIN device d"),
          QStringLiteral("giving each model its units") },
        { QStringLiteral("DROP TABLE measurement_unit"), QStringLiteral("dropping the units by name") },
        { QStringLiteral("ALTER TABLE measurement_unit_by_model RENAME TO measurement_unit"),
          QStringLiteral("renaming the units by model") },
    };
    QSqlQuery query(database);
    if (query.exec(QStringLiteral("SELECT count(*) FROM pragma_table_info('measurement_unit') HAVING "
                                  "count(*) > 0 AND sum(name = 'model') = 0"))
        && query.next()) {
        query.finish();
        inTransaction([this] { return execAll(statements); });
    }
}

// Read once, so that a file SQLite cannot open (a folder it cannot write its log files in) is named now.
bool LocalStorageSqlite::openFile(const QString &databasePath)
{
    database.setDatabaseName(databasePath);
    QSqlError error;
    if (!database.open()) {
        error = database.lastError();
    } else {
        QSqlQuery schema(database);
        if (!schema.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            error = schema.lastError();
    }
    if (error.type() == QSqlError::NoError)
        return true;
    qCWarning(lcStorage) << "Failed to open local database:" << error;
    noteFailure(error);
    // The write-ahead log's -wal and -shm files are made beside the file, even to read it.
    const QString folder = folderProblem(databasePath);
    if (!folder.isEmpty())
        failure = databasePath + QStringLiteral(": ")
            + QCoreApplication::translate(
                  "LocalStorageSqlite",
                  "its folder cannot be written (%1), and SQLite keeps the -wal and -shm "
                  "files of the file's log there")
                  .arg(folder);
    close();
    return false;
}

void LocalStorageSqlite::createViews()
{
    replaceOldViews();
    keepUnitsPerModel();
    QStringList statements { QStringLiteral("CREATE TABLE IF NOT EXISTS measurement_unit(model text not null, name "
                                            "text not null, unit text not null, primary key(model, name)) "
                                            "WITHOUT ROWID") };
    for (const auto &view : views())
        statements << QStringLiteral("CREATE VIEW IF NOT EXISTS %1 AS %2").arg(view.first, view.second);
    // Without them (a read-only file) the store works as before.
    // Triggers on a summary that is not there would fail another program's changes. One still being
    // upgraded takes them too: an interval they make again is merged with itself by the upgrade.
    const QStringList triggers = summary.isAvailable() || summary.isBehind()
        ? MeasurementSummary::fileCorrectionTriggers()
        : QStringList();
    for (const QString &statement : statements + triggers) {
        QSqlQuery query(database);
        if (!query.prepare(statement) || !execQuery(query, QStringLiteral("creating the views")))
            return;
    }
}

bool LocalStorageSqlite::recordUnits(const QString &model, const QMap<QString, QString> &units)
{
    if (!database.transaction())
        return false;
    QSqlQuery query(database);
    query.prepare(QStringLiteral("INSERT INTO measurement_unit (model, name, unit) VALUES (coalesce(?, ''), ?, ?) "
                                 "ON CONFLICT (model, name) DO UPDATE SET unit = excluded.unit WHERE unit IS NOT "
                                 "excluded.unit"));
    for (auto it = units.cbegin(); it != units.cend(); ++it) {
        query.bindValue(0, model);
        query.bindValue(1, it.key());
        query.bindValue(2, it.value());
        if (!execQuery(query, QStringLiteral("recording the unit of %1").arg(it.key()))) {
            database.rollback();
            return false;
        }
    }
    return database.commit();
}

// Made whole beside its place and only then linked there, never over a file: a process opening or making
// the same file at the same moment finds no file or a complete one, and a failure leaves nothing behind.
bool LocalStorageSqlite::createFile(const QString &databasePath)
{
    const QString made = databasePath + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128);
    database.setDatabaseName(made);
    const bool opened = database.open();
    if (!opened)
        noteFailure(database.lastError());
    const bool created = opened && createTables();
    if (created)
        useWriteAheadLog();
    database.close();
    // The folder's reason first: SQLite only says it could not open the file.
    const QString folder = opened ? QString() : folderProblem(databasePath);
    const QString reason = created ? place(made, databasePath) : folder.isEmpty() ? failureReason : folder;
    for (const QString &suffix :
         { QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(made + suffix);
    if (created && reason.isEmpty())
        return true;
    failure = databasePath + QStringLiteral(": ") + reason;
    qCWarning(lcStorage).noquote() << "Failed to create database:" << failure;
    return false;
}

QString LocalStorageSqlite::folderProblem(const QString &databasePath)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(databasePath).absolutePath());
    if (::access(folder.constData(), W_OK) == 0)
        return QString();
    return QString::fromLocal8Bit(std::strerror(errno));
}

// QFile::rename looks for the file only before it starts, then falls back to copying over whatever came
// meanwhile; a link, or a rename told not to replace, never replaces a file. The file another process made
// meanwhile is the one used. Empty when a file is in place, otherwise why not.
QString LocalStorageSqlite::place(const QString &made, const QString &databasePath)
{
    const QByteArray from = QFile::encodeName(made);
    const QByteArray to = QFile::encodeName(databasePath);
    // A file system without hard links (a FAT memory stick) may still rename.
    const bool placed = ::link(from.constData(), to.constData()) == 0
        || (errno != EEXIST
            && ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0);
    if (placed || errno == EEXIST)
        return QString();
    return QString::fromLocal8Bit(std::strerror(errno));
}

void LocalStorageSqlite::close()
{
    summary.reset();
    database.close();
}

// Kept for good, as a property of the file: a reader holding a read transaction (a script, a spreadsheet, a
// backup) cannot fail a poll's write, a kill loses no committed poll, and a commit costs less than with the
// rollback journal. The last connection to close still leaves a single file behind.
void LocalStorageSqlite::useWriteAheadLog()
{
    QSqlQuery query(database);
    query.exec(QStringLiteral("PRAGMA journal_mode = WAL"))
        && query.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

QString LocalStorageSqlite::failureText() const
{
    return failure;
}

bool LocalStorageSqlite::failedOnLock() const
{
    return lockFailure;
}

void LocalStorageSqlite::setBusyWait(int msecs)
{
    QSqlQuery query(database);
    query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(std::max(msecs, 0)));
}

void LocalStorageSqlite::noteFailure(const QSqlError &error)
{
    // SQLite's own words ("database or disk is full") rather than the driver's.
    const QString reason = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    failureReason = reason.trimmed();
    failure = database.databaseName() + QStringLiteral(": ") + failureReason;
    // SQLITE_BUSY and SQLITE_LOCKED, with or without their extended codes.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    lockFailure = code == 5 || code == 6;
}

bool LocalStorageSqlite::createTables()
{
    static const QList<QPair<QString, QString>> statements = {
        { QStringLiteral("CREATE TABLE device(id integer primary key autoincrement, model text, serial text, "
                         "sw_version text, hw_version text)"),
          QStringLiteral("creating device table") },
        { QStringLiteral("CREATE TABLE measurement_type(id integer primary key autoincrement, name text)"),
          QStringLiteral("creating measurement type table") },
        { QStringLiteral("CREATE TABLE measurement_metadata(id integer primary key autoincrement, timestamp "
                         "integer, meas_state integer, device_id integer)"),
          QStringLiteral("creating measurement table") },
        { QStringLiteral(
              "CREATE TABLE measurement_value(id integer primary key autoincrement, measurement_id "
              "integer, measurement_type_id integer, value real)"),
          QStringLiteral("creating measurement value table") },
    };
    // All four or none, so that a failed creation leaves no half-made file behind.
    return inTransaction([this] { return execAll(statements); });
}

bool LocalStorageSqlite::execAll(const QList<QPair<QString, QString>> &statements)
{
    return std::all_of(statements.cbegin(), statements.cend(), [this](const QPair<QString, QString> &s) {
        QSqlQuery query(database);
        return query.prepare(s.first) && execQuery(query, s.second);
    });
}

bool LocalStorageSqlite::hasTables() const
{
    const QStringList tables = database.tables();
    return std::all_of(tableNames.cbegin(), tableNames.cend(),
                       [&tables](const QString &name) { return tables.contains(name); });
}

void LocalStorageSqlite::createIndexes()
{
    static const QList<QPair<QString, QString>> statements = {
        { QStringLiteral("CREATE INDEX IF NOT EXISTS measurement_metadata_device_timestamp ON "
                         "measurement_metadata(device_id, timestamp)"),
          QStringLiteral("creating measurement time index") },
        { QStringLiteral("CREATE INDEX IF NOT EXISTS measurement_value_measurement ON "
                         "measurement_value(measurement_id)"),
          QStringLiteral("creating measurement value index") },
        { QStringLiteral("CREATE INDEX IF NOT EXISTS measurement_metadata_time ON measurement_metadata(%1)")
              .arg(viewTime),
          QStringLiteral("creating the views' time index") },
    };
    // Without them (a read-only file) every query still works, only slower.
    for (const auto &statement : statements) {
        QSqlQuery query(database);
        if (query.prepare(statement.first))
            execQuery(query, statement.second);
    }
}

bool LocalStorageSqlite::execQuery(QSqlQuery &query, const QString &description)
{
    return execQuery(query, SqlStatement(), description);
}

bool LocalStorageSqlite::execQuery(QSqlQuery &query, const SqlStatement &statement, const QString &description)
{
    if (!statement.exec(query)) {
        qCWarning(lcStorage) << "Query failed when" << description << ":" << query.lastError().text();
        noteFailure(query.lastError());
        return false;
    }
    return true;
}

bool LocalStorageSqlite::execInsert(QSqlQuery &query, const QString &description, qint64 &id)
{
    if (!execQuery(query, description))
        return false;
    id = query.lastInsertId().toLongLong();
    return true;
}

// The write lock is taken at the start, waiting for another process's writer: what the work reads then
// stays true until it commits.
bool LocalStorageSqlite::inTransaction(const std::function<bool()> &work)
{
    QSqlError error;
    if (LocalStorageRows::inTransaction(database, measurementTypeIds, work, QStringLiteral("BEGIN IMMEDIATE"),
                                        &error))
        return true;
    if (error.type() != QSqlError::NoError)
        noteFailure(error);
    return false;
}

bool LocalStorageSqlite::addDevice(const DeviceDetails &device, qint64 &deviceId)
{
    if (findDevice(device, deviceId))
        return true;
    // Looked for again under the write lock: another process may have added it meanwhile.
    return inTransaction([&] { return findDevice(device, deviceId) || insertDevice(device, deviceId); });
}

bool LocalStorageSqlite::insertDevice(const DeviceDetails &device, qint64 &deviceId)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("INSERT INTO device (model, serial, sw_version, hw_version) VALUES (:model, "
                                 ":serial, :sw_version, :hw_version)"));
    query.bindValue(QStringLiteral(":model"), device.model);
    query.bindValue(QStringLiteral(":serial"), device.serial);
    query.bindValue(QStringLiteral(":sw_version"), device.swVersion);
    query.bindValue(QStringLiteral(":hw_version"), device.hwVersion);
    return execInsert(query, QStringLiteral("adding device to local database"), deviceId);
}

bool LocalStorageSqlite::findDevice(const DeviceDetails &device, qint64 &deviceId)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT id FROM device WHERE serial = :serial ORDER BY id LIMIT 1"));
    query.bindValue(QStringLiteral(":serial"), device.serial);
    if (!execQuery(query, QStringLiteral("looking for device %1").arg(device.serial)) || !query.next())
        return false;
    deviceId = query.value(0).toLongLong();
    return true;
}

bool LocalStorageSqlite::addMeasurement(qint64 deviceId, const MeasurementMetadata &metadata,
                                        qint64 &measurementId)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("INSERT INTO measurement_metadata (timestamp, meas_state, device_id) VALUES "
                                 "(:timestamp, :meas_state, :device_id)"));
    query.bindValue(QStringLiteral(":timestamp"), toUtcMSecs(metadata.timestamp));
    query.bindValue(QStringLiteral(":meas_state"), static_cast<unsigned>(metadata.state));
    query.bindValue(QStringLiteral(":device_id"), deviceId);
    return execInsert(query, QStringLiteral("adding measurement to local database"), measurementId);
}

bool LocalStorageSqlite::addMeasurementType(const QString &name, qint64 &typeId)
{
    QSqlQuery query(database);
    // Another process may have added it since the cache was read.
    query.prepare(QStringLiteral("SELECT id FROM measurement_type WHERE name = :name"));
    query.bindValue(QStringLiteral(":name"), name);
    if (!execQuery(query, QStringLiteral("looking for measurement type %1").arg(name)))
        return false;
    if (query.next()) {
        typeId = query.value(0).toLongLong();
        measurementTypeIds[name] = typeId;
        return true;
    }
    query.prepare(QStringLiteral("INSERT INTO measurement_type (name) VALUES (:name)"));
    query.bindValue(QStringLiteral(":name"), name);
    if (!execInsert(query, QStringLiteral("adding measurement type %1 to local database").arg(name), typeId))
        return false;
    measurementTypeIds[name] = typeId;
    return true;
}

bool LocalStorageSqlite::insertValues(qint64 measurementId, const QVector<MeasurementReading> &readings)
{
    return LocalStorageRows::insertValues(
        database,
        [this](QSqlQuery &query, const SqlStatement &statement, const QString &description) {
            return execQuery(query, statement, description);
        },
        measurementId, readings, measurementTypeIds,
        [this](const QString &name, qint64 &typeId) { return addMeasurementType(name, typeId); });
}

void LocalStorageSqlite::addMeasurementValues(qint64 measurementId,
                                              const QVector<MeasurementReading> &readings)
{
    inTransaction([&] {
        if (!insertValues(measurementId, readings))
            return false;
        QSqlQuery query(database);
        query.prepare(QStringLiteral("select device_id, timestamp from measurement_metadata where id = :id"));
        query.bindValue(QStringLiteral(":id"), measurementId);
        if (!execQuery(query, QStringLiteral("loading measurement to summarise")))
            return false;
        return !query.next()
            || summarise(query.value(0).toLongLong(), query.value(1).toLongLong(), measurementId, readings);
    });
}

bool LocalStorageSqlite::addPoll(qint64 deviceId, const MeasurementMetadata &metadata,
                                 const QVector<MeasurementReading> &readings)
{
    return inTransaction([&] {
        qint64 measurementId = 0;
        return addMeasurement(deviceId, metadata, measurementId) && insertValues(measurementId, readings)
            && summarise(deviceId, toUtcMSecs(metadata.timestamp), measurementId, readings);
    });
}

bool LocalStorageSqlite::summarise(qint64 deviceId, qint64 time, qint64 measurementId,
                                   const QVector<MeasurementReading> &readings)
{
    return summary.addPoll(deviceId, time, measurementId, readings, measurementTypeIds);
}

Job *LocalStorageSqlite::makeSummaryUpgrade(QObject *parent)
{
    return summary.isBehind() ? new SummaryUpgrade(*this, parent) : nullptr;
}

bool LocalStorageSqlite::upgradeSummarySlice(qint64 &lastId, qint64 &newestId)
{
    return summary.upgradeSlice(lastId, newestId);
}

bool LocalStorageSqlite::useSummary()
{
    return summary.prepare();
}

MeasurementSummary::TypeNames LocalStorageSqlite::typeNames() const
{
    return MeasurementSummary::namesOf(measurementTypeIds);
}

void LocalStorageSqlite::loadLines(qint64 deviceId, LineSampler &sampler)
{
    if (summary.isAvailable() && summary.sample(deviceId, sampler, typeNames()))
        return;
    // Without the summary, every value of the range.
    MeasurementSummary::sampleRecords(
        loadMeasurements(QDateTime::fromMSecsSinceEpoch(sampler.from(), Qt::UTC),
                         QDateTime::fromMSecsSinceEpoch(sampler.to(), Qt::UTC), deviceId),
        sampler);
}

bool LocalStorageSqlite::prepareSentMark()
{
    static const QList<QPair<QString, QString>> statements = {
        { QStringLiteral("CREATE TABLE IF NOT EXISTS server_sent(last_measurement_id integer)"),
          QStringLiteral("creating the server mark") },
        // Earlier versions added a mark at every start; the first is the one the reads used.
        { QStringLiteral("DELETE FROM server_sent WHERE rowid > (SELECT min(rowid) FROM server_sent)"),
          QStringLiteral("mending the server mark") },
        { QStringLiteral("INSERT INTO server_sent (last_measurement_id) SELECT (SELECT coalesce(max(id), 0) "
                         "FROM measurement_metadata) WHERE NOT EXISTS (SELECT 1 FROM server_sent)"),
          QStringLiteral("starting the server mark") },
    };
    return inTransaction([this] { return execAll(statements); });
}

QVector<PendingPoll> LocalStorageSqlite::pendingPolls(int limit)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT last_measurement_id FROM server_sent"));
    QVector<PendingPoll> polls;
    if (!execQuery(query, QStringLiteral("reading the server mark")) || !query.next())
        return polls;
    pollsAfter(query.value(0).toLongLong(), limit, polls);
    return polls;
}

qint64 LocalStorageSqlite::pollCount()
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT count(*) FROM measurement_metadata"));
    if (!execQuery(query, QStringLiteral("counting polls")) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

bool LocalStorageSqlite::pollsAfter(qint64 measurementId, int limit, QVector<PendingPoll> &polls)
{
    return pollHeadersAfter(measurementId, limit, polls) && addReadings(polls);
}

bool LocalStorageSqlite::pollHeadersAfter(qint64 measurementId, int limit, QVector<PendingPoll> &polls)
{
    polls.clear();
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT m.id, m.timestamp, m.meas_state, d.sw_version, d.hw_version, d.serial, d.model FROM "
        "measurement_metadata m JOIN device d ON d.id = m.device_id WHERE m.id > ? ORDER BY m.id LIMIT ?"));
    query.addBindValue(measurementId);
    query.addBindValue(limit);
    if (!execQuery(query, QStringLiteral("reading polls for the server")))
        return false;
    while (query.next()) {
        polls.append({ query.value(0).toLongLong(),
                       { query.value(3).toString(), query.value(4).toString(), query.value(5).toString(),
                         query.value(6).toString() },
                       { MeasurementState::fromInt(query.value(2).toUInt()), fromUtcMSecs(query.value(1)) },
                       {} });
    }
    return true;
}

bool LocalStorageSqlite::addReadings(QVector<PendingPoll> &polls)
{
    if (polls.isEmpty())
        return true;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    const MeasurementSummary::TypeNames names = typeNames();
    query.prepare(QStringLiteral(
        "SELECT measurement_type_id, value FROM measurement_value WHERE measurement_id = ? ORDER BY id"));
    for (PendingPoll &poll : polls) {
        query.addBindValue(poll.id);
        if (!execQuery(query, QStringLiteral("reading values for the server"))) {
            polls.clear();
            return false;
        }
        while (query.next()) {
            const auto name = names.constFind(query.value(0).toLongLong());
            if (name != names.constEnd())
                poll.readings.append({ *name, true, query.value(1).toDouble() });
        }
    }
    return true;
}

qint64 LocalStorageSqlite::pendingCount()
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT count(*) FROM measurement_metadata WHERE id > (SELECT "
                                 "max(last_measurement_id) FROM server_sent)"));
    return execQuery(query, QStringLiteral("counting polls for the server")) && query.next()
        ? query.value(0).toLongLong()
        : 0;
}

bool LocalStorageSqlite::markSent(qint64 measurementId)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("UPDATE server_sent SET last_measurement_id = ?"));
    query.addBindValue(measurementId);
    return execQuery(query, QStringLiteral("storing the server mark"));
}

bool LocalStorageSqlite::loadMeasurementTypeCache()
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select id, name from measurement_type"));
    if (!execQuery(query, QStringLiteral("reading measurement types")))
        return false;
    while (query.next())
        measurementTypeIds[query.value(1).toString()] = query.value(0).toLongLong();
    return true;
}

QVector<StoredDevice> LocalStorageSqlite::loadDevices()
{
    QVector<StoredDevice> devices;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // Per device, the time index answers min and max at once; a group-by would scan every poll.
    query.prepare(QStringLiteral(
        "SELECT id, model, serial, sw_version, hw_version, "
        "(select min(timestamp) from measurement_metadata where device_id = device.id), "
        "(select max(timestamp) from measurement_metadata where device_id = device.id) from device"));
    if (!execQuery(query, QStringLiteral("loading device details")))
        return devices;
    while (query.next()) {
        devices.append(LocalStorageRows::device(query));
    }
    std::stable_sort(devices.begin(), devices.end(), [](const StoredDevice &a, const StoredDevice &b) {
        return b.lastMeasurement < a.lastMeasurement;
    });
    return devices;
}

QMap<qint64, QString> LocalStorageSqlite::loadMeasurementTypes(qint64 deviceId)
{
    QMap<qint64, QString> types;
    if (summary.isAvailable())
        return summary.types(deviceId, typeNames());
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "select id, name from measurement_type where id in (select measurement_type_id from "
        "measurement_value "
        "where measurement_id in (select id from measurement_metadata where device_id = :device_id))"));
    query.bindValue(QStringLiteral(":device_id"), deviceId);
    if (!execQuery(query, QStringLiteral("loading measurement types")))
        return types;
    while (query.next())
        types.insert(query.value(0).toLongLong(), query.value(1).toString());
    return types;
}

QDateTime LocalStorageSqlite::pollTimeAfter(qint64 deviceId, const QDateTime &from, int skipped)
{
    return LocalStorageRows::pollTimeAfter(
        database, [this](QSqlQuery &query, const SqlStatement &statement, const QString &description) {
            return execQuery(query, statement, description);
        },
        deviceId, from, skipped);
}

QMap<qint64, MeasurementMetadata> LocalStorageSqlite::loadMeasurementMetadata(qint64 deviceId)
{
    return LocalStorageRows::loadMetadata(
        database,
        [this](QSqlQuery &query, const SqlStatement &statement, const QString &description) {
            return execQuery(query, statement, description);
        },
        deviceId);
}

QVector<MeasurementRecord> LocalStorageSqlite::loadMeasurements(const QDateTime &from, const QDateTime &to,
                                                                qint64 deviceId)
{
    QVector<qint64> ids;
    QVector<MeasurementRecord> records = loadPolls(from, to, deviceId, ids);
    if (!records.isEmpty())
        loadValues(ids, records);
    return records;
}

QVector<MeasurementRecord> LocalStorageSqlite::loadPolls(const QDateTime &from, const QDateTime &to,
                                                         qint64 deviceId, QVector<qint64> &ids)
{
    QVector<QPair<qint64, MeasurementRecord>> polls;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("select id, timestamp, meas_state from measurement_metadata where device_id = "
                       ":device_id and timestamp between :from and :to"));
    query.bindValue(QStringLiteral(":device_id"), deviceId);
    query.bindValue(QStringLiteral(":from"), toUtcMSecs(from));
    query.bindValue(QStringLiteral(":to"), toUtcMSecs(to));
    if (!execQuery(query, QStringLiteral("loading measurement metadatas")))
        return {};
    while (query.next()) {
        polls.append(
            { query.value(0).toLongLong(),
              { MeasurementState::fromInt(query.value(2).toUInt()), fromUtcMSecs(query.value(1)), {} } });
    }
    // The index yields time order, which is id order unless the clock went back; sorting in SQL would cost
    // a temporary b-tree every time.
    const auto byId = [](const QPair<qint64, MeasurementRecord> &a,
                         const QPair<qint64, MeasurementRecord> &b) { return a.first < b.first; };
    if (!std::is_sorted(polls.cbegin(), polls.cend(), byId))
        std::sort(polls.begin(), polls.end(), byId);
    QVector<MeasurementRecord> records;
    ids.reserve(polls.size());
    records.reserve(polls.size());
    for (auto &poll : polls) {
        ids.append(poll.first);
        records.append(std::move(poll.second));
    }
    return records;
}

void LocalStorageSqlite::loadValues(const QVector<qint64> &ids, QVector<MeasurementRecord> &records)
{
    // Names come from the type cache, which mirrors the type table: every reading shares one copy of its
    // name, and a value without a type row is passed over.
    const MeasurementSummary::TypeNames names = typeNames();

    // One range scan over the polls' id span, far cheaper than a join per value; rows of polls outside the
    // selection (another device, a time out of range) are passed over.
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select measurement_id, measurement_type_id, value from measurement_value "
                                 "where measurement_id between :first and :last"));
    query.bindValue(QStringLiteral(":first"), ids.first());
    query.bindValue(QStringLiteral(":last"), ids.last());
    if (!execQuery(query, QStringLiteral("loading measurement values")))
        return;
    // A poll's values arrive together: find its record once.
    bool started = false;
    qint64 currentId = 0;
    MeasurementRecord *current = nullptr;
    int lastCount = 0;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        if (!started || id != currentId) {
            started = true;
            currentId = id;
            const auto it = std::lower_bound(ids.cbegin(), ids.cend(), id);
            current = it != ids.cend() && *it == id ? &records[int(it - ids.cbegin())] : nullptr;
            if (current)
                current->readings.reserve(lastCount);
        }
        if (!current)
            continue;
        const auto name = names.constFind(query.value(1).toLongLong());
        if (name == names.constEnd())
            continue;
        current->readings.append({ *name, true, query.value(2).toDouble() });
        lastCount = current->readings.size();
    }
}
