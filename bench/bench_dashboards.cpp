// SPDX-License-Identifier: GPL-3.0-or-later
// Times the dashboards' "newest value per station and type" (zeltra.latest_values), and the README's hourly
// query on the last month alone and after eleven months before it, on a server of its own
// holding a year of minute polls of five stations, written by SQL the way an import writes them, so that
// the server's triggers keep the newest values and the summary; beside it, in the same run, the plain
// newest time per station through the index, and the same answer read from the raw rows.
// Usage: bench_dashboards

#include "benchdatabase.h"
#include "benchmeter.h"
#include "benchreads.h"

#include "storage/localstoragepostgres.h"
#include "storage/localstoragesqlite.h"
#include "support/postgresserver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace
{

QTextStream out(stdout);

constexpr int stations = 5;
constexpr int daysPerChunk = 30;
constexpr int days = 365;
const QDateTime yearEnd(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
const qint64 firstPoll = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();

const QString latestQuery
    = QStringLiteral("SELECT serial, measurement, unit, \"time\", value FROM zeltra.latest_values "
                     "ORDER BY serial, measurement");
// The newest time of each station, an index lookup each: the least any answer costs.
const QString newestTimeQuery = QStringLiteral("SELECT d.serial, (SELECT max(p.\"time\") FROM zeltra.poll p WHERE "
                                               "p.device_id = d.id) FROM zeltra.device d ORDER BY d.serial");
// The view's answer from the raw rows, as a dashboard without the kept table would ask it.
const QString rawLatestQuery = QStringLiteral(
    "SELECT d.serial, t.name, u.unit, n.\"time\", n.value FROM zeltra.device d CROSS JOIN zeltra.measurement_type t "
    "CROSS JOIN LATERAL (SELECT p.\"time\", x.value FROM zeltra.poll p JOIN zeltra.poll_layout l ON l.id = "
    "p.layout_id CROSS JOIN LATERAL unnest(l.type_ids, p.\"values\") AS x(type_id, value) WHERE p.device_id = d.id "
    "AND x.type_id = t.id AND x.value IS NOT NULL ORDER BY p.\"time\" DESC LIMIT 1) n LEFT JOIN "
    "zeltra.measurement_unit u ON u.model = d.model AND u.name = t.name ORDER BY d.serial, t.name");
// The summary's four-hour intervals of one station against the same from its raw rows.
const QString summaryCheck = QStringLiteral(
    "SELECT (SELECT count(*) || ' ' || sum(u.lo) || ' ' || sum(u.hi) || ' ' || sum(u.last) FROM zeltra.poll_summary "
    "s CROSS JOIN unnest(s.low_value, s.high_value, s.last_time) AS u(lo, hi, last) WHERE s.device_id = %1 AND u.lo "
    "IS NOT NULL) = (SELECT count(*) || ' ' || sum(lo) || ' ' || sum(hi) || ' ' || sum(last) FROM (SELECT "
    "min(x.value) lo, max(x.value) hi, max((extract(epoch FROM p.\"time\") * 1000)::bigint) last FROM zeltra.poll p "
    "JOIN zeltra.poll_layout l ON l.id = p.layout_id CROSS JOIN LATERAL unnest(l.type_ids, p.\"values\") AS "
    "x(type_id, value) WHERE p.device_id = %1 AND x.value IS NOT NULL GROUP BY date_bin('4 hours', p.\"time\", "
    "timestamptz 'epoch'), x.type_id) s)");

bool run(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    out << "  failed: " << query.lastError().text() << "\n  in " << statement.left(200) << "\n";
    return false;
}

// The stations and the names with their units.
bool addDevicesAndNames(QSqlDatabase &db)
{
    const QStringList setup {
        "INSERT INTO zeltra.measurement_type (name) VALUES ('CO2'), ('NO2'), ('T'), ('RH')",
        "INSERT INTO zeltra.measurement_unit (model, name, unit) VALUES ('ZT-500', 'CO2', 'ppm'), ('ZT-500', "
        "'NO2', 'ppm'), ('ZT-500', 'T', '°C'), ('ZT-500', 'RH', '%RH')",
        QStringLiteral("INSERT INTO zeltra.device (model, serial) SELECT 'ZT-500', 'STATION-' || s FROM "
                       "generate_series(1, %1) s")
            .arg(stations),
        "INSERT INTO zeltra.poll_layout (device_id, type_ids) SELECT id, ARRAY(SELECT id FROM zeltra.measurement_type "
        "ORDER BY id) FROM zeltra.device",
        QStringLiteral("SELECT count(zeltra.make_partitions(to_timestamp(%1 / 1000.0) + n * interval '1 month', 1)) "
                       "FROM generate_series(0, 12) n")
            .arg(firstPoll),
    };
    for (const QString &statement : setup) {
        if (!run(db, statement))
            return false;
    }
    return true;
}

// Minute polls of each station from day to before untilDay, a month a statement, each value an expression
// of its poll.
bool addPolls(QSqlDatabase &db, int fromDay, int untilDay)
{
    for (int station = 1; station <= stations; ++station) {
        for (int day = fromDay; day < untilDay; day += daysPerChunk) {
            const qint64 from = firstPoll + day * 86400000LL;
            const qint64 to = firstPoll + std::min(day + daysPerChunk, untilDay) * 86400000LL;
            const QString device
                = QStringLiteral("(SELECT id FROM zeltra.device WHERE serial = 'STATION-%1')").arg(station);
            if (!run(db,
                     QStringLiteral(
                         "INSERT INTO zeltra.poll (device_id, \"time\", meas_state, layout_id, \"values\") SELECT "
                         "l.device_id, to_timestamp(t / 1000.0), 1, l.id, ARRAY(SELECT x * 100 + (t / 60000 * 7 + x * "
                         "13) % 97 + 0.5 FROM unnest(l.type_ids) x) FROM zeltra.poll_layout l CROSS JOIN "
                         "generate_series(%2::bigint, %3 - 1, 60000) t WHERE l.device_id = %1 ORDER BY t")
                         .arg(device)
                         .arg(from)
                         .arg(to)))
                return false;
        }
    }
    return true;
}

// The last month first, as an import's rows come, and the dashboards timed on it alone; then the eleven
// months before, the server's triggers summarising each statement's month.
bool fill(QSqlDatabase &db, double &historyMs, const std::function<void()> &lastMonth)
{
    if (!addDevicesAndNames(db) || !addPolls(db, days - daysPerChunk, days) || !run(db, QStringLiteral("ANALYZE")))
        return false;
    lastMonth();
    const BenchMeter history;
    if (!addPolls(db, 0, days - daysPerChunk))
        return false;
    historyMs = history.elapsedMs();
    return run(db, QStringLiteral("ANALYZE"));
}

// The hourly query of the README's dashboard through the view, beside the same answer from the base tables
// through the index on the polls' time: what the week costs, however much history lies before it.
void timeHourly(QSqlDatabase &db, bool onServer, const QString &what)
{
    const QString end = onServer ? QStringLiteral("'2025-01-01T00:00:00Z'::timestamptz - interval '7 days'")
                                 : QStringLiteral("strftime('%Y-%m-%dT%H:%M:%fZ', '2025-01-01T00:00:00Z', '-7 days')");
    // The file of bench/benchdatabase.h names its CO2 in lower case.
    const QString co2 = onServer ? QStringLiteral("CO2") : QStringLiteral("co2");
    const QString base = onServer
        ? QStringLiteral("SELECT d.serial, date_trunc('hour', p.\"time\") AS hour, avg(x.value) FROM zeltra.poll p JOIN "
                         "zeltra.poll_layout l ON l.id = p.layout_id CROSS JOIN LATERAL unnest(l.type_ids, p.\"values\") "
                         "AS x(type_id, value) JOIN zeltra.device d ON d.id = p.device_id WHERE x.type_id = (SELECT id "
                         "FROM zeltra.measurement_type WHERE name = '%1') AND p.\"time\" >= %2 GROUP BY 1, 2 ORDER BY 1, "
                         "2")
        : QStringLiteral("SELECT d.serial, substr(strftime('%Y-%m-%dT%H:%M:%fZ', m.timestamp / 1000.0, 'unixepoch'), "
                         "1, 13) || ':00:00Z' AS hour, avg(v.value) FROM measurement_metadata m CROSS JOIN "
                         "measurement_value v ON v.measurement_id = m.id JOIN device d ON d.id = m.device_id WHERE "
                         "v.measurement_type_id = (SELECT id FROM measurement_type WHERE name = '%1') AND "
                         "strftime('%Y-%m-%dT%H:%M:%fZ', m.timestamp / 1000.0, 'unixepoch') >= %2 GROUP BY 1, 2 "
                         "ORDER BY 1, 2");
    QString viewRows;
    QString baseRows;
    const double viewMs = BenchReads::queryMs(db, BenchReads::readmeQuery(onServer, true, yearEnd).replace(QLatin1String("'CO2'"), "'" + co2 + "'"), viewRows);
    const double baseMs = BenchReads::queryMs(db, base.arg(co2, end), baseRows);
    out << QStringLiteral("  hourly CO2 of the last week, %1, %2 rows: the README's query %3 ms; the base tables "
                          "by the time index %4 ms; %5 x that; equal: %6\n")
               .arg(what)
               .arg(viewRows.count(QLatin1Char('\n')) + 1)
               .arg(viewMs, 0, 'f', 2)
               .arg(baseMs, 0, 'f', 2)
               .arg(viewMs / baseMs, 0, 'f', 2)
               .arg(viewRows == baseRows ? "yes" : "NO");
    out.flush();
}

// The file's view on the year file of one station, beside its newest time through the index and the
// newest values read from the raw rows.
// The year file of one station, or only its last month, opened once by the store, which gives it its views,
// its indexes and its summary.
bool makeFile(const QString &path, int polls)
{
    const QDateTime lastPoll(QDate(2024, 12, 31), QTime(23, 59), Qt::UTC);
    if (!BenchDatabase::create(path, lastPoll, polls)) {
        out << "cannot write " << path << "\n";
        return false;
    }
    LocalStorageSqlite store;
    return BenchDatabase::openUpToDate(store, path);
}

void timeFileView()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("year.db"));
    const QString month = dir.filePath(QStringLiteral("month.db"));
    if (!makeFile(month, 30 * 24 * 60) || !makeFile(path, BenchDatabase::minutesPerYear))
        return;
    {
        QSqlDatabase monthFile = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("month"));
        monthFile.setDatabaseName(month);
        if (monthFile.open())
            timeHourly(monthFile, false, QStringLiteral("file, the last month alone"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("month"));
    QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("file"));
    file.setDatabaseName(path);
    if (!file.open())
        return;
    timeHourly(file, false, QStringLiteral("file, after eleven months"));
    QString latest;
    QString newest;
    QString raw;
    const double latestMs = BenchReads::queryMs(
        file, QStringLiteral("SELECT measurement, value, time FROM latest_values ORDER BY measurement"),
        latest);
    const double newestMs = BenchReads::queryMs(
        file, QStringLiteral("SELECT max(timestamp) FROM measurement_metadata WHERE device_id = 1"), newest);
    const double rawMs = BenchReads::queryMs(
        file,
        QStringLiteral(
            "SELECT t.name, v.value, strftime('%Y-%m-%dT%H:%M:%fZ', m.timestamp / 1000.0, 'unixepoch') "
            "FROM measurement_type t JOIN measurement_value v ON v.id = (SELECT v2.id FROM "
            "measurement_metadata m2 JOIN measurement_value v2 ON v2.measurement_id = m2.id WHERE "
            "m2.device_id = 1 AND v2.measurement_type_id = t.id ORDER BY m2.timestamp DESC LIMIT 1) JOIN "
            "measurement_metadata m ON m.id = v.measurement_id ORDER BY t.name"),
        raw);
    out << QStringLiteral(
               "The file, a year of minute polls of one station, %1 rows: latest_values %2 ms; newest "
               "time by the index %3 ms; %4 x that; from the raw rows %5 ms; equal: %6\n")
               .arg(latest.count(QLatin1Char('\n')) + 1)
               .arg(latestMs, 0, 'f', 2)
               .arg(newestMs, 0, 'f', 2)
               .arg(latestMs / newestMs, 0, 'f', 2)
               .arg(rawMs, 0, 'f', 2)
               .arg(latest == raw ? "yes" : "NO");
    file.close();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    PostgresServer server;
    QString error;
    if (!server.start(&error) || !server.prepareSchema(&error)) {
        out << "no server: " << error << "\n";
        return 1;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
    db.setConnectOptions(QStringLiteral("host=%1;port=%2").arg(server.socketFolder()).arg(server.port()));
    db.setUserName(server.userName());
    db.setDatabaseName(server.databaseName());
    if (!db.open()) {
        out << "cannot connect: " << db.lastError().text() << "\n";
        return 1;
    }
    const BenchMeter filling;
    double historyMs = 0;
    if (!fill(db, historyMs, [&db] { timeHourly(db, true, QStringLiteral("server, the last month alone")); }))
        return 1;
    QSqlQuery count(db);
    count.exec(
        QStringLiteral("SELECT (SELECT count(*) FROM zeltra.poll) || ' polls, ' || (SELECT count(*) FROM "
                       "zeltra.measurements) || ' values'"));
    count.next();
    out << QStringLiteral("%1 stations, a year of minute polls by SQL: %2 in %3 s, of which the eleven months "
                          "before the last, summarised by the triggers, %4 s\n")
               .arg(stations)
               .arg(count.value(0).toString())
               .arg(filling.elapsedMs() / 1000, 0, 'f', 1)
               .arg(historyMs / 1000, 0, 'f', 1);

    QString latest;
    QString newest;
    QString raw;
    const double latestMs = BenchReads::queryMs(db, latestQuery, latest);
    const double newestMs = BenchReads::queryMs(db, newestTimeQuery, newest);
    const double rawMs = BenchReads::queryMs(db, rawLatestQuery, raw);
    out << QStringLiteral(
               "  latest_values, %1 rows: %2 ms; newest time per station by the index: %3 ms; %4 x that\n")
               .arg(latest.count(QLatin1Char('\n')) + 1)
               .arg(latestMs, 0, 'f', 2)
               .arg(newestMs, 0, 'f', 2)
               .arg(latestMs / newestMs, 0, 'f', 2);
    out << QStringLiteral("  the same from the raw rows: %1 ms; latest_values %2 x that\n")
               .arg(rawMs, 0, 'f', 2)
               .arg(latestMs / rawMs, 0, 'f', 3);
    out << "  latest_values equals the raw rows' answer: " << (latest == raw ? "yes" : "NO") << "\n";
    timeHourly(db, true, QStringLiteral("server, after eleven months"));
    for (int station = 1; station <= stations; ++station) {
        QSqlQuery check(db);
        if (!check.exec(summaryCheck.arg(station)) || !check.next() || !check.value(0).toBool()) {
            out << "  the summary of station " << station << " differs from its raw rows\n";
            return 1;
        }
    }
    out << "  the summary of every station equals its raw rows' four-hour intervals\n";
    db.close();
    timeFileView();
    return latest == raw && latestMs <= 50 ? 0 : 1;
}
