// SPDX-License-Identifier: GPL-3.0-or-later
// A fleet of stations on one PostgreSQL server of its own: the minute polls of 100, 1,000 and 10,000
// stations, compressed in time, written by M writers through the store, poll by poll as a station stores
// them and in batches as push sends them, beside one station written alone and beside the libpq program
// storing the same rows, in the same run; the space a value takes, the WAL and server CPU a poll costs and
// what the writers wait on; then the README's dashboards over all stations and one station's month (graph
// and export) beside the same on a server holding that station alone.
// Usage: bench_fleet [MINUTES [WRITERS…]]   (minutes of polls per station; the writer counts to run)

#include "benchdatabase.h"
#include "benchmeter.h"
#include "benchreads.h"
#include "fleetwriters.h"
#include "libpqwriters.h"
#include "servermonitor.h"

#include "storage/localstoragepostgres.h"
#include "support/postgresserver.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <memory>

namespace
{

QTextStream out(stdout);

// The instant just after the last poll of every run: firstMinute() counts back from it, and the
// timed reads take their last week and last month up to it, so writes and reads must share this
// one value.
const QDateTime end(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
// 43,200 minutes, and as many polls for one station at a poll a minute.
constexpr int monthMinutes = 30 * 24 * 60;
// One station alone, poll by poll: enough polls for its rate and tail.
constexpr int onePolls = 1000;
// Serial prefix of the station whose month is read back. timeReads() looks it up by this prefix,
// so a server needs a month written under it before it can be timed.
const QString observedPrefix = QStringLiteral("OBSERVED");

// The figures of one run of writers. All start at zero, so a run that could not take place still
// prints: ratio() turns a zero divisor into a dash.
struct Writes {
    double pollsPerSecond = 0;
    double medianMs = 0;
    double p99Ms = 0;
    qint64 polls = 0;
    // Writers that failed, not polls. Only storeWrites() fills it; the libpq run reports its error
    // as text instead.
    int failures = 0;
    double walPerPoll = 0;
    double serverCpuMsPerPoll = 0;
    // Server CPU seconds over wall seconds: 30 CPU seconds spent in 10 seconds are 3.0 cores busy.
    double serverCores = 0;
    double clientCpuMsPerPoll = 0;
    // Summed up table by table in measureSpace(), so it needs a fresh Writes that starts at zero.
    double bytesPerValue = 0;
    qint64 values = 0;
    QString space;
    QString waits;
    QString lockWaits;
};

struct Reads {
    double hourlyMs = 0;
    int hourlyRows = 0;
    double latestMs = 0;
    int latestRows = 0;
    // Milliseconds, then the number of points.
    QPair<double, int> lines;
    // Milliseconds, then the number of rows written.
    QPair<double, qint64> exported;
};

// The English locale gives the same text on every machine, with grouped thousands: 12345.678 with
// one decimal is 12,345.7.
QString number(double value, int decimals = 0)
{
    return QLocale(QLocale::English).toString(value, 'f', decimals);
}

// A baseline of zero means that nothing was measured there, so a dash stands in place of a
// division by zero.
QString ratio(double a, double b)
{
    return b > 0 ? QString::number(a / b, 'f', 2) : QStringLiteral("-");
}


// Returns null when the server or its schema could not be set up, with the reason already printed;
// callers have to test the pointer before use.
std::unique_ptr<PostgresServer> newServer()
{
    auto server = std::make_unique<PostgresServer>();
    QString error;
    if (!server->start(&error) || !server->prepareSchema(&error)) {
        out << "no server: " << error << "\n";
        return nullptr;
    }
    return server;
}

// Start of a span of that many minutes that closes at end: firstMinute(4) is 23:56 on 31 December
// 2024, UTC.
qint64 firstMinute(int minutes)
{
    return end.toMSecsSinceEpoch() - 60000LL * minutes;
}

// Every table of the schema with its indexes and TOAST, a partition counted with its parent.
QMap<QString, double> tableSizes(const PostgresServer &server)
{
    QMap<QString, double> sizes;
    // The left join finds a partition's parent and coalesce() takes the parent's name, so all
    // partitions of a table add up under one name; a table without a parent keeps its own.
    // Partitioned parents have relkind 'p' and are left out, as they store no rows themselves.
    // Name and size come joined in one text, since each row is read here as a single value.
    const QVariantList rows = server.query(
        { QStringLiteral("SELECT t || '=' || sum(size) FROM (SELECT coalesce(p.relname, c.relname) AS t, "
                         "pg_total_relation_size(c.oid) AS size FROM pg_class c JOIN pg_namespace n ON n.oid = "
                         "c.relnamespace LEFT JOIN pg_inherits i ON i.inhrelid = c.oid LEFT JOIN pg_class p ON p.oid = "
                         "i.inhparent WHERE n.nspname = 'zeltra' AND c.relkind IN ('r', 'm')) s GROUP BY t") });
    for (const QVariant &row : rows) {
        // A row such as name=8192 gives the key and its bytes.
        const QStringList parts = row.toString().split(QLatin1Char('='));
        sizes.insert(parts.value(0), parts.value(1).toDouble());
    }
    return sizes;
}

// What the writes added to the schema, over the values the view shows.
void measureSpace(const PostgresServer &server, const QMap<QString, double> &before, Writes &writes)
{
    // Counts all values on the server, also those from before this run. The bytes per value
    // therefore hold only where the run started on a server without values.
    writes.values = server.query({ QStringLiteral("SELECT count(*) FROM zeltra.measurements") }).value(0).toLongLong();
    // At least 1, so that a run which stored nothing does not divide by zero.
    const double values = qMax<qint64>(writes.values, 1);
    QStringList parts;
    const QMap<QString, double> after = tableSizes(server);
    // Walks the later sizes, so a table or partition parent that appeared during the run counts in
    // full: before.value() gives 0 for a name it lacks.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const double added = it.value() - before.value(it.key());
        writes.bytesPerValue += added / values;
        // Only tables that grew are listed, while the sum above takes in every table, a shrunken
        // one with its negative difference.
        if (added > 0)
            parts << QStringLiteral("%1 %2").arg(it.key(), number(added / values, 1));
    }
    // Updated rows leave their old versions until autovacuum comes by.
    const double dead = server
                            .query({ QStringLiteral("SELECT 100.0 * sum(n_dead_tup) / greatest(sum(n_live_tup + "
                                                    "n_dead_tup), 1) FROM pg_stat_user_tables WHERE schemaname = "
                                                    "'zeltra'") })
                            .value(0)
                            .toDouble();
    writes.space = parts.join(QLatin1String(", ")) + QStringLiteral("; dead row versions %1 % of rows").arg(number(dead, 1));
}

// Breaks the monitor's totals down to one poll. It reads writes.polls, which must be set before
// the call.
void takeMonitor(const ServerMonitor &monitor, double seconds, Writes &writes)
{
    const double polls = qMax<qint64>(writes.polls, 1);
    writes.walPerPoll = monitor.walBytes() / polls;
    writes.serverCpuMsPerPoll = monitor.serverCpuSeconds() * 1000 / polls;
    // The lower bound on the seconds keeps a run that ended at once from dividing by zero.
    writes.serverCores = monitor.serverCpuSeconds() / qMax(seconds, 1e-9);
    writes.clientCpuMsPerPoll = monitor.clientCpuSeconds() * 1000 / polls;
    writes.waits = monitor.waitsText();
    writes.lockWaits = monitor.lockWaitsText();
}

// Takes latencies in microseconds and stores milliseconds. Like takeMonitor() it needs
// writes.polls first. In a batch run one latency is that of a whole batch, while the rate still
// counts single polls.
void takeLatencies(const QVector<double> &latenciesUs, double seconds, Writes &writes)
{
    writes.pollsPerSecond = writes.polls / qMax(seconds, 1e-9);
    writes.medianMs = BenchMeter::percentile(latenciesUs, 0.5) / 1000;
    writes.p99Ms = BenchMeter::percentile(latenciesUs, 0.99) / 1000;
}

// The store's writers on the server, watched from start to the last poll.
Writes storeWrites(const PostgresServer &server, const QString &prefix, int stations, int writers, int minutes,
                   FleetWriters::Path path)
{
    // Taken before the writers exist, so whatever they add to the schema, devices and layouts
    // included, counts as growth.
    const QMap<QString, double> before = tableSizes(server);
    ServerMonitor monitor(server);
    FleetWriters fleet(server.url(), prefix, stations, writers, minutes, firstMinute(minutes));
    // The run itself calls the monitor's start and stop, which keeps the size queries before and
    // after it out of the measured WAL and CPU. The lambdas hold the monitor by reference, so it
    // must outlive the call.
    const FleetWriters::Run run = fleet.run(
        path, [&] { monitor.start(); }, [&] { monitor.stop(); });
    Writes writes;
    // Set first, because the two take functions below divide by it.
    writes.polls = run.polls;
    writes.failures = run.failures;
    takeLatencies(run.latenciesUs, run.seconds, writes);
    takeMonitor(monitor, run.seconds, writes);
    measureSpace(server, before, writes);
    return writes;
}

// Runs the libpq program on a new server that lives only for this call. Without a server or
// without the program the figures stay zero, which callers print as they are.
Writes libpqWrites(int stations, int writers, int minutes)
{
    Writes writes;
    const std::unique_ptr<PostgresServer> server = newServer();
    if (!server || !LibpqWriters::available())
        return writes;
    const QMap<QString, double> before = tableSizes(*server);
    ServerMonitor monitor(*server);
    const LibpqWriters::Run run = LibpqWriters::run(
        *server, QStringLiteral("LIBPQ"), writers, stations, minutes, firstMinute(minutes + 1),
        [&] { monitor.start(); }, [&] { monitor.stop(); });
    // The error is only reported; the figures below then cover the polls that have a latency.
    if (!run.error.isEmpty())
        out << "  the libpq writers failed: " << run.error << "\n";
    // Each poll leaves one latency here, so their number is the number of polls.
    writes.polls = run.latenciesUs.size();
    takeLatencies(run.latenciesUs, run.seconds, writes);
    takeMonitor(monitor, run.seconds, writes);
    measureSpace(*server, before, writes);
    return writes;
}

// Prints a run beside its baseline, one station written the same way. needed is the polls per
// second at which the fleet would keep up in real time; 0 leaves that part out.
void printWrites(const QString &what, const Writes &writes, const Writes &one, double needed)
{
    out << QStringLiteral("  %1: %2 polls/s").arg(what, number(writes.pollsPerSecond));
    if (needed > 0)
        out << QStringLiteral(", %1 x the %2 the fleet needs").arg(ratio(writes.pollsPerSecond, needed), number(needed, 1));
    out << QStringLiteral("; one station alone %1, %2 x that\n")
               .arg(number(one.pollsPerSecond), ratio(writes.pollsPerSecond, one.pollsPerSecond));
    out << QStringLiteral("    latency median %1 ms, p99 %2 ms; one station %3 ms, %4 ms; %5 x, %6 x\n")
               .arg(number(writes.medianMs, 2), number(writes.p99Ms, 2), number(one.medianMs, 2),
                    number(one.p99Ms, 2), ratio(writes.medianMs, one.medianMs), ratio(writes.p99Ms, one.p99Ms));
    out << QStringLiteral("    WAL %1 bytes a poll (one station %2; %3 x); server CPU %4 ms a poll (one station %5; "
                          "%6 x), %7 cores busy; this process %8 ms a poll\n")
               .arg(number(writes.walPerPoll), number(one.walPerPoll), ratio(writes.walPerPoll, one.walPerPoll),
                    number(writes.serverCpuMsPerPoll, 3), number(one.serverCpuMsPerPoll, 3),
                    ratio(writes.serverCpuMsPerPoll, one.serverCpuMsPerPoll), number(writes.serverCores, 1),
                    number(writes.clientCpuMsPerPoll, 3));
    // Every poll carries one value for each name of BenchDatabase::measurementNames(), so with ten
    // names 400 polls must show exactly 4,000 values in the view. Fewer means lost polls and more
    // means values stored twice; either one, or a failed writer, adds the warning.
    out << QStringLiteral("    %1 bytes a value over %2 values (one station %3; %4 x)%5\n")
               .arg(number(writes.bytesPerValue, 1), number(writes.values), number(one.bytesPerValue, 1),
                    ratio(writes.bytesPerValue, one.bytesPerValue),
                    writes.values == writes.polls * BenchDatabase::measurementNames().size() && writes.failures == 0
                        ? QString()
                        : QStringLiteral("; %1 polls stored, %2 writers failed: NOT ALL STORED ONCE")
                              .arg(writes.polls)
                              .arg(writes.failures));
    out << "    bytes a value by table: " << writes.space << "\n";
    out << "    client sessions: " << writes.waits << "\n    waiting for locks: " << writes.lockWaits << "\n";
    out.flush();
}

// The README's dashboards over all stations, and the observed station's month as the graph and the export
// read it; the planner's statistics first, as autovacuum keeps them.
Reads timeReads(const PostgresServer &server, const QString &exportFile)
{
    // Needs the observed station's month on the server already. If the store cannot be opened or
    // the station not added, the dashboard figures are returned with the graph's and the export's
    // at zero.
    Reads reads;
    server.query({ QStringLiteral("ANALYZE") });
    {
        // The inner block ends the life of db before removeDatabase() below, as Qt wants no
        // QSqlDatabase object left on a connection that is removed.
        QSqlDatabase db = server.session(QStringLiteral("dashboard"));
        QString rows;
        // The bench's names are those of bench/benchdatabase.h, in lower case.
        reads.hourlyMs = BenchReads::queryMs(
            db, BenchReads::readmeQuery(true, true, end).replace(QLatin1String("'CO2'"), QLatin1String("'co2'")),
            rows, 5);
        // The rows come as lines without a closing line break, so two breaks mean three rows; an
        // empty text has to be told apart, or it would count as one row.
        reads.hourlyRows = rows.isEmpty() ? 0 : rows.count(QLatin1Char('\n')) + 1;
        reads.latestMs = BenchReads::queryMs(db, BenchReads::readmeQuery(true, false, end), rows, 5);
        reads.latestRows = rows.isEmpty() ? 0 : rows.count(QLatin1Char('\n')) + 1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dashboard"));
    LocalStoragePostgres store;
    qint64 deviceId = 0;
    // The serial has to be the one the writers gave their first station under observedPrefix;
    // addDevice() is used here to get that station's id.
    if (!store.open(server.url())
        || !store.addDevice({ "1.0", "A", observedPrefix + QStringLiteral("-00001"), "ZT-500" }, deviceId))
        return reads;
    // From 2 December 2024, 00:00 UTC, to the last millisecond of the year, the same 30 days that
    // the batch writers filled.
    const qint64 from = firstMinute(monthMinutes);
    const qint64 to = end.toMSecsSinceEpoch() - 1;
    reads.lines = BenchReads::linesMs(store, deviceId, from, to);
    reads.exported = BenchReads::exportMs(store, deviceId, from, to, exportFile);
    return reads;
}

void printReads(const Reads &fleet, const Reads &one)
{
    // The fleet's answer has many more rows than one station's, so the plain ratio of times says
    // little about the cost of a row. 1,200 ms for 24,000 rows are 50 µs a row; 1 ms for 10 rows
    // are 100 µs, which gives 0.50 x. Zero rows count as one to keep the division defined.
    const auto dashboard = [](const QString &what, double ms, int rows, double oneMs, int oneRows) {
        out << QStringLiteral("  %1 (README), %2 rows: %3 ms; one station's server, %4 rows: %5 ms; %6 x; a row %7 "
                              "µs beside %8 µs, %9 x\n")
                   .arg(what)
                   .arg(rows)
                   .arg(number(ms, 1))
                   .arg(oneRows)
                   .arg(number(oneMs, 1), ratio(ms, oneMs), number(1000 * ms / qMax(rows, 1), 1),
                        number(1000 * oneMs / qMax(oneRows, 1), 1),
                        ratio(ms / qMax(rows, 1), oneMs / qMax(oneRows, 1)));
    };
    dashboard(QStringLiteral("hourly CO2 of the last week"), fleet.hourlyMs, fleet.hourlyRows, one.hourlyMs,
              one.hourlyRows);
    dashboard(QStringLiteral("latest values"), fleet.latestMs, fleet.latestRows, one.latestMs, one.latestRows);
    // Here both servers answer for the same single station, so the times compare directly; the
    // printed point counts show whether both read the same amount.
    out << QStringLiteral("  one station's month, graph (loadLines, 1000 columns): %1 ms (%2 points); one station's "
                          "server %3 ms (%4 points); %5 x\n")
               .arg(number(fleet.lines.first, 1))
               .arg(fleet.lines.second)
               .arg(number(one.lines.first, 1))
               .arg(one.lines.second)
               .arg(ratio(fleet.lines.first, one.lines.first));
    out << QStringLiteral("  one station's month, export: %1 ms (%2 rows); one station's server %3 ms (%4 rows); %5 x\n")
               .arg(number(fleet.exported.first, 1))
               .arg(fleet.exported.second)
               .arg(number(one.exported.first, 1))
               .arg(one.exported.second)
               .arg(ratio(fleet.exported.first, one.exported.first));
    out.flush();
}

// The baselines that every fleet run is printed against. The server has to live until the last
// reads, since readsBesideOne() times it again for each fleet size.
struct OneStation {
    std::unique_ptr<PostgresServer> server;
    // Baseline for the batch runs, written into the server above.
    Writes month;
    // Baseline for the store's poll by poll runs.
    Writes polls;
    Writes libpq;
};

// The observed station's month pushed alone into a server kept for the reads; one station poll by poll, by the
// store and by the libpq program, each on a server of its own.
bool measureOneStation(OneStation &one)
{
    // The poll by poll run gets a scratch server, so that the kept one holds nothing but the
    // observed station.
    one.server = newServer();
    const std::unique_ptr<PostgresServer> scratch = newServer();
    if (!one.server || !scratch)
        return false;
    one.month = storeWrites(*one.server, observedPrefix, 1, 1, monthMinutes, FleetWriters::Path::Batch);
    out << QStringLiteral("One station alone: a month (%1 polls) pushed, %2 polls a batch: %3 polls/s, a batch "
                          "median %4 ms, p99 %5 ms; %6 bytes a value (%7)\n")
               .arg(number(one.month.polls))
               .arg(FleetWriters::pushBatch)
               .arg(number(one.month.pollsPerSecond), number(one.month.medianMs, 1), number(one.month.p99Ms, 1),
                    number(one.month.bytesPerValue, 1), one.month.space);
    one.polls = storeWrites(*scratch, QStringLiteral("ONE"), 1, 1, onePolls, FleetWriters::Path::PollByPoll);
    one.libpq = libpqWrites(1, 1, onePolls);
    // The integer fills %1 through its own arg(); the nine strings of the second call then go to
    // %2 up to %10.
    out << QStringLiteral("  %1 polls poll by poll: store %2 polls/s, median %3 ms, p99 %4 ms, WAL %5 bytes and server "
                          "CPU %6 ms a poll; libpq program %7 polls/s, %8 ms, %9 ms; store %10 x libpq\n")
               .arg(onePolls)
               .arg(number(one.polls.pollsPerSecond), number(one.polls.medianMs, 2), number(one.polls.p99Ms, 2),
                    number(one.polls.walPerPoll), number(one.polls.serverCpuMsPerPoll, 3),
                    number(one.libpq.pollsPerSecond), number(one.libpq.medianMs, 2), number(one.libpq.p99Ms, 2),
                    ratio(one.polls.pollsPerSecond, one.libpq.pollsPerSecond));
    out.flush();
    // Failures of the libpq run do not count here, so the bench goes on without that program.
    return one.month.failures == 0 && one.polls.failures == 0;
}

// One line of the final table: main() sets the two counts and measureFleet() fills in the rest.
// libpq stays at zero where the program is not available.
struct Row {
    int stations;
    int writers;
    Writes polls;
    Writes libpq;
    Writes batch;
};

// Poll by poll through the store, the same through the libpq program and in batches, each on a server of its
// own; the store's server returned for the reads.
std::unique_ptr<PostgresServer> measureFleet(Row &row, int minutes, const OneStation &one)
{
    // One poll a minute from each station: 10,000 stations need 166.7 polls per second.
    const double needed = row.stations / 60.0;
    out << QStringLiteral("%1 stations, %2 writers, %3 minutes of polls each (%4 polls):\n")
               .arg(number(row.stations))
               .arg(row.writers)
               .arg(minutes)
               .arg(number(double(row.stations) * minutes));
    // Two servers, so that the batch run does not start on the tables and dead rows left by the
    // first. Only this one is handed back; the batch server goes when the function returns. Null
    // means that one of them did not start.
    std::unique_ptr<PostgresServer> server = newServer();
    const std::unique_ptr<PostgresServer> batchServer = newServer();
    if (!server || !batchServer)
        return nullptr;
    row.polls = storeWrites(*server, QStringLiteral("STATION"), row.stations, row.writers, minutes,
                            FleetWriters::Path::PollByPoll);
    printWrites(QStringLiteral("store, poll by poll"), row.polls, one.polls, needed);
    if (LibpqWriters::available()) {
        row.libpq = libpqWrites(row.stations, row.writers, minutes);
        printWrites(QStringLiteral("libpq program, poll by poll"), row.libpq, one.libpq, needed);
        out << QStringLiteral("    the store %1 x the libpq program's polls/s, %2 x its median latency\n")
                   .arg(ratio(row.polls.pollsPerSecond, row.libpq.pollsPerSecond),
                        ratio(row.polls.medianMs, row.libpq.medianMs));
    }
    // Same stations, writers and minutes as the poll by poll run, only the path differs.
    row.batch = storeWrites(*batchServer, QStringLiteral("STATION"), row.stations, row.writers, minutes,
                            FleetWriters::Path::Batch);
    // Compared with the month, not with one.polls, because that was written in batches too and its
    // latencies are also those of a batch.
    printWrites(QStringLiteral("store, %1 polls a batch (latency a batch)").arg(FleetWriters::pushBatch), row.batch,
                one.month, needed);
    return server;
}

void readsBesideOne(const PostgresServer &fleet, const OneStation &one, const QString &exportFile)
{
    // Must come before timeReads(fleet), which looks for this station. It also shows what a push
    // costs on a server that already holds the fleet's polls.
    const Writes month = storeWrites(fleet, observedPrefix, 1, 1, monthMinutes, FleetWriters::Path::Batch);
    out << QStringLiteral("  a station's month pushed into the fleet's server: %1 polls/s; into its own %2; %3 x\n")
               .arg(number(month.pollsPerSecond), number(one.month.pollsPerSecond),
                    ratio(month.pollsPerSecond, one.month.pollsPerSecond));
    // The single station's server is timed first, in a statement of its own, which fixes the
    // order. Both exports get the same file path.
    const Reads own = timeReads(*one.server, exportFile);
    printReads(timeReads(fleet, exportFile), own);
}

void printTable(const QVector<Row> &rows, const OneStation &one)
{
    out << "\n| stations | writers | polls/s | needed | median, p99 ms | bytes a value | libpq polls/s | "
           "batch polls/s |\n|---|---|---|---|---|---|---|---|\n";
    // The single station's row: 0.02 is 1/60 poll per second, rounded. Its bytes per value come
    // from the month, the other rows' from their poll by poll run.
    out << QStringLiteral("| 1 | 1 | %1 | 0.02 | %2, %3 | %4 (a month) | %5 | %6 |\n")
               .arg(number(one.polls.pollsPerSecond), number(one.polls.medianMs, 2), number(one.polls.p99Ms, 2),
                    number(one.month.bytesPerValue, 1), number(one.libpq.pollsPerSecond),
                    number(one.month.pollsPerSecond));
    for (const Row &row : rows)
        out << QStringLiteral("| %1 | %2 | %3 | %4 | %5, %6 | %7 | %8 | %9 |\n")
                   .arg(number(row.stations))
                   .arg(row.writers)
                   .arg(number(row.polls.pollsPerSecond), number(row.stations / 60.0, 1),
                        number(row.polls.medianMs, 2), number(row.polls.p99Ms, 2),
                        number(row.polls.bytesPerValue, 1), number(row.libpq.pollsPerSecond),
                        number(row.batch.pollsPerSecond));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // Sets both defaults: 2 cores give 4 minutes with 2 and then 8 writers, 15 cores give 20
    // minutes with 15 and then 60.
    const int cores = QThread::idealThreadCount();
    const QStringList arguments = application.arguments();
    // About ten minutes on fifteen busy cores, and usable on two.
    const int minutes = arguments.size() > 1 ? arguments.at(1).toInt() : qBound(4, 2 * cores, 20);
    QVector<int> writers;
    for (int i = 2; i < arguments.size(); ++i)
        writers << arguments.at(i).toInt();
    if (writers.isEmpty())
        writers = { cores, qMin(4 * cores, 64) };
    // toInt() gives 0 for text that is no number, so such arguments end here as well.
    if (minutes < 1 || writers.contains(0)) {
        out << "usage: bench_fleet [MINUTES [WRITERS...]]\n";
        return 2;
    }
    QStringList counts;
    for (const int count : writers)
        counts << QString::number(count);
    out << QStringLiteral("%1 cores; %2 minutes of polls a station; writers %3\n")
               .arg(cores)
               .arg(minutes)
               .arg(counts.join(QLatin1String(", ")));
    OneStation one;
    // Runs before any fleet, as each fleet's figures are printed beside these.
    if (!measureOneStation(one))
        return 1;
    QTemporaryDir folder;
    QVector<Row> rows;
    for (const int stations : { 100, 1000, 10000 }) {
        // Keeps the server of the latest writer count for the reads. The one before it is released
        // only when the assignment below replaces it, after the next measurement has finished.
        std::unique_ptr<PostgresServer> last;
        for (const int count : writers) {
            // Appended first and then filled in place. The reference is used only during the call,
            // since a later append may move the rows.
            rows.append({ stations, count, {}, {}, {} });
            last = measureFleet(rows.last(), minutes, one);
            if (!last)
                return 1;
        }
        // writers has at least one entry by now, so last holds the server of the last count.
        readsBesideOne(*last, one, folder.filePath(QStringLiteral("month.csv")));
    }
    printTable(rows, one);
    // Reaching this point means that the runs could be carried out; the ratios and a fleet run's
    // warning about missing polls appear only in the text.
    return 0;
}
