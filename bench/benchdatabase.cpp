// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchdatabase.h"

#include "common/job.h"
#include "storage/localstoragesqlite.h"

#include <QDebug>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

#include <cmath>
#include <memory>

namespace
{

// Generates a measurement database in two stages. The application's storage class first creates
// the file, the device and the measurement types; then a second, named connection bulk-inserts the
// polls, using the type ids collected in the first stage. The storage object is gone before the
// second connection opens, and that connection is removed again before the result is returned.
// Opening a finished file is a separate step that also runs a pending summary upgrade.
const QString connectionName = QStringLiteral("zeltra_bench");

// Always returns false, so that callers can log and fail in one return statement.
bool failed(const QSqlQuery &query)
{
    qWarning() << "Benchmark database:" << query.lastError().text();
    return false;
}

bool failed(const QSqlDatabase &db)
{
    qWarning() << "Benchmark database:" << db.lastError().text();
    return false;
}

bool fill(QSqlDatabase &db, const QVector<qint64> &typeIds, const QDateTime &lastPoll, int polls)
{
    QSqlQuery query(db);
    // Losing the file on a crash is fine here; speed is not.
    if (!query.exec(QStringLiteral("PRAGMA synchronous = OFF"))
        || !query.exec(QStringLiteral("PRAGMA journal_mode = MEMORY")))
        return failed(query);
    query.finish();
    if (!db.transaction())
        return failed(db);

    QSqlQuery metadata(db);
    metadata.prepare(
        QStringLiteral("INSERT INTO measurement_metadata (timestamp, meas_state, device_id) VALUES "
                       "(:timestamp, :meas_state, :device_id)"));
    // Bound values persist from one exec to the next; state and device are therefore bound once,
    // and only the timestamp changes per poll.
    metadata.bindValue(QStringLiteral(":meas_state"), 1);
    metadata.bindValue(QStringLiteral(":device_id"), BenchDatabase::deviceId);

    // One statement for a poll's values: a row per value costs more in the driver than in SQLite.
    QStringList rows;
    // Two types give "(:m0, :t0, :v0), (:m1, :t1, :v1)".
    for (int i = 0; i < typeIds.size(); ++i)
        rows << QStringLiteral("(:m%1, :t%1, :v%1)").arg(i);
    QSqlQuery values(db);
    values.prepare(
        QStringLiteral("INSERT INTO measurement_value (measurement_id, measurement_type_id, value) "
                       "VALUES ")
        + rows.join(QLatin1String(", ")));
    // The placeholder names are built once here, not again for every poll.
    QStringList measurementKeys, valueKeys;
    for (int i = 0; i < typeIds.size(); ++i) {
        values.bindValue(QStringLiteral(":t%1").arg(i), typeIds.at(i));
        measurementKeys << QStringLiteral(":m%1").arg(i);
        valueKeys << QStringLiteral(":v%1").arg(i);
    }

    // With 3 polls the first lies 120000 ms before lastPoll and the third exactly on it. The
    // 64-bit cast matters: a year of minutes in milliseconds overflows an int.
    const qint64 first = lastPoll.toMSecsSinceEpoch() - qint64(polls - 1) * 60000;
    for (int poll = 0; poll < polls; ++poll) {
        metadata.bindValue(QStringLiteral(":timestamp"), first + qint64(poll) * 60000);
        if (!metadata.exec())
            return failed(metadata);
        const QVariant measurementId = metadata.lastInsertId();
        // The first value is 10 at poll 0 and peaks at 15 at poll 360, a quarter of the
        // 1440-minute day.
        for (int i = 0; i < typeIds.size(); ++i) {
            values.bindValue(measurementKeys.at(i), measurementId);
            // A daily swing per value, so that charts and sums see varying numbers.
            values.bindValue(valueKeys.at(i), 10.0 * (i + 1) + 5.0 * std::sin(poll * 2 * M_PI / 1440 + i));
        }
        if (!values.exec())
            return failed(values);
    }
    return db.commit() || failed(db);
}

} // namespace

QStringList BenchDatabase::measurementNames()
{
    return { "t", "rh", "p", "co2", "no2", "o3", "pm2.5", "pm10" };
}

bool BenchDatabase::create(const QString &path, const QDateTime &lastPoll, int polls)
{
    if (QFile::exists(path) || QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)))
        return false;
    QVector<qint64> typeIds;
    {
        LocalStorageSqlite storage;
        qint64 id = 0;
        // The new device must get the id that fill() writes into every poll, or the polls would
        // belong to no device.
        if (!storage.open(path) || !storage.addDevice({ "1.0", "A", "BENCH0001", "Z200" }, id)
            || id != deviceId)
            return false;
        for (const QString &name : measurementNames()) {
            if (!storage.addMeasurementType(name, id))
                return false;
            typeIds << id;
        }
    }
    bool filled = false;
    {
        // The handle lives in this inner block because removeDatabase() expects no QSqlDatabase
        // object to be using the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        filled = db.open() && fill(db, typeIds, lastPoll, polls);
    }
    QSqlDatabase::removeDatabase(connectionName);
    return filled;
}

bool BenchDatabase::openUpToDate(LocalStorageSqlite &storage, const QString &path)
{
    if (!storage.open(path))
        return false;
    const std::unique_ptr<Job> upgrade(storage.makeSummaryUpgrade(nullptr));
    // A null job counts as nothing to upgrade, hence success.
    return !upgrade || upgrade->exec().status == JobResult::Succeeded;
}
