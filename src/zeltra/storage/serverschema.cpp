// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/serverschema.h"

#include "storage/linesampler.h"
#include "storage/measurementsummary.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace
{

// Serialises the schema's creation between two owners running it at the same moment.
constexpr qint64 schemaLockKey = 0x5a656c7472610001;

const QString cannotCreateRoles = QStringLiteral(
    "The roles zeltra_writer and zeltra_reader do not exist and this role may not create them: a superuser "
    "creates them once (CREATE ROLE zeltra_writer NOLOGIN; CREATE ROLE zeltra_reader NOLOGIN), then "
    "init-server again");

QStringList tableStatements()
{
    return {
        QStringLiteral("CREATE SCHEMA IF NOT EXISTS zeltra"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS zeltra.device(id bigserial primary key, model text, "
                       "serial text not null unique, sw_version text, hw_version text)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS zeltra.measurement_type(id bigserial primary key, "
                       "name text not null unique)"),
        // The unit the values of a model's name are stored in, as the catalogue gives it.
        QStringLiteral("CREATE TABLE IF NOT EXISTS zeltra.measurement_unit(model text not null, name text not null, "
                       "unit text not null, primary key(model, name))"),
        // An earlier version's units by name alone go to every model stored.
        QStringLiteral(
            "DO $$ BEGIN IF NOT EXISTS (SELECT FROM information_schema.columns WHERE table_schema = 'zeltra' "
            "AND table_name = 'measurement_unit' AND column_name = 'model') THEN "
            "ALTER TABLE zeltra.measurement_unit ADD COLUMN model text; "
            "ALTER TABLE zeltra.measurement_unit DROP CONSTRAINT measurement_unit_pkey; "
            "INSERT INTO zeltra.measurement_unit (model, name, unit) SELECT DISTINCT coalesce(d.model, ''), u.name, "
            "u.unit FROM zeltra.measurement_unit u CROSS JOIN zeltra.device d WHERE u.model IS NULL; "
            "DELETE FROM zeltra.measurement_unit WHERE model IS NULL; "
            "ALTER TABLE zeltra.measurement_unit ALTER COLUMN model SET NOT NULL, ADD PRIMARY KEY (model, name); "
            "END IF; END $$"),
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
        // The time of the view zeltra.measurements, as it computes it, so that a dashboard's time range
        // reads the polls in it rather than every poll ever stored.
        QStringLiteral("CREATE INDEX IF NOT EXISTS measurement_metadata_time ON "
                       "zeltra.measurement_metadata((to_timestamp(\"timestamp\" / 1000.0)))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS zeltra.measurement_summary(device_id bigint, level integer, "
            "bucket bigint, measurement_type_id bigint, first_time bigint, first_value double precision, "
            "low_time bigint, low_value double precision, high_time bigint, high_value double precision, "
            "last_time bigint, last_value double precision, primary key(device_id, level, bucket, "
            "measurement_type_id))"),
        // Also the list of the types each device reports.
        QStringLiteral("CREATE TABLE IF NOT EXISTS zeltra.latest_value(device_id bigint references zeltra.device(id), "
                       "measurement_type_id bigint references zeltra.measurement_type(id), "
                       "\"timestamp\" bigint not null, value double precision, "
                       "primary key(device_id, measurement_type_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS zeltra.schema_version(version integer not null)"),
        // A station records a device's versions here, so that it never needs the right to change a device.
        QStringLiteral("CREATE TABLE IF NOT EXISTS zeltra.device_version(device_id bigint not null references "
                       "zeltra.device(id), sw_version text not null, hw_version text not null, "
                       "first_seen timestamptz not null default now(), "
                       "primary key(device_id, sw_version, hw_version))"),
    };
}

QStringList viewStatements()
{
    return {
        QStringLiteral(
            "CREATE OR REPLACE VIEW zeltra.measurements AS SELECT to_timestamp(m.\"timestamp\" / 1000.0) AS "
            "\"time\", d.serial, d.model, t.name AS measurement, u.unit, v.value FROM zeltra.measurement_value v "
            "JOIN zeltra.measurement_metadata m ON m.id = v.measurement_id JOIN zeltra.device d ON d.id = "
            "m.device_id JOIN zeltra.measurement_type t ON t.id = v.measurement_type_id LEFT JOIN "
            "zeltra.measurement_unit u ON u.model = d.model AND u.name = t.name"),
        QStringLiteral("CREATE OR REPLACE VIEW zeltra.latest_values AS SELECT d.serial, d.model, t.name AS "
                       "measurement, u.unit, to_timestamp(l.\"timestamp\" / 1000.0) AS \"time\", l.value FROM "
                       "zeltra.latest_value l JOIN zeltra.device d ON d.id = l.device_id JOIN "
                       "zeltra.measurement_type t ON t.id = l.measurement_type_id LEFT JOIN zeltra.measurement_unit u "
                       "ON u.model = d.model AND u.name = t.name"),
    };
}

// What each table, view and view column holds, for whoever reads the schema in psql (\d+) or a dashboard.
QStringList commentStatements()
{
    struct Comment {
        const char *kind;
        const char *name;
        const char *text;
    };
    static const Comment comments[] = {
        { "TABLE", "device", "One row per transmitter, by serial number; its model and the versions first stored" },
        { "COLUMN", "device.serial", "The serial number, unique" },
        { "TABLE", "device_version", "Each software and hardware version a device was seen with, once" },
        { "COLUMN", "device_version.first_seen", "When the server first stored this version of the device" },
        { "TABLE", "measurement_type", "One row per measurement name a device reports (CO2, T, RH...)" },
        { "TABLE", "measurement_unit",
          "The unit a model's values of a name are stored in, as the device catalogue gives it" },
        { "TABLE", "measurement_metadata", "One row per poll: its device, time and measurement state" },
        { "COLUMN", "measurement_metadata.timestamp", "The poll's time, milliseconds since 1970-01-01 UTC" },
        { "COLUMN", "measurement_metadata.meas_state", "The device's measurement state at the poll (1: ready)" },
        { "TABLE", "measurement_value", "One row per valid value of a poll, in the unit of measurement_unit" },
        { "TABLE", "measurement_summary",
          "Kept by triggers: first, lowest, highest and last value of each device and name per interval, for the "
          "graph" },
        { "TABLE", "latest_value", "Kept by triggers: the newest value of each device and name" },
        { "COLUMN", "latest_value.timestamp", "The newest value's time, milliseconds since 1970-01-01 UTC" },
        { "TABLE", "schema_version", "The version of this schema, as init-server left it" },
        { "VIEW", "measurements", "Every stored value with its time, device, name and unit" },
        { "COLUMN", "measurements.time", "The poll's time (indexed: filter on it as it is)" },
        { "COLUMN", "measurements.serial", "The device's serial number" },
        { "COLUMN", "measurements.model", "The device's model" },
        { "COLUMN", "measurements.measurement", "The measurement's name" },
        { "COLUMN", "measurements.unit", "The value's unit, empty when the catalogue names none" },
        { "COLUMN", "measurements.value", "The value as the device reported it" },
        { "VIEW", "latest_values", "The newest value of each device and measurement" },
        { "COLUMN", "latest_values.serial", "The device's serial number" },
        { "COLUMN", "latest_values.model", "The device's model" },
        { "COLUMN", "latest_values.measurement", "The measurement's name" },
        { "COLUMN", "latest_values.unit", "The value's unit, empty when the catalogue names none" },
        { "COLUMN", "latest_values.time", "The newest value's time" },
        { "COLUMN", "latest_values.value", "The newest value as the device reported it" },
    };
    QStringList statements;
    for (const Comment &comment : comments) {
        const QStringList parts = QString::fromLatin1(comment.name).split(QLatin1Char('.'));
        const QString name = parts.size() == 2 ? QStringLiteral("zeltra.%1.\"%2\"").arg(parts.at(0), parts.at(1))
                                               : QStringLiteral("zeltra.") + parts.at(0);
        statements << QStringLiteral("COMMENT ON %1 %2 IS '%3'")
                          .arg(QLatin1String(comment.kind), name,
                               QString::fromUtf8(comment.text).replace(QLatin1Char('\''), QLatin1String("''")));
    }
    return statements;
}

// The roles are the cluster's, so another database's init-server may have made them already.
QStringList roleStatements()
{
    return {
        QStringLiteral("DO $$ BEGIN "
                       "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zeltra_reader') THEN "
                       "CREATE ROLE zeltra_reader NOLOGIN; END IF; "
                       "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zeltra_writer') THEN "
                       "CREATE ROLE zeltra_writer NOLOGIN; END IF; END $$"),
        // What an earlier version granted, among it UPDATE rights that let a station rewrite every device.
        QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA zeltra FROM zeltra_reader, zeltra_writer"),
        QStringLiteral("REVOKE ALL ON ALL SEQUENCES IN SCHEMA zeltra FROM zeltra_reader, zeltra_writer"),
        QStringLiteral("GRANT USAGE ON SCHEMA zeltra TO zeltra_reader, zeltra_writer"),
        QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA zeltra TO zeltra_reader, zeltra_writer"),
        // Insert only: what exists is found again with ON CONFLICT DO NOTHING, never updated.
        QStringLiteral("GRANT INSERT ON zeltra.device, zeltra.device_version, zeltra.measurement_type, "
                       "zeltra.measurement_unit, zeltra.measurement_metadata, zeltra.measurement_value "
                       "TO zeltra_writer"),
        QStringLiteral("GRANT USAGE ON SEQUENCE zeltra.device_id_seq, zeltra.measurement_type_id_seq, "
                       "zeltra.measurement_metadata_id_seq, zeltra.measurement_value_id_seq TO zeltra_writer"),
    };
}

bool runStatement(QSqlDatabase &database, const QString &statement, QString &error)
{
    // The server prepares no schema statements; these hold no outside text.
    QSqlQuery query(database);
    if (query.exec(statement))
        return true;
    error = query.lastError().nativeErrorCode() == QLatin1String("42501") && statement.contains(QLatin1String("ROLE"))
        ? cannotCreateRoles
        : query.lastError().databaseText().trimmed();
    return false;
}

} // namespace

QString ServerSchema::summaryUpkeep(const QString &source)
{
    static const QString summary = QStringLiteral(
        "INSERT INTO measurement_summary SELECT m.device_id, l.level, floor(m.\"timestamp\" / l.length::numeric), "
        "v.measurement_type_id, min(m.\"timestamp\"), (array_agg(v.value ORDER BY m.\"timestamp\", v.id))[1], "
        "(array_agg(m.\"timestamp\" ORDER BY v.value, m.\"timestamp\"))[1], min(v.value), "
        "(array_agg(m.\"timestamp\" ORDER BY v.value DESC, m.\"timestamp\"))[1], max(v.value), "
        "max(m.\"timestamp\"), (array_agg(v.value ORDER BY m.\"timestamp\" DESC, v.id DESC))[1] "
        "FROM %1 v JOIN measurement_metadata m ON m.id = v.measurement_id CROSS JOIN %2 AS l(level, length) "
        "WHERE v.value IS NOT NULL GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4 %3");
    // Ordered, so that two writers take the rows they share in the same order.
    return summary.arg(source, MeasurementSummary::levelRows(), MeasurementSummary::mergeClause());
}

QString ServerSchema::latestUpkeep(const QString &source)
{
    static const QString latest = QStringLiteral(
        "INSERT INTO latest_value AS l SELECT DISTINCT ON (m.device_id, v.measurement_type_id) m.device_id, "
        "v.measurement_type_id, m.\"timestamp\", v.value FROM %1 v JOIN measurement_metadata m ON m.id = "
        "v.measurement_id WHERE v.value IS NOT NULL "
        "ORDER BY m.device_id, v.measurement_type_id, m.\"timestamp\" DESC, v.id DESC "
        "ON CONFLICT (device_id, measurement_type_id) DO UPDATE SET \"timestamp\" = excluded.\"timestamp\", "
        "value = excluded.value WHERE excluded.\"timestamp\" >= l.\"timestamp\"");
    return latest.arg(source);
}

QString ServerSchema::upkeepStatements(const QString &source)
{
    return summaryUpkeep(source) + QStringLiteral("; ") + latestUpkeep(source);
}

// A merged interval cannot forget a value, so the intervals of the longest level that the touched rows
// (device_id, measurement_type_id, "timestamp") fall in are summarised again from the rows now stored,
// with every shorter interval inside them, and the newest value of each touched device and type.
QString ServerSchema::resummariseStatements(const QString &touched)
{
    const qint64 longest = LineSampler::summaryIntervals().last();
    const QString intervals
        = QStringLiteral("(SELECT DISTINCT device_id, measurement_type_id, floor(\"timestamp\" / "
                         "%1::numeric)::bigint AS span FROM (%2) t)")
              .arg(longest)
              .arg(touched);
    const QString pairs
        = QStringLiteral("(SELECT DISTINCT device_id, measurement_type_id FROM (%1) t)").arg(touched);
    const QStringList statements {
        QStringLiteral(
            "DELETE FROM measurement_summary s USING %1 a, %2 AS l(level, length) WHERE s.device_id = "
            "a.device_id AND s.measurement_type_id = a.measurement_type_id AND s.level = l.level AND "
            "s.bucket >= a.span * (%3 / l.length) AND s.bucket < (a.span + 1) * (%3 / l.length)")
            .arg(intervals, MeasurementSummary::levelRows())
            .arg(longest),
        summaryUpkeep(
            QStringLiteral("(SELECT v.* FROM %1 a JOIN measurement_metadata m ON m.device_id = a.device_id "
                           "AND m.\"timestamp\" >= a.span * %2 AND m.\"timestamp\" < (a.span + 1) * %2 "
                           "JOIN measurement_value v ON v.measurement_id = m.id AND "
                           "v.measurement_type_id = a.measurement_type_id)")
                .arg(intervals)
                .arg(longest)),
        QStringLiteral("DELETE FROM latest_value l USING %1 a WHERE l.device_id = a.device_id AND "
                       "l.measurement_type_id = a.measurement_type_id")
            .arg(pairs),
        latestUpkeep(
            QStringLiteral("(SELECT n.* FROM %1 a CROSS JOIN LATERAL (SELECT v.* FROM measurement_metadata m "
                           "JOIN measurement_value v ON v.measurement_id = m.id WHERE m.device_id = "
                           "a.device_id AND v.measurement_type_id = a.measurement_type_id AND v.value IS "
                           "NOT NULL ORDER BY m.\"timestamp\" DESC, v.id DESC LIMIT 1) n)")
                .arg(pairs)),
    };
    return statements.join(QStringLiteral("; "));
}

// What another program's DELETE, UPDATE or TRUNCATE of stored rows changes in the summary, kept by
// statement triggers that run as the schema's owner.
QStringList ServerSchema::correctionStatements()
{
    const QString valuesTouched = QStringLiteral("SELECT m.device_id, x.measurement_type_id, m.\"timestamp\" "
                                                 "FROM %1 x JOIN measurement_metadata m ON m.id = "
                                                 "x.measurement_id");
    const QString pollsTouched
        = QStringLiteral("SELECT p.device_id, v.measurement_type_id, p.\"timestamp\" FROM %1 p "
                         "JOIN measurement_value v ON v.measurement_id = p.id");
    const QString function = QStringLiteral(
        "CREATE OR REPLACE FUNCTION zeltra.%1() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET "
        "search_path = zeltra, pg_temp AS $body$ BEGIN %2; RETURN NULL; END $body$");
    const QString trigger
        = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON zeltra.%3 %4 FOR EACH STATEMENT EXECUTE "
                         "PROCEDURE zeltra.%5()");
    struct Correction {
        QString name, event, table, transitions, body;
    };
    const QVector<Correction> corrections {
        { QStringLiteral("values_deleted"), QStringLiteral("DELETE"), QStringLiteral("measurement_value"),
          QStringLiteral("REFERENCING OLD TABLE AS old_rows"),
          resummariseStatements(valuesTouched.arg(QStringLiteral("old_rows"))) },
        { QStringLiteral("values_updated"), QStringLiteral("UPDATE"), QStringLiteral("measurement_value"),
          QStringLiteral("REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows"),
          resummariseStatements(valuesTouched.arg(QStringLiteral("old_rows")) + QStringLiteral(" UNION ALL ")
                                + valuesTouched.arg(QStringLiteral("new_rows"))) },
        { QStringLiteral("polls_updated"), QStringLiteral("UPDATE"), QStringLiteral("measurement_metadata"),
          QStringLiteral("REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows"),
          resummariseStatements(pollsTouched.arg(QStringLiteral("old_rows")) + QStringLiteral(" UNION ALL ")
                                + pollsTouched.arg(QStringLiteral("new_rows"))) },
        { QStringLiteral("values_truncated"), QStringLiteral("TRUNCATE"), QStringLiteral("measurement_value"),
          QString(), QStringLiteral("DELETE FROM measurement_summary; DELETE FROM latest_value") },
    };
    QStringList statements;
    for (const Correction &c : corrections) {
        statements << function.arg(c.name, c.body)
                   << QStringLiteral("REVOKE ALL ON FUNCTION zeltra.%1() FROM PUBLIC").arg(c.name)
                   << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON zeltra.%2").arg(c.name, c.table)
                   << trigger.arg(c.name, c.event, c.table, c.transitions, c.name);
    }
    return statements;
}

bool ServerSchema::runAll(QSqlDatabase &database, QString &error)
{
    // The trigger runs as the schema's owner, so a station needs no right on the summary, and only
    // once per statement, so a poll's values inserted together are summarised together.
    const QStringList upkeep {
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION zeltra.summarise_values() RETURNS trigger LANGUAGE plpgsql "
            "SECURITY DEFINER SET search_path = zeltra, pg_temp AS $body$ BEGIN %1; RETURN NULL; END "
            "$body$")
            .arg(upkeepStatements(QStringLiteral("new_values"))),
        QStringLiteral("REVOKE ALL ON FUNCTION zeltra.summarise_values() FROM PUBLIC"),
        QStringLiteral("DROP TRIGGER IF EXISTS measurement_value_summary ON zeltra.measurement_value"),
        QStringLiteral("CREATE TRIGGER measurement_value_summary AFTER INSERT ON zeltra.measurement_value "
                       "REFERENCING NEW TABLE AS new_values FOR EACH STATEMENT EXECUTE PROCEDURE "
                       "zeltra.summarise_values()"),
    };
    const QStringList rebuild {
        // Rows that an earlier version or another program stored without the trigger.
        QStringLiteral("SET LOCAL search_path = zeltra"),
        QStringLiteral("DELETE FROM zeltra.measurement_summary"),
        QStringLiteral("DELETE FROM zeltra.latest_value"),
        upkeepStatements(QStringLiteral("zeltra.measurement_value")),
        QStringLiteral("DELETE FROM zeltra.schema_version"),
        QStringLiteral("INSERT INTO zeltra.schema_version VALUES (%1)").arg(version),
    };
    // A pooler passes no connection options over: the DDL's notices are kept quiet in the transaction.
    const QStringList all = QStringList { QStringLiteral("SET LOCAL client_min_messages = warning") }
        + tableStatements() + upkeep + correctionStatements() + rebuild + viewStatements() + commentStatements()
        + roleStatements();
    for (const QString &statement : all) {
        if (!runStatement(database, statement, error))
            return false;
    }
    return true;
}

bool ServerSchema::readVersion(QSqlDatabase &database, int &found, QString &error)
{
    QSqlQuery query(database);
    found = 0;
    if (!query.exec(QStringLiteral("SELECT to_regclass('zeltra.schema_version') IS NOT NULL")) || !query.next()) {
        error = query.lastError().databaseText();
        return false;
    }
    if (!query.value(0).toBool())
        return true;
    if (!query.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM zeltra.schema_version")) || !query.next()) {
        error = query.lastError().databaseText();
        return false;
    }
    found = query.value(0).toInt();
    return true;
}

bool ServerSchema::install(QSqlDatabase &database, QString &report, QString &error)
{
    if (!database.transaction()) {
        error = database.lastError().text();
        return false;
    }
    QSqlQuery lock(database);
    int found = 0;
    const bool done = lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(schemaLockKey))
        && readVersion(database, found, error) && (found >= version || runAll(database, error));
    if (!done || !database.commit()) {
        if (error.isEmpty())
            error = (lock.lastError().isValid() ? lock.lastError() : database.lastError()).text();
        database.rollback();
        return false;
    }
    report = found >= version ? tr("The schema zeltra is at version %1 already: nothing changed").arg(found)
        : found == 0 ? tr("The schema zeltra is ready at version %1, with the roles zeltra_writer and "
                          "zeltra_reader")
                           .arg(version)
                     : tr("The schema zeltra was upgraded from version %1 to %2").arg(found).arg(version);
    return true;
}
