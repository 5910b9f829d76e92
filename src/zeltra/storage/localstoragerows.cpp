// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/localstoragerows.h"

#include "common/logcategories.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

// A null value converts to 0 and would give the start of 1970, so callers with nullable columns
// must test for null first.
QDateTime fromUtcMSecs(const QVariant &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

} // namespace

// Runs work between begin and commit, and rolls back when work or the commit fails. An empty begin
// uses the driver's own transaction(). failure is filled only when beginning or committing fails;
// an error inside work is for work to report.
bool LocalStorageRows::inTransaction(QSqlDatabase &database, QMap<QString, qint64> &typeIds,
                                     const std::function<bool()> &work, const QString &begin,
                                     QSqlError *failure)
{
    QSqlQuery opening(database);
    if (begin.isEmpty() ? !database.transaction() : !opening.exec(begin)) {
        const QSqlError error = begin.isEmpty() ? database.lastError() : opening.lastError();
        qCWarning(lcStorage) << "Failed to begin transaction:" << error.text();
        if (failure)
            *failure = error;
        return false;
    }
    // Cheap: the map is shared until a new type detaches it.
    const QMap<QString, qint64> typeIdsBefore = typeIds;
    if (work()) {
        if (database.commit())
            return true;
        // Read before the rollback below, which may replace the connection's last error.
        if (failure)
            *failure = database.lastError();
    }
    database.rollback();
    // Types added by work() vanish with the rollback; ids left in the map would point to rows that
    // do not exist.
    typeIds = typeIdsBefore;
    return false;
}

// Stops at the first failure and leaves the rows already inserted, so the caller needs a
// transaction to undo them. Invalid readings are skipped: three readings with the second invalid
// give two rows.
bool LocalStorageRows::insertValues(QSqlDatabase &database, const Execute &execute, qint64 measurementId,
                                    const QVector<MeasurementReading> &readings,
                                    const QMap<QString, qint64> &typeIds, const AddType &addType)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("INSERT INTO measurement_value (measurement_id, measurement_type_id, value) "
                                 "VALUES (:measurement_id, :measurement_type_id, :value)"));
    for (const MeasurementReading &reading : readings) {
        if (!reading.valid)
            continue;
        const auto known = typeIds.constFind(reading.name);
        qint64 typeId = known == typeIds.constEnd() ? 0 : *known;
        // Whether the name is known is judged by the iterator; the 0 is only a placeholder until
        // addType() sets the id.
        if (known == typeIds.constEnd() && !addType(reading.name, typeId)) {
            qCWarning(lcStorage) << "Failed to resolve measurement type" << reading.name;
            return false;
        }
        query.bindValue(QStringLiteral(":measurement_id"), measurementId);
        query.bindValue(QStringLiteral(":measurement_type_id"), typeId);
        query.bindValue(QStringLiteral(":value"), reading.value);
        // The statement is empty because the query is already prepared, once for all readings, and
        // only its values change.
        if (!execute(query, {}, QStringLiteral("adding measurement values")))
            return false;
    }
    return true;
}

// The time of the poll that comes after skipped others, counted from the first at or after from.
// With polls at 10:00, 10:01 and 10:02, from 10:00 and skipped 2, the answer is 10:02; with
// skipped 3 it is an invalid time, as it is when the query fails.
QDateTime LocalStorageRows::pollTimeAfter(QSqlDatabase &database, const Execute &execute, qint64 deviceId,
                                          const QDateTime &from, int skipped)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    const QString statement = QStringLiteral("select timestamp from %1measurement_metadata where device_id = ? and "
                                             "timestamp >= ? order by timestamp limit 1 offset ?")
                                  .arg(SqlStatement::schema(*database.driver()));
    if (!execute(query, { statement, { deviceId, from.toMSecsSinceEpoch(), skipped } },
                 QStringLiteral("finding the end of a slice of polls"))
        || !query.next())
        return {};
    return fromUtcMSecs(query.value(0));
}

// Keyed by poll id, so the map runs in the order of ids, not of times. A failed query gives an
// empty map, the same as a device without polls.
QMap<qint64, MeasurementMetadata> LocalStorageRows::loadMetadata(QSqlDatabase &database,
                                                                   const Execute &execute, qint64 deviceId)
{
    QMap<qint64, MeasurementMetadata> metadata;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    const QString statement
        = QStringLiteral("select id, timestamp, meas_state from %1measurement_metadata where device_id = ?")
              .arg(SqlStatement::schema(*database.driver()));
    if (!execute(query, { statement, { deviceId } }, QStringLiteral("loading measurement metadatas")))
        return metadata;
    while (query.next())
        metadata.insert(query.value(0).toLongLong(),
                        { MeasurementState::fromInt(query.value(2).toUInt()), fromUtcMSecs(query.value(1)) });
    return metadata;
}

// The query must stand on a row whose columns are, in this order, id, model, serial, software
// version, hardware version, first and last time. A select that feeds it has to keep that order.
StoredDevice LocalStorageRows::device(const QSqlQuery &query)
{
    StoredDevice device;
    device.id = query.value(0).toLongLong();
    device.model = query.value(1).toString();
    device.serial = query.value(2).toString();
    device.swVersion = query.value(3).toString();
    device.hwVersion = query.value(4).toString();
    // Without this test a null time would read as 1970. Only the first time is tested, so the last
    // one must be set whenever the first is.
    if (!query.isNull(5)) {
        device.firstMeasurement = fromUtcMSecs(query.value(5));
        device.lastMeasurement = fromUtcMSecs(query.value(6));
    }
    return device;
}
