// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/localstoragepostgres.h"

#include "storage/linesampler.h"
#include "storage/localstoragerows.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <algorithm>

namespace
{

// Serialises the schema's creation between tools that open a new server at the same moment.
constexpr qint64 schemaLockKey = 0x5a656c7472610001;

QDateTime fromUtcMSecs(const QVariant &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

} // namespace

LocalStoragePostgres::LocalStoragePostgres()
    : database(QSqlDatabase::addDatabase(QStringLiteral("QPSQL"),
                                         QStringLiteral("zeltra-postgres-%1").arg(quintptr(this))))
    , summary(
          database, [this](QSqlQuery &query, const QString &description) { return exec(query, description); },
          MeasurementSummary::Dialect::Postgres)
{
}

LocalStoragePostgres::~LocalStoragePostgres()
{
    close();
    const QString name = database.connectionName();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool LocalStoragePostgres::isServerUrl(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://"))
        || location.startsWith(QLatin1String("postgres://"));
}

QString LocalStoragePostgres::urlProblem(const QString &location)
{
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid() || !isServerUrl(location))
        return QStringLiteral("Not a server address: %1 (expected postgresql://user@host:port/dbname)")
            .arg(url.toDisplayString(QUrl::RemovePassword));
    if (!url.password().isEmpty())
        return QStringLiteral(
            "The server address holds a password: put it in ~/.pgpass or PGPASSWORD instead");
    return QString();
}

bool LocalStoragePostgres::configure(const QString &location)
{
    lastError = urlProblem(location);
    if (!lastError.isEmpty())
        return false;
    const QUrl url(location, QUrl::StrictMode);
    const QUrlQuery query(url);
    // A host named in the query is a socket folder, which an address cannot hold as its host.
    const QString host = query.hasQueryItem(QStringLiteral("host"))
        ? query.queryItemValue(QStringLiteral("host"))
        : url.host();
    const int port = query.hasQueryItem(QStringLiteral("port"))
        ? query.queryItemValue(QStringLiteral("port")).toInt()
        : url.port(5432);
    database.setHostName(host);
    database.setPort(port);
    database.setUserName(url.userName());
    database.setDatabaseName(url.path().mid(1));
    // Schema creation on every open would otherwise print a notice per existing table; the schema first
    // in the path lets the summary's statements, shared with the file, name the tables alone.
    database.setConnectOptions(
        QStringLiteral("connect_timeout=10;options='-c client_min_messages=warning -c search_path=zeltra'"));
    return true;
}

bool LocalStoragePostgres::open(const QString &databasePath)
{
    close();
    typeIds.clear();
    lastError.clear();
    queryFailed = false;
    if (!configure(databasePath))
        return false;
    if (!database.open()) {
        lastError = QStringLiteral("Unable to reach the measurement server %1: %2")
                        .arg(QUrl(databasePath).toDisplayString(QUrl::RemovePassword),
                             database.lastError().text().trimmed());
        return false;
    }
    // The graph's reads are many short index lookups that the planner overrates, which JIT compiling
    // only slows. A server before 11 has no JIT and refuses the setting, which changes nothing there.
    QSqlQuery(database).exec(QStringLiteral("SET jit = off"));
    if (!createSchema()) {
        lastError = QStringLiteral("Unable to prepare the measurement tables on %1: %2")
                        .arg(QUrl(databasePath).toDisplayString(QUrl::RemovePassword), lastError.trimmed());
        close();
        return false;
    }
    return true;
}

void LocalStoragePostgres::close()
{
    summary.reset();
    database.close();
}

bool LocalStoragePostgres::createSchema()
{
    static const QStringList statements = {
        QStringLiteral("CREATE SCHEMA IF NOT EXISTS zeltra"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS zeltra.device(id bigserial primary key, model text, "
                       "serial text not null unique, sw_version text, hw_version text)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS zeltra.measurement_type(id bigserial primary key, "
                       "name text not null unique)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS zeltra.measurement_metadata(id bigserial primary key, "
            "\"timestamp\" bigint not null, meas_state integer, "
            "device_id bigint not null references zeltra.device(id), unique (device_id, \"timestamp\"))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS zeltra.measurement_value(id bigserial primary key, "
                       "measurement_id bigint not null references zeltra.measurement_metadata(id), "
                       "measurement_type_id bigint not null references zeltra.measurement_type(id), "
                       "value double precision)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS measurement_value_measurement ON "
                       "zeltra.measurement_value(measurement_id)"),
    };
    const bool created = inTransaction([this] {
        QSqlQuery lock(database);
        lock.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(:key)"));
        lock.bindValue(QStringLiteral(":key"), schemaLockKey);
        if (!exec(lock, QStringLiteral("locking the schema")))
            return false;
        // The server prepares no schema statements; these hold no outside text.
        const bool tables
            = std::all_of(statements.cbegin(), statements.cend(), [this](const QString &statement) {
                  QSqlQuery query(database);
                  if (query.exec(statement))
                      return true;
                  lastError = query.lastError().text();
                  return false;
              });
        if (tables && !summary.prepare()) {
            lastError = database.lastError().text();
            return false;
        }
        return tables;
    });
    return created && loadTypeIds();
}

bool LocalStoragePostgres::loadTypeIds()
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id, name FROM zeltra.measurement_type"));
    if (!exec(query, QStringLiteral("reading measurement types")))
        return false;
    while (query.next())
        typeIds.insert(query.value(1).toString(), query.value(0).toUInt());
    return true;
}

bool LocalStoragePostgres::exec(QSqlQuery &query, const QString &description)
{
    if (query.exec())
        return true;
    qWarning() << "Query failed when" << description << ":" << query.lastError().text();
    queryFailed = true;
    return false;
}

bool LocalStoragePostgres::execReturningId(QSqlQuery &query, const QString &description, unsigned &id)
{
    if (!exec(query, description) || !query.next())
        return false;
    id = query.value(0).toUInt();
    return true;
}

bool LocalStoragePostgres::inTransaction(const std::function<bool()> &work)
{
    return LocalStorageRows::inTransaction(database, typeIds, work);
}

bool LocalStoragePostgres::addDevice(const DeviceDetails &device, unsigned &deviceId)
{
    QSqlQuery query(database);
    // The no-op update makes RETURNING give the id of a row another tool inserted first.
    query.prepare(QStringLiteral(
        "INSERT INTO zeltra.device (model, serial, sw_version, hw_version) VALUES (:model, :serial, "
        ":sw_version, :hw_version) ON CONFLICT (serial) DO UPDATE SET serial = excluded.serial RETURNING "
        "id"));
    query.bindValue(QStringLiteral(":model"), device.model);
    query.bindValue(QStringLiteral(":serial"), device.serial);
    query.bindValue(QStringLiteral(":sw_version"), device.swVersion);
    query.bindValue(QStringLiteral(":hw_version"), device.hwVersion);
    return execReturningId(query, QStringLiteral("adding device"), deviceId);
}

bool LocalStoragePostgres::insertPoll(unsigned deviceId, const MeasurementMetadata &metadata,
                                      unsigned &measurementId, bool &inserted)
{
    QSqlQuery query(database);
    query.prepare(
        QStringLiteral("INSERT INTO zeltra.measurement_metadata (\"timestamp\", meas_state, device_id) "
                       "VALUES (:timestamp, :meas_state, :device_id) "
                       "ON CONFLICT (device_id, \"timestamp\") DO NOTHING RETURNING id"));
    query.bindValue(QStringLiteral(":timestamp"), metadata.timestamp.toMSecsSinceEpoch());
    query.bindValue(QStringLiteral(":meas_state"), static_cast<unsigned>(metadata.state));
    query.bindValue(QStringLiteral(":device_id"), deviceId);
    if (!exec(query, QStringLiteral("adding measurement")))
        return false;
    inserted = query.next();
    if (inserted)
        measurementId = query.value(0).toUInt();
    return true;
}

bool LocalStoragePostgres::addMeasurement(unsigned deviceId, const MeasurementMetadata &metadata,
                                          unsigned &measurementId)
{
    bool inserted = false;
    return insertPoll(deviceId, metadata, measurementId, inserted) && inserted;
}

bool LocalStoragePostgres::addMeasurementType(const QString &name, unsigned &typeId)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("INSERT INTO zeltra.measurement_type (name) VALUES (:name) "
                                 "ON CONFLICT (name) DO UPDATE SET name = excluded.name RETURNING id"));
    query.bindValue(QStringLiteral(":name"), name);
    if (!execReturningId(query, QStringLiteral("adding measurement type %1").arg(name), typeId))
        return false;
    typeIds.insert(name, typeId);
    return true;
}

bool LocalStoragePostgres::insertValues(unsigned measurementId, const QVector<MeasurementReading> &readings)
{
    return LocalStorageRows::insertValues(
        database, [this](QSqlQuery &query, const QString &description) { return exec(query, description); },
        measurementId, readings, typeIds,
        [this](const QString &name, unsigned &typeId) { return addMeasurementType(name, typeId); });
}

void LocalStoragePostgres::addMeasurementValues(unsigned measurementId,
                                                const QVector<MeasurementReading> &readings)
{
    inTransaction([&] {
        if (!insertValues(measurementId, readings))
            return false;
        QSqlQuery query(database);
        query.prepare(QStringLiteral(
            "SELECT device_id, \"timestamp\" FROM zeltra.measurement_metadata WHERE id = :id"));
        query.bindValue(QStringLiteral(":id"), measurementId);
        if (!exec(query, QStringLiteral("loading measurement to summarise")))
            return false;
        return !query.next()
            || summary.addPoll(query.value(0).toUInt(), query.value(1).toLongLong(), measurementId, readings,
                               typeIds);
    });
}

bool LocalStoragePostgres::addPoll(unsigned deviceId, const MeasurementMetadata &metadata,
                                   const QVector<MeasurementReading> &readings)
{
    return inTransaction([&] {
        unsigned measurementId = 0;
        bool inserted = false;
        if (!insertPoll(deviceId, metadata, measurementId, inserted))
            return false;
        return !inserted
            || (insertValues(measurementId, readings)
                && summary.addPoll(deviceId, metadata.timestamp.toMSecsSinceEpoch(), measurementId, readings,
                                   typeIds));
    });
}

void LocalStoragePostgres::loadLines(unsigned deviceId, LineSampler &sampler)
{
    if (summary.isAvailable() && loadTypeIds()
        && summary.sample(deviceId, sampler, MeasurementSummary::namesOf(typeIds)))
        return;
    MeasurementSummary::sampleRecords(
        loadMeasurements(QDateTime::fromMSecsSinceEpoch(sampler.from(), Qt::UTC),
                         QDateTime::fromMSecsSinceEpoch(sampler.to(), Qt::UTC), deviceId),
        sampler);
}

QVector<StoredDevice> LocalStoragePostgres::loadDevices()
{
    QVector<StoredDevice> devices;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT id, model, serial, sw_version, hw_version, "
                       "(SELECT min(\"timestamp\") FROM zeltra.measurement_metadata WHERE device_id = d.id), "
                       "(SELECT max(\"timestamp\") FROM zeltra.measurement_metadata WHERE device_id = d.id) "
                       "FROM zeltra.device d ORDER BY 7 DESC NULLS LAST, id"));
    if (!exec(query, QStringLiteral("loading device details")))
        return devices;
    while (query.next()) {
        devices.append(LocalStorageRows::device(query));
    }
    return devices;
}

QMap<unsigned, MeasurementMetadata> LocalStoragePostgres::loadMeasurementMetadata(unsigned deviceId)
{
    return LocalStorageRows::loadMetadata(
        database, [this](QSqlQuery &query, const QString &description) { return exec(query, description); },
        deviceId);
}

QMap<unsigned, QString> LocalStoragePostgres::loadMeasurementTypes(unsigned deviceId)
{
    // Another tool may have added names since this one read them.
    if (summary.isAvailable() && loadTypeIds())
        return summary.types(deviceId, MeasurementSummary::namesOf(typeIds));
    QMap<unsigned, QString> types;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT t.id, t.name FROM zeltra.measurement_type t WHERE EXISTS (SELECT 1 "
                                 "FROM zeltra.measurement_value v "
                                 "JOIN zeltra.measurement_metadata m ON m.id = v.measurement_id "
                                 "WHERE m.device_id = :device_id AND v.measurement_type_id = t.id)"));
    query.bindValue(QStringLiteral(":device_id"), deviceId);
    if (!exec(query, QStringLiteral("loading measurement types")))
        return types;
    while (query.next())
        types.insert(query.value(0).toUInt(), query.value(1).toString());
    return types;
}

QVector<MeasurementRecord> LocalStoragePostgres::loadMeasurements(const QDateTime &from, const QDateTime &to,
                                                                  unsigned deviceId)
{
    QVector<MeasurementRecord> records;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT m.id, m.\"timestamp\", m.meas_state, t.name, v.value FROM zeltra.measurement_metadata m "
        "LEFT JOIN zeltra.measurement_value v ON v.measurement_id = m.id "
        "LEFT JOIN zeltra.measurement_type t ON t.id = v.measurement_type_id "
        "WHERE m.device_id = :device_id AND m.\"timestamp\" BETWEEN :from AND :to ORDER BY m.id, v.id"));
    query.bindValue(QStringLiteral(":device_id"), deviceId);
    query.bindValue(QStringLiteral(":from"), from.toMSecsSinceEpoch());
    query.bindValue(QStringLiteral(":to"), to.toMSecsSinceEpoch());
    if (!exec(query, QStringLiteral("loading measurements")))
        return records;
    unsigned currentId = 0;
    while (query.next()) {
        const unsigned id = query.value(0).toUInt();
        if (records.isEmpty() || id != currentId) {
            currentId = id;
            records.append(
                { MeasurementState::fromInt(query.value(2).toUInt()), fromUtcMSecs(query.value(1)), {} });
        }
        if (!query.isNull(3))
            records.last().readings.append({ query.value(3).toString(), true, query.value(4).toDouble() });
    }
    return records;
}
