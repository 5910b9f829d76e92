// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/earlierdatabase.h"

#include <QFile>
#include <QStringList>
#include <QProcess>

// Builds databases in older layouts for tests that open or upgrade them. For SQLite, the table
// statements serve on their own or as the start of a script that fills a file with polls, and a
// file can then be marked read-only. For the server, a stored schema is loaded and taken back step
// by step to the version asked for.
QStringList EarlierDatabase::tableStatements()
{
    return {
        "CREATE TABLE device(id integer primary key autoincrement, model text, serial text, sw_version text, "
        "hw_version text)",
        "CREATE TABLE measurement_type(id integer primary key autoincrement, name text)",
        "CREATE TABLE measurement_metadata(id integer primary key autoincrement, timestamp integer, "
        "meas_state "
        "integer, device_id integer)",
        "CREATE TABLE measurement_value(id integer primary key autoincrement, measurement_id integer, "
        "measurement_type_id integer, value real)",
    };
}

bool EarlierDatabase::makeReadOnly(const QString &path)
{
    // ReadWrite keeps the file's contents, where WriteOnly alone would empty it. Only the write
    // version at offset 18 changes; the read version in the next byte stays, so the file can still
    // be read.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(18) && file.write("\x03", 1) == 1;
}

// Poll n lies n minutes after the start of 2024 in UTC, so the first is at 00:01. Poll 101 gets
// 1.25 for CO2 and 1.5 for T, from 101 % 100 plus a quarter or a half. A count below 1 still makes
// one poll, because the recursion's first row has no condition.
bool EarlierDatabase::writeMinutePolls(const QString &path, int polls)
{
    const QString fill = tableStatements().join(";\n")
        + QStringLiteral(
              ";\ninsert into device values (1, 'ZT-500', 'Z1', '2.4.1', '1.0');\n"
              "insert into measurement_type values (1, 'CO2'), (2, 'T');\n"
              "with recursive poll(n) as (select 1 union all select n + 1 from poll where n < %1)\n"
              "insert into measurement_metadata select n, 1704067200000 + n * 60000, 1, 1 from poll;\n"
              "insert into measurement_value (measurement_id, measurement_type_id, value)\n"
              "  select poll.id, type.id, poll.id % 100 + type.id * 0.25 from measurement_metadata poll, "
              "measurement_type type;\n")
              .arg(polls);
    // The path must not hold these tables yet, as the create statements would fail. A client that
    // can't be started gives a negative result, so it counts as a failure too.
    return QProcess::execute(QStringLiteral("sqlite3"), { path, fill }) == 0;
}

// Works backwards from the stored schema: version 3 drops nothing, 2 runs the first block and 1
// runs both. The first entry is the whole file as one string, so whoever runs the list must accept
// several statements in one entry.
QStringList EarlierDatabase::serverSchema(int version)
{
    QFile dump(QStringLiteral(ZELTRA_EARLIER_SERVER_SQL));
    // There is no other way to report an error from here, so the list becomes one statement whose
    // cast to integer fails on the server, with the file's name in the error.
    if (!dump.open(QIODevice::ReadOnly))
        return { QStringLiteral("SELECT 'no file %1'::integer").arg(dump.fileName()) };
    QStringList statements { QString::fromUtf8(dump.readAll()),
                             QStringLiteral("SELECT pg_catalog.set_config('search_path', 'public', false)") };
    // Before version 3: units by name alone, no record of versions.
    if (version < 3)
        statements << QStringLiteral("DROP VIEW zeltra.measurements, zeltra.latest_values")
                   << QStringLiteral("DROP TABLE zeltra.device_version, zeltra.measurement_unit")
                   << QStringLiteral("CREATE TABLE zeltra.measurement_unit(name text primary key, unit text not null)")
                   << QStringLiteral("GRANT INSERT, UPDATE (unit) ON zeltra.measurement_unit TO zeltra_writer");
    // Before version 2: nothing kept the summary right after another program's changes, no time index.
    if (version < 2)
        statements << QStringLiteral("DROP INDEX zeltra.measurement_metadata_time")
                   << QStringLiteral("DROP FUNCTION zeltra.values_deleted(), zeltra.values_updated(), "
                                     "zeltra.values_truncated(), zeltra.polls_updated() CASCADE")
                   << QStringLiteral("GRANT UPDATE (serial) ON zeltra.device TO zeltra_writer");
    // Comes last, so the recorded number matches the schema that the steps above have left.
    statements << QStringLiteral("UPDATE zeltra.schema_version SET version = %1").arg(version);
    return statements;
}
