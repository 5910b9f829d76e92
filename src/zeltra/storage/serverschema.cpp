// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/serverschema.h"

#include "storage/pollupkeep.h"
#include "storage/serverupgrade.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace
{

// Serialises the schema's creation between two owners running it at the same moment.
constexpr qint64 schemaLockKey = 0x5a656c7472610001;

// Shown by runStatement() instead of the server's bare refusal, as the user needs to know who can
// help and with which statements.
const QString cannotCreateRoles = QStringLiteral(
    "The roles zeltra_writer and zeltra_reader do not exist and this role may not create them: a superuser "
    "creates them once (CREATE ROLE zeltra_writer NOLOGIN; CREATE ROLE zeltra_reader NOLOGIN), then "
    "init-server again");

// The statements run in this order: a table comes after those it references, and poll after the
// sequence its default draws from. IF NOT EXISTS lets them run again over an existing schema, but
// leaves a table already there as it is; a new column in an existing table therefore needs a step
// of its own, as measurement_unit has for model. The key of poll contains the time because
// PostgreSQL wants the partition column in every primary key of a partitioned table; it also means
// one poll per device and instant, while nothing enforces that poll.id is unique.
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
        // A device's list of types, kept once: a poll holds only its values, in this order.
        QStringLiteral("CREATE TABLE IF NOT EXISTS zeltra.poll_layout(id serial primary key, device_id bigint not null "
                       "references zeltra.device(id), type_ids bigint[] not null, unique (device_id, type_ids))"),
        QStringLiteral("CREATE SEQUENCE IF NOT EXISTS zeltra.poll_id_seq AS bigint"),
        // Columns ordered so that the state and the layout share one aligned word.
        QStringLiteral("CREATE TABLE IF NOT EXISTS zeltra.poll(id bigint not null default nextval('zeltra.poll_id_seq'), "
                       "device_id bigint not null, \"time\" timestamptz not null, meas_state smallint, layout_id integer, "
                       "\"values\" double precision[], primary key (device_id, \"time\")) PARTITION BY RANGE (\"time\")"),
        QStringLiteral("ALTER SEQUENCE zeltra.poll_id_seq OWNED BY zeltra.poll.id"),
        // A dashboard's range over every station reads only the blocks of its range.
        QStringLiteral("CREATE INDEX IF NOT EXISTS poll_time ON zeltra.poll USING brin (\"time\")"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS zeltra.poll_summary(device_id bigint not null, start timestamptz not null, "
            "layout_id integer not null, first_time bigint[], first_value double precision[], low_time bigint[], "
            "low_value double precision[], high_time bigint[], high_value double precision[], last_time bigint[], "
            "last_value double precision[], primary key (device_id, start, layout_id)) PARTITION BY RANGE (start)"),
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

// The views read as an earlier version's tables did, so that the dashboards and other programs keep working.
QStringList viewStatements()
{
    // The view measurement_metadata gives its time as milliseconds, while measurements passes the
    // partition column through unchanged, so that a filter on it can still skip partitions.
    const QString time = PollUpkeep::milliseconds(QStringLiteral("p.\"time\""));
    // unnest pairs the two arrays by position: type_ids {3,7} with values {412.5,NULL} gives the
    // rows (3, 412.5) and (7, NULL), and the WHERE drops the second. A poll without a layout has
    // no rows in measurements or measurement_value, but still one in measurement_metadata. The
    // units are joined with LEFT JOIN, so that a value without a known unit is kept. CREATE OR
    // REPLACE VIEW can add columns at the end but not remove, rename or reorder them, and it fails
    // where a table holds the name; runAll() therefore runs these after ServerUpgrade::setAside().
    return {
        QStringLiteral(
            "CREATE OR REPLACE VIEW zeltra.measurements AS SELECT p.\"time\", d.serial, d.model, t.name AS measurement, "
            "u.unit, v.value FROM zeltra.poll p JOIN zeltra.poll_layout l ON l.id = p.layout_id CROSS JOIN LATERAL "
            "unnest(l.type_ids, p.\"values\") AS v(type_id, value) JOIN zeltra.device d ON d.id = p.device_id JOIN "
            "zeltra.measurement_type t ON t.id = v.type_id LEFT JOIN zeltra.measurement_unit u ON u.model = d.model "
            "AND u.name = t.name WHERE v.value IS NOT NULL"),
        QStringLiteral("CREATE OR REPLACE VIEW zeltra.latest_values AS SELECT d.serial, d.model, t.name AS "
                       "measurement, u.unit, to_timestamp(l.\"timestamp\" / 1000.0) AS \"time\", l.value FROM "
                       "zeltra.latest_value l JOIN zeltra.device d ON d.id = l.device_id JOIN "
                       "zeltra.measurement_type t ON t.id = l.measurement_type_id LEFT JOIN zeltra.measurement_unit u "
                       "ON u.model = d.model AND u.name = t.name"),
        QStringLiteral("CREATE OR REPLACE VIEW zeltra.measurement_metadata AS SELECT p.id, %1 AS \"timestamp\", "
                       "p.meas_state::integer AS meas_state, p.device_id FROM zeltra.poll p")
            .arg(time),
        QStringLiteral("CREATE OR REPLACE VIEW zeltra.measurement_value AS SELECT p.id AS measurement_id, "
                       "v.type_id AS measurement_type_id, v.value FROM zeltra.poll p JOIN zeltra.poll_layout l ON "
                       "l.id = p.layout_id CROSS JOIN LATERAL unnest(l.type_ids, p.\"values\") AS v(type_id, value) "
                       "WHERE v.value IS NOT NULL"),
    };
}

// What each table, view and view column holds, for whoever reads the schema in psql (\d+) or a dashboard.
QStringList commentStatements()
{
    // One object and its text: the kind is the SQL keyword, the name is relative to the schema,
    // with a dot before a column. A column of a view is a COLUMN too.
    struct Comment {
        const char *kind;
        const char *name;
        const char *text;
    };
    // An entry must match an object that exists by then, and its kind: COMMENT ON fails for a
    // missing column or for a view called a TABLE, and the whole installation is rolled back with
    // it. Renaming a column above means renaming it here.
    static const Comment comments[] = {
        { "TABLE", "device", "One row per transmitter, by serial number; its model and the versions first stored" },
        { "COLUMN", "device.serial", "The serial number, unique" },
        { "TABLE", "device_version", "Each software and hardware version a device was seen with, once" },
        { "COLUMN", "device_version.first_seen", "When the server first stored this version of the device" },
        { "TABLE", "measurement_type", "One row per measurement name a device reports (CO2, T, RH...)" },
        { "TABLE", "measurement_unit",
          "The unit a model's values of a name are stored in, as the device catalogue gives it" },
        { "TABLE", "poll_layout", "A device's list of measurement types, in the order of its polls' values" },
        { "COLUMN", "poll_layout.type_ids", "The measurement_type ids, in the order of poll.values" },
        { "TABLE", "poll",
          "One row per poll with its values, partitioned by month (poll_yYYYYmMM, made ahead by make_partitions)" },
        { "COLUMN", "poll.id", "The poll's number, unique, for the tools' own use" },
        { "COLUMN", "poll.time", "The poll's time" },
        { "COLUMN", "poll.meas_state", "The device's measurement state at the poll (1: ready)" },
        { "COLUMN", "poll.layout_id", "The poll_layout naming the values' types; null until the values came" },
        { "COLUMN", "poll.values",
          "The values in the order of the layout's types, in the unit of measurement_unit; null where not valid" },
        { "TABLE", "poll_summary",
          "Kept by triggers: per device, 4-hour bucket and layout, the first, lowest, highest and last value of "
          "each type with their times (milliseconds since 1970-01-01 UTC), for the graph; partitioned by month "
          "(poll_summary_yYYYYmMM)" },
        { "COLUMN", "poll_summary.start", "The bucket's start; buckets begin at UTC midnight and every 4 hours" },
        { "TABLE", "latest_value", "Kept by triggers: the newest value of each device and name" },
        { "COLUMN", "latest_value.timestamp", "The newest value's time, milliseconds since 1970-01-01 UTC" },
        { "TABLE", "schema_version", "The version of this schema, as init-server left it" },
        { "VIEW", "measurements", "Every stored value with its time, device, name and unit" },
        { "COLUMN", "measurements.time", "The poll's time (partitioned and indexed: filter on it as it is)" },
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
        { "VIEW", "measurement_metadata", "Read only, as an earlier version's table: one row per poll" },
        { "COLUMN", "measurement_metadata.id", "The poll's number" },
        { "COLUMN", "measurement_metadata.timestamp", "The poll's time, milliseconds since 1970-01-01 UTC" },
        { "COLUMN", "measurement_metadata.meas_state", "The device's measurement state at the poll (1: ready)" },
        { "COLUMN", "measurement_metadata.device_id", "The poll's device" },
        { "VIEW", "measurement_value", "Read only, as an earlier version's table: one row per valid value of a poll" },
        { "COLUMN", "measurement_value.measurement_id", "The poll's number" },
        { "COLUMN", "measurement_value.measurement_type_id", "The value's measurement type" },
        { "COLUMN", "measurement_value.value", "The value, in the unit of measurement_unit" },
    };
    QStringList statements;
    for (const Comment &comment : comments) {
        // A name with a dot is a column: poll.values becomes zeltra.poll."values", and device
        // becomes zeltra.device. The column is quoted because values is a reserved word.
        const QStringList parts = QString::fromLatin1(comment.name).split(QLatin1Char('.'));
        const QString name = parts.size() == 2 ? QStringLiteral("zeltra.%1.\"%2\"").arg(parts.at(0), parts.at(1))
                                               : QStringLiteral("zeltra.") + parts.at(0);
        // COMMENT takes no bound parameters, so the text is written into the statement with its
        // quotes doubled: A device's becomes A device''s. The three values go into one arg() call,
        // which does not look for place markers inside the values it has just inserted.
        statements << QStringLiteral("COMMENT ON %1 %2 IS '%3'")
                          .arg(QLatin1String(comment.kind), name,
                               QString::fromUtf8(comment.text).replace(QLatin1Char('\''), QLatin1String("''")));
    }
    return statements;
}

// The roles are the cluster's, so another database's init-server may have made them already.
const QString roleCreation = QStringLiteral(
    "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zeltra_reader') THEN "
    "CREATE ROLE zeltra_reader NOLOGIN; END IF; IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
    "'zeltra_writer') THEN CREATE ROLE zeltra_writer NOLOGIN; END IF; END $$");

// Takes everything back before granting, so that the two roles end with exactly the rights listed
// here; a right granted to them by hand on these objects does not outlast the next upgrade. PUBLIC
// is named for the functions because PostgreSQL lets everyone execute a new function by default.
// ON ALL covers only what exists at that moment, so runAll() runs these after the tables,
// functions and views are made. A table that stations are to write needs its INSERT here, and the
// sequence behind its id a USAGE.
QStringList roleStatements()
{
    return {
        // What an earlier version granted, among it UPDATE rights that let a station rewrite every device.
        QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA zeltra FROM zeltra_reader, zeltra_writer"),
        QStringLiteral("REVOKE ALL ON ALL SEQUENCES IN SCHEMA zeltra FROM zeltra_reader, zeltra_writer"),
        QStringLiteral("REVOKE ALL ON ALL FUNCTIONS IN SCHEMA zeltra FROM PUBLIC, zeltra_reader, zeltra_writer"),
        QStringLiteral("GRANT USAGE ON SCHEMA zeltra TO zeltra_reader, zeltra_writer"),
        QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA zeltra TO zeltra_reader, zeltra_writer"),
        // Insert only: what exists is found again with ON CONFLICT DO NOTHING, never updated.
        QStringLiteral("GRANT INSERT ON zeltra.device, zeltra.device_version, zeltra.measurement_type, "
                       "zeltra.measurement_unit, zeltra.poll_layout, zeltra.poll TO zeltra_writer"),
        QStringLiteral("GRANT USAGE ON SEQUENCE zeltra.device_id_seq, zeltra.measurement_type_id_seq, "
                       "zeltra.poll_layout_id_seq, zeltra.poll_id_seq TO zeltra_writer"),
        QStringLiteral("GRANT EXECUTE ON FUNCTION zeltra.make_partitions(timestamptz, integer), "
                       "zeltra.fill_poll(bigint, bigint, timestamptz, integer, double precision[]) TO zeltra_writer"),
    };
}

bool runStatement(QSqlDatabase &database, const QString &statement, QString &error)
{
    // The server prepares no schema statements; these hold no outside text.
    QSqlQuery query(database);
    // exec() with the text sends the statement directly, without a prepare step.
    if (query.exec(statement))
        return true;
    // 42501 is PostgreSQL's insufficient_privilege. The word in capitals singles out the creation
    // of the roles; the GRANT and REVOKE statements here do not contain it, so a refusal of those
    // keeps the server's own text.
    error = query.lastError().nativeErrorCode() == QLatin1String("42501") && statement.contains(QLatin1String("ROLE"))
        ? cannotCreateRoles
        : query.lastError().databaseText().trimmed();
    return false;
}

// Stops at the first failure. PostgreSQL refuses every further statement of a failed transaction,
// and going on would replace the real reason with that refusal. An empty list succeeds.
bool runEach(QSqlDatabase &database, const QStringList &statements, QString &error)
{
    for (const QString &statement : statements) {
        if (!runStatement(database, statement, error))
            return false;
    }
    return true;
}

bool hasEarlierPolls(QSqlDatabase &database, bool &found, QString &error)
{
    QSqlQuery query(database);
    // to_regclass answers null for a missing table instead of failing, which matters inside a
    // transaction: an error would spoil all the work done before it.
    if (!query.exec(QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(ServerUpgrade::earlierPolls))
        || !query.next()) {
        error = query.lastError().databaseText();
        return false;
    }
    found = query.value(0).toBool();
    return true;
}

} // namespace

// Expects the transaction that install() opens: SET LOCAL has no effect outside one, and a failure
// halfway is undone by the caller's rollback. The order carries the dependencies: the roles exist
// before anything is granted to them, and the tables before the views that read them. The
// partitions are asked for here because a poll whose time falls in no partition is refused by the
// server.
bool ServerSchema::runAll(QSqlDatabase &database, QString &error)
{
    // A pooler passes no connection options over: the DDL's notices are kept quiet in the transaction.
    const QStringList before = QStringList { QStringLiteral("SET LOCAL client_min_messages = warning"), roleCreation }
        + tableStatements() + ServerUpgrade::setAside() + PollUpkeep::statements() + viewStatements()
        + QStringList { QStringLiteral("SELECT zeltra.make_partitions(now(), 2)") };
    // The rights and the version come last. Deleting before inserting keeps a single row in
    // schema_version, and as all of it commits together, no other session sees the new number
    // without the schema it stands for.
    const QStringList after = commentStatements() + roleStatements()
        + QStringList { QStringLiteral("DELETE FROM zeltra.schema_version"),
                        QStringLiteral("INSERT INTO zeltra.schema_version VALUES (%1)").arg(version) };
    bool earlier = false;
    // The earlier polls are looked for only after setAside() has run, and moved before the rights
    // and the version are written. The chain stops at the first step that fails, with the error of
    // that step.
    return runEach(database, before, error) && hasEarlierPolls(database, earlier, error)
        && (!earlier || runEach(database, ServerUpgrade::moveAll(), error)) && runEach(database, after, error);
}

// Gives 0 both for a database without the version table and for an empty one; neither is a
// failure. Callers tell a failure by the result alone, as found is 0 then too.
bool ServerSchema::readVersion(QSqlDatabase &database, int &found, QString &error)
{
    QSqlQuery query(database);
    found = 0;
    // The table is asked for in a query of its own, because a statement that names a missing table
    // fails before any condition in it is evaluated.
    if (!query.exec(QStringLiteral("SELECT to_regclass('zeltra.schema_version') IS NOT NULL")) || !query.next()) {
        error = query.lastError().databaseText();
        return false;
    }
    if (!query.value(0).toBool())
        return true;
    // An aggregate returns one row even over an empty table, and coalesce turns its null into 0.
    if (!query.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM zeltra.schema_version")) || !query.next()) {
        error = query.lastError().databaseText();
        return false;
    }
    found = query.value(0).toInt();
    return true;
}

// Everything happens in one transaction, so the schema is either complete at the new version or as
// it was before. report is written only on success, error only on failure.
bool ServerSchema::install(QSqlDatabase &database, QString &report, QString &error)
{
    if (!database.transaction()) {
        error = database.lastError().text();
        return false;
    }
    QSqlQuery lock(database);
    int found = 0;
    // The lock comes before the version is read: a second owner waits here until the first one's
    // transaction ends, then finds the version that one committed and does nothing. The server
    // lets the lock go at commit or rollback, so no unlock is needed. A schema at a higher version
    // than this program's is left alone as well.
    const bool done = lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(schemaLockKey))
        && readVersion(database, found, error) && (found >= version || runAll(database, error));
    if (!done || !database.commit()) {
        // readVersion() and runAll() leave their own reason; an empty one means that the lock or
        // the commit failed, and the lock's error, if it has one, decides which. It is read before
        // the rollback, which may set an error of its own.
        if (error.isEmpty())
            error = (lock.lastError().isValid() ? lock.lastError() : database.lastError()).text();
        database.rollback();
        return false;
    }
    // Chosen by the version found before the work: if this program's version were 5, then 5 or
    // more reports no change, 0 a new schema, and 3 an upgrade from 3 to 5.
    report = found >= version ? tr("The schema zeltra is at version %1 already: nothing changed").arg(found)
        : found == 0 ? tr("The schema zeltra is ready at version %1, with the roles zeltra_writer and "
                          "zeltra_reader")
                           .arg(version)
                     : tr("The schema zeltra was upgraded from version %1 to %2").arg(found).arg(version);
    return true;
}
