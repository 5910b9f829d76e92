// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/earlierdatabase.h"

#include <QFile>
#include <QProcess>

// Creates SQLite files in the earlier table layout, which has no summary, for tests to open and
// upgrade. writeMinutePolls fills a new file from these statements through the sqlite3 program,
// while makeReadOnly alters a file that already exists.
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
    // Raises the write version in the SQLite header above what the library supports, so it refuses
    // writes; the read version in the next byte stays, so reading works. ReadWrite keeps the
    // contents, which WriteOnly would truncate.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(18) && file.write("\x03", 1) == 1;
}

bool EarlierDatabase::writeMinutePolls(const QString &path, int polls)
{
    // Poll n lies n minutes after the base time, and its values follow from the ids: poll 250 gets
    // 50 + 2 * 0.25 = 50.5 for T.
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
    return QProcess::execute(QStringLiteral("sqlite3"), { path, fill }) == 0;
}
