// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the store on a PostgreSQL server of its own beside the same on the local SQLite file: polls per
// second from concurrent writers, and the graph's day and year (loadLines) on a year of minute polls.
// Usage: bench_server [DIR]   (DIR keeps the generated year file between runs; a temporary one otherwise)

#include "benchclient.h"
#include "benchdatabase.h"
#include "benchmeter.h"
#include "benchreads.h"
#include "libpqwriters.h"

#include "storage/measurementpush.h"
#include "storage/localstoragepostgres.h"
#include "storage/localstoragesqlite.h"
#include "storage/pollupkeep.h"
#include "storage/serverupgrade.h"
#include "support/postgresserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <memory>
#include <vector>

namespace
{

// Shared by the functions below and buffered, so the longer steps flush it to show their figures
// before the next one starts. The writer threads leave it alone; they report through a counter
// instead.
QTextStream out(stdout);

// The ranges read back end at this poll and the writers' new polls start one minute after it, so
// the two do not overlap.
const QDateTime lastPoll(QDate(2024, 12, 31), QTime(23, 59), Qt::UTC);
// Five hours of minute polls. storeRate and libpqRate both use it, so their rates come from the
// same amount of work.
constexpr int pollsPerWriter = 300;

// One reading for each generated type, all of the same value, which cycles with the poll number:
// poll 0 gives 1.5, poll 16 gives 17.5 and poll 17 is back at 1.5.
QVector<MeasurementReading> eightValues(int poll)
{
    QVector<MeasurementReading> readings;
    for (const QString &name : BenchDatabase::measurementNames())
        readings.append({ name, true, 1.5 + poll % 17 });
    return readings;
}

// Polls per second of all writers together; each writer its own device and connection.
double writeRate(const std::function<std::unique_ptr<LocalStorage>()> &open, int writers, const QString &tag)
{
    // Raised from several threads at once, hence atomic; a plain int would lose counts.
    QAtomicInt failures;
    std::vector<std::unique_ptr<QThread>> threads;
    QElapsedTimer timer;
    // Starts before the threads do, so opening each connection and adding each device count
    // towards the rate, unlike in storeRate.
    timer.start();
    for (int w = 0; w < writers; ++w) {
        // The loop variable is copied because it changes while the threads run. The rest is
        // captured by reference, which holds because the threads are waited for before these
        // locals go away.
        threads.emplace_back(QThread::create([&, w] {
            const std::unique_ptr<LocalStorage> store = open();
            qint64 deviceId = 0;
            // The serial keeps writers and rounds apart: the third writer of the round tagged
            // server4 is server4-2. All writers use the same times, so a shared device would get
            // every minute several times.
            if (!store || !store->addDevice({ "1.0", "A", QStringLiteral("%1-%2").arg(tag).arg(w), "ZT-500" },
                                            deviceId)) {
                failures.ref();
                return;
            }
            for (int p = 0; p < pollsPerWriter; ++p) {
                // Runs from 00:00 to 04:59 on 1 January 2025, one new minute for each poll of this
                // device.
                if (!store->addPoll(deviceId, { MeasurementState::Ready, lastPoll.addSecs(60 * (p + 1)) },
                                    eightValues(p)))
                    failures.ref();
            }
        }));
        threads.back()->start();
    }
    // The slowest writer decides the time. The wait is also needed for the threads' own sake, as a
    // QThread must not be destroyed while it runs.
    for (auto &thread : threads)
        thread->wait();
    const double seconds = BenchMeter::sinceMs(timer) / 1000.0;
    if (failures.loadRelaxed() > 0)
        out << "  " << failures.loadRelaxed() << " polls failed\n";
    // Four writers that need 2 s give 4 * 300 / 2 = 600 polls/s for all of them together.
    return writers * pollsPerWriter / seconds;
}

// One writer's polls per second through the store, only the polls timed.
double storeRate(const PostgresServer &server, const QString &serial)
{
    LocalStoragePostgres store;
    qint64 deviceId = 0;
    // A failure returns 0, which the best-of-three in compareWithLibpq can't mistake for a good
    // run. Connecting and adding the device stay ahead of the timer.
    if (!store.open(server.url()) || !store.addDevice({ "1.0", "A", serial, "ZT-500" }, deviceId))
        return 0;
    QElapsedTimer timer;
    timer.start();
    for (int p = 0; p < pollsPerWriter; ++p) {
        if (!store.addPoll(deviceId, { MeasurementState::Ready, lastPoll.addSecs(60 * (p + 1)) },
                           eightValues(p)))
            return 0;
    }
    return pollsPerWriter / (BenchMeter::sinceMs(timer) / 1000.0);
}

// The same through the libpq program, with the same rows and statements, prepared once.
double libpqRate(const PostgresServer &server, const QString &serial)
{
    const LibpqWriters::Run run
        = LibpqWriters::run(server, serial, 1, 1, pollsPerWriter, lastPoll.toMSecsSinceEpoch());
    // The check on the seconds also guards the division below.
    if (!run.error.isEmpty() || run.seconds <= 0) {
        out << "  the libpq writer failed: " << run.error << "\n";
        return 0;
    }
    return run.polls / run.seconds;
}

// Best of three of each, taken in turns.
void compareWithLibpq(const PostgresServer &server)
{
    double store = 0;
    double plain = 0;
    for (int run = 0; run < 3; ++run) {
        // A new serial in each run gives both sides an empty device every time. Taking turns
        // spreads a slow spell of the machine over both instead of one.
        store = qMax(store, storeRate(server, QStringLiteral("store-%1").arg(run)));
        plain = qMax(plain, libpqRate(server, QStringLiteral("libpq-%1").arg(run)));
    }
    if (plain <= 0) {
        out << "  no libpq baseline\n";
        return;
    }
    // Above 1 the store is the faster: 900 polls/s beside 1200 of libpq prints 0.75.
    out << QStringLiteral(
               "  one writer, polls only: store %1 polls/s, libpq program %2 polls/s; %3 x libpq\n")
               .arg(store, 0, 'f', 0)
               .arg(plain, 0, 'f', 0)
               .arg(store / plain, 0, 'f', 2);
}

// One table of the file into the server, as sqlite3 writes it and psql reads it.
bool copyTable(const QString &file, const PostgresServer &server, const QString &table, const QString &columns,
               const QString &into = QString())
{
    QProcess reader;
    QProcess writer;
    // Has to be set before the processes start. The rows then go straight from sqlite3 to psql
    // without passing through this program's memory.
    reader.setStandardOutputProcess(&writer);
    reader.start(QStringLiteral("sqlite3"), { QStringLiteral("-csv"), file,
                                              QStringLiteral("select %1 from %2").arg(columns, table) });
    // \copy reads psql's own standard input, here sqlite3's output, whereas a plain COPY from a
    // file would read on the server's side. The same column list serves both ends, so the names
    // must exist in both tables; a NULL travels as an empty field.
    writer.start(QStringLiteral("psql"),
                 { QStringLiteral("-q"), QStringLiteral("-h"), server.socketFolder(), QStringLiteral("-p"),
                   QString::number(server.port()), QStringLiteral("-U"), server.userName(), server.databaseName(),
                   QStringLiteral("-c"),
                   QStringLiteral("\\copy zeltra.%1 (%2) from stdin with (format csv)")
                       .arg(into.isEmpty() ? table : into, columns) });
    // Both exit codes count: if sqlite3 stops halfway, psql just sees the end of its input and may
    // still succeed with part of the rows.
    const bool done = reader.waitForFinished(-1) && writer.waitForFinished(-1) && reader.exitCode() == 0
        && writer.exitCode() == 0;
    if (!done)
        out << "  copying " << table << " failed: " << writer.readAllStandardError() << "\n";
    return done;
}

// One statement through psql, in ms.
double psqlMs(const PostgresServer &server, const QString &statement)
{
    QProcess psql;
    const BenchMeter meter;
    psql.start(QStringLiteral("psql"), { QStringLiteral("-q"), QStringLiteral("-h"), server.socketFolder(),
                                         QStringLiteral("-p"), QString::number(server.port()), QStringLiteral("-U"),
                                         server.userName(), server.databaseName(), QStringLiteral("-c"), statement });
    // The time includes starting psql and connecting. A failure gives -1, which callers must test
    // before they divide by the result.
    return psql.waitForFinished(-1) && psql.exitCode() == 0 ? meter.elapsedMs() : -1;
}

// The year file's rows on the server as version 3 held them, at the point where init-server has set them aside,
// then moved into the poll table by init-server's batches, which the server summarises; beside psql grouping the
// same rows into one row a poll in one statement, with nothing to index or summarise.
bool fillServer(const QString &file, const PostgresServer &server)
{
    QString error;
    server.query({ "CREATE TABLE " + ServerUpgrade::earlierPolls
                       + " (id bigint primary key, \"timestamp\" bigint not null, meas_state integer, device_id bigint "
                         "not null, unique (device_id, \"timestamp\"))",
                   "CREATE TABLE " + ServerUpgrade::earlierValues
                       + " (id bigint primary key, measurement_id bigint not null, measurement_type_id bigint not null, "
                         "value double precision)",
                   "CREATE INDEX ON " + ServerUpgrade::earlierValues + " (measurement_id)" },
                 &error);
    // The copies stop at the first failure. mid(7) drops the seven characters of "zeltra." from
    // the qualified names, because copyTable puts that schema in front itself.
    if (!error.isEmpty() || !copyTable(file, server, "device", "id, model, serial, sw_version, hw_version")
        || !copyTable(file, server, "measurement_type", "id, name")
        || !copyTable(file, server, "measurement_metadata", "id, timestamp, meas_state, device_id",
                      ServerUpgrade::earlierPolls.mid(7))
        || !copyTable(file, server, "measurement_value", "id, measurement_id, measurement_type_id, value",
                      ServerUpgrade::earlierValues.mid(7)))
        return false;
    // Lets the statements that follow in the same call name their tables and sequences without the
    // schema.
    QStringList statements { "SET search_path = zeltra" };
    // Rows copied with their own ids do not advance a sequence. Without this the next insert would
    // be given an id already taken; with 8 as the highest id, the next one becomes 9.
    for (const char *table : { "device", "measurement_type" })
        statements << QStringLiteral("SELECT setval('%1_id_seq', (SELECT max(id) FROM %1))").arg(table);
    // Puts new poll ids above the earlier ones, records the version that initialise() is to
    // upgrade from, and gives the planner statistics on the freshly copied tables, which the
    // grouping and the move both read.
    statements << "SELECT setval('poll_id_seq', (SELECT max(id) FROM " + ServerUpgrade::earlierPolls + "))"
               << "UPDATE schema_version SET upgrading_from = 3" << "ANALYZE";
    // The count comes last in the list; both rates below are worked out from it.
    const QVariantList polls = server.query(statements + QStringList { "SELECT count(*) FROM " + ServerUpgrade::earlierPolls },
                                            &error);
    // Timed before initialise() moves the rows, while the earlier tables still hold the whole
    // year. Both arrays are ordered by id so that a type and its value share a position, and the
    // LEFT JOIN keeps polls without values. The DROP is part of the measured time.
    const double groupedMs = psqlMs(
        server, QStringLiteral("CREATE TABLE zeltra.grouped AS SELECT m.id, m.device_id, m.\"timestamp\", m.meas_state, "
                               "x.types, x.vals FROM %1 m LEFT JOIN (SELECT measurement_id, array_agg(measurement_type_id "
                               "ORDER BY id) AS types, array_agg(value ORDER BY id) AS vals FROM %2 GROUP BY 1) x ON "
                               "x.measurement_id = m.id; DROP TABLE zeltra.grouped")
                    .arg(ServerUpgrade::earlierPolls, ServerUpgrade::earlierValues));
    LocalStoragePostgres upgrade;
    QString report;
    const BenchMeter moving;
    // The move starts only when the preparation and the baseline both succeeded, as both figures
    // are needed for the ratio.
    if (!error.isEmpty() || groupedMs < 0 || !upgrade.initialise(server.url(), report)) {
        out << "  moving the polls on the server failed: " << error << upgrade.errorText() << "\n";
        return false;
    }
    const double movedMs = moving.elapsedMs();
    const double count = polls.value(0).toDouble();
    // The ratio compares speeds, so the times are divided the other way round: 10 s for psql and
    // 40 s for the move give 0.25. A count of 525600 moved in 60 s prints 8760 polls/s.
    out << QStringLiteral("init-server moving the year's %1 polls, a device and month a transaction: %2 polls/s; "
                          "psql grouping them in one statement %3 polls/s; %4 x psql\n")
               .arg(count, 0, 'f', 0)
               .arg(count * 1000 / movedMs, 0, 'f', 0)
               .arg(count * 1000 / groupedMs, 0, 'f', 0)
               .arg(groupedMs / movedMs, 0, 'f', 2);
    // The poll table has only now been filled, and the reads timed later are planned from its
    // statistics.
    server.query({ "ANALYZE" }, &error);
    return error.isEmpty();
}

// psql --csv writing the range as the export lays it out, a line per poll with one column per type: best of
// three runs of the whole client, in ms.
double psqlCsvMs(const PostgresServer &server, qint64 deviceId, qint64 from, qint64 to, const QString &output)
{
    QStringList columns { PollUpkeep::milliseconds(QStringLiteral("p.\"time\"")) };
    QStringList places;
    // Counts on the types having the ids 1 to the number of names. For type 3 the layout yields
    // array_position(type_ids, 3::bigint) AS c3 and the poll p."values"[l.c3]. A type missing from
    // a layout has a null position, hence an empty field in the line.
    for (int type = 1; type <= BenchDatabase::measurementNames().size(); ++type) {
        columns << QStringLiteral("p.\"values\"[l.c%1]").arg(type);
        places << QStringLiteral("array_position(type_ids, %1::bigint) AS c%1").arg(type);
    }
    // %3 stands twice, for the layouts and for the polls, and one arg() fills both. BETWEEN
    // includes both ends of the range.
    const QString query = QStringLiteral("SELECT %1 FROM zeltra.poll p JOIN (SELECT id, %2 FROM zeltra.poll_layout WHERE "
                                         "device_id = %3) l ON l.id = p.layout_id WHERE p.device_id = %3 AND p.\"time\" "
                                         "BETWEEN %4 AND %5 ORDER BY p.\"time\"")
                              .arg(columns.join(QLatin1String(", ")), places.join(QLatin1String(", ")))
                              .arg(deviceId)
                              .arg(PollUpkeep::timeOf(QString::number(from)), PollUpkeep::timeOf(QString::number(to)));
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        QProcess psql;
        const BenchMeter meter;
        psql.start(QStringLiteral("psql"), { QStringLiteral("--csv"), QStringLiteral("-h"), server.socketFolder(),
                                             QStringLiteral("-p"), QString::number(server.port()),
                                             QStringLiteral("-U"), server.userName(), server.databaseName(),
                                             QStringLiteral("-o"), output, QStringLiteral("-c"), query });
        // One failed run discards the earlier ones too, so a result of 0 or more stands for three
        // complete runs.
        if (!psql.waitForFinished(-1) || psql.exitCode() != 0)
            return -1;
        best = best < 0 ? meter.elapsedMs() : qMin(best, meter.elapsedMs());
    }
    return best;
}

// Takes the pair of milliseconds and rows that BenchReads::exportMs returns. 300 ms beside a
// baseline of 200 ms prints 1.50 x; a baseline of 0 has no ratio, and testing for it avoids the
// division.
void reportExport(const QString &what, const QPair<double, qint64> &measured, const QString &baseline,
                  double baselineMs)
{
    // sqlite3's timer counts whole milliseconds.
    out << QStringLiteral("  export %1: %2 ms (%3 rows); %4 %5 ms; %6\n")
               .arg(what, -28)
               .arg(measured.first, 0, 'f', 1)
               .arg(measured.second)
               .arg(baseline)
               .arg(baselineMs, 0, 'f', 1)
               .arg(baselineMs > 0 ? QString::number(measured.first / baselineMs, 'f', 2) + QStringLiteral(" x")
                                   : QStringLiteral("below its timer"));
    out.flush();
}

// Eight polls from 2000 to 2100 of a device of its own, in the file and on the server, exported over the
// century beside sqlite3 -csv and psql --csv of the same pivot.
void benchSparseExport(const QDir &dir, const PostgresServer &server)
{
    const QString path = dir.filePath(QStringLiteral("sparse.db"));
    // A kept folder may still hold the file of an earlier run, whose device and polls would add to
    // these.
    QFile::remove(path);
    LocalStorageSqlite file;
    LocalStoragePostgres onServer;
    qint64 fileDevice = 0;
    qint64 serverDevice = 0;
    const DeviceDetails sparse { "1.0", "A", QStringLiteral("SPARSE"), "ZT-500" };
    if (!file.open(path) || !onServer.open(server.url()) || !file.addDevice(sparse, fileDevice)
        || !onServer.addDevice(sparse, serverDevice))
        return;
    const QDateTime first(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    for (int poll = 0; poll < 8; ++poll) {
        // 4565 days are about twelve and a half years, so the eighth poll falls in mid 2087,
        // inside the range exported. One metadata value goes to both stores, which keeps their
        // rows alike.
        const MeasurementMetadata metadata { MeasurementState::Ready, first.addDays(poll * 4565) };
        file.addPoll(fileDevice, metadata, eightValues(poll));
        onServer.addPoll(serverDevice, metadata, eightValues(poll));
    }
    const QDateTime end(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC);
    const QString output = dir.filePath(QStringLiteral("sparse.csv"));
    const double sqliteMs = BenchClient::csvMs(path, fileDevice, first, end, 8, output);
    reportExport(QStringLiteral("file, 8 polls 2000-2100"),
                 BenchReads::exportMs(file, fileDevice, first.toMSecsSinceEpoch(), end.toMSecsSinceEpoch(), output),
                 QStringLiteral("sqlite3 -csv"), sqliteMs);
    // Each baseline and export writes to the same path in turn, so the file is removed once, after
    // the last of them.
    const double psqlMs = psqlCsvMs(server, serverDevice, first.toMSecsSinceEpoch(), end.toMSecsSinceEpoch(), output);
    reportExport(QStringLiteral("server, 8 polls 2000-2100"),
                 BenchReads::exportMs(onServer, serverDevice, first.toMSecsSinceEpoch(), end.toMSecsSinceEpoch(), output),
                 QStringLiteral("psql --csv"), psqlMs);
    QFile::remove(output);
}

// The year pushed to a database of its own that lacks it, then pushed again when it holds every poll.
void benchPush(const QString &year, const PostgresServer &server)
{
    LocalStorageSqlite file;
    QString error;
    // PostgreSQL refuses CREATE DATABASE inside a transaction block, so it can't be combined with
    // statements that run in one.
    server.query({ QStringLiteral("CREATE DATABASE pushed") }, &error);
    // Relies on the database name being followed by a question mark in the URL. If that form
    // changes, nothing is replaced and the push goes to the main database, which already holds the
    // year.
    const QString url = server.url().replace(QStringLiteral("/zeltra?"), QStringLiteral("/pushed?"));
    LocalStoragePostgres schema;
    QString report;
    if (!error.isEmpty() || !schema.initialise(url, report) || !file.open(year)) {
        out << "  no push: " << error << schema.errorText() << "\n";
        return;
    }
    double ms[2] = { 0, 0 };
    qint64 stored[2] = { 0, 0 };
    for (int run = 0; run < 2; ++run) {
        // A new job for each run on the same open file, so the second differs only in what the
        // target already holds.
        MeasurementPush push(&file, url);
        const BenchMeter meter;
        push.exec();
        ms[run] = meter.elapsedMs();
        stored[run] = push.storedCount();
    }
    // A first push of 60000 ms and a second of 1500 ms print 2.5 % of the first.
    out << QStringLiteral("  push of the year (%1 polls): first %2 ms (%3 stored), again %4 ms (%5 stored); "
                          "%6 % of the first\n")
               .arg(file.pollCount())
               .arg(ms[0], 0, 'f', 0)
               .arg(stored[0])
               .arg(ms[1], 0, 'f', 0)
               .arg(stored[1])
               .arg(100 * ms[1] / ms[0], 0, 'f', 1);
    out.flush();
}

// Writers of the file and of the server, and the libpq program beside them.
void benchWriters(const QDir &dir, const PostgresServer &server)
{
    out << "Writers, " << pollsPerWriter << " polls of 8 values each, one transaction a poll:\n";
    const QString writes = dir.filePath(QStringLiteral("writes.db"));
    QFile::remove(writes);
    // The yardstick for every server line below. SQLite lets one connection write at a time, so
    // more writers on the file would mostly wait for each other.
    const double fileRate = writeRate(
        [&] {
            // writeRate takes a null store as a failed open, so the lambda hands over the store
            // only once it is open.
            auto store = std::make_unique<LocalStorageSqlite>();
            return store->open(writes) ? std::move(store) : nullptr;
        },
        1, QStringLiteral("file"));
    out << QStringLiteral("  local file, 1 writer: %1 polls/s\n").arg(fileRate, 0, 'f', 0);
    // The tag carries the number of writers, so each round adds devices of its own instead of
    // meeting those of the round before.
    for (const int writers : { 1, 2, 4, 8 }) {
        const double rate = writeRate(
            [&] {
                auto store = std::make_unique<LocalStoragePostgres>();
                return store->open(server.url()) ? std::move(store) : nullptr;
            },
            writers, QStringLiteral("server%1").arg(writers));
        out << QStringLiteral("  server, %1 writers: %2 polls/s; %3 x the file\n")
                   .arg(writers)
                   .arg(rate, 0, 'f', 0)
                   .arg(rate / fileRate, 0, 'f', 2);
    }
    compareWithLibpq(server);
    out.flush();
}

// loadLines of a day and of the year, the server beside the file.
void benchLines(LocalStorage &file, LocalStorage &onServer)
{
    const qint64 to = lastPoll.toMSecsSinceEpoch();
    // The extra millisecond leaves out the poll exactly one day or 365 days before the last, so
    // the ranges span 1440 and 525600 minutes rather than one more. The LL matters: a year in
    // milliseconds does not fit in 32 bits.
    for (const auto &range : { qMakePair(QStringLiteral("day"), to - 24 * 3600 * 1000LL + 1),
                               qMakePair(QStringLiteral("year"), to - 365 * 24 * 3600 * 1000LL + 1) }) {
        for (const bool fitted : { false, true }) {
            const auto local = BenchReads::linesMs(file, BenchDatabase::deviceId, range.second, to, fitted);
            const auto remote = BenchReads::linesMs(onServer, BenchDatabase::deviceId, range.second, to, fitted);
            // Prints the points of both sides so that a difference in time can be told from a
            // difference in what was loaded.
            out << QStringLiteral("  loadLines %1 on 1000 columns%2: server %3 ms (%4 points), file %5 ms (%6 "
                                  "points); %7 x the file\n")
                       .arg(range.first, -4)
                       .arg(fitted ? QStringLiteral(", fitted") : QString())
                       .arg(remote.first, 0, 'f', 1)
                       .arg(remote.second)
                       .arg(local.first, 0, 'f', 1)
                       .arg(local.second)
                       .arg(remote.first / local.first, 0, 'f', 2);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir temporary;
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path());
    // A folder given on the command line need not exist yet.
    QDir().mkpath(dir.path());
    const QString year = dir.filePath(QStringLiteral("year.db"));
    // A year file found in the folder is used as it is. After a change to the generator or to
    // lastPoll, delete it, or the ranges and the stored polls no longer match.
    if (!QFile::exists(year) && !BenchDatabase::create(year, lastPoll)) {
        out << "cannot write " << year << "\n";
        return 1;
    }
    // Declared ahead of the stores that connect to it, so it is destroyed after them.
    PostgresServer server;
    QString error;
    if (!server.start(&error) || !server.prepareSchema(&error)) {
        out << "no server: " << error << "\n";
        return 1;
    }

    const BenchMeter filling;
    // Comes before everything else on the server: the writers need the sequences it sets, and the
    // reads need the year it moves.
    if (!fillServer(year, server))
        return 1;
    out << QStringLiteral("A year of minute polls copied to the server and summarised: %1 s\n")
               .arg(filling.elapsedMs() / 1000, 0, 'f', 1);
    // "export" after the folder times the exports alone.
    const bool exportsOnly = argc > 2 && QByteArray(argv[2]) == "export";
    // These polls belong to devices of their own, so the ranges read later for
    // BenchDatabase::deviceId stay the same with or without this step.
    if (!exportsOnly)
        benchWriters(dir, server);

    const QString copy = dir.filePath(QStringLiteral("year-summarised.db"));
    // QFile::copy does not overwrite, so without the removal a kept folder would go on using the
    // copy of an earlier run.
    QFile::remove(copy);
    QFile::copy(year, copy);
    LocalStorageSqlite file;
    LocalStoragePostgres onServer;
    // As the window opens it: the summary of the file the generator wrote is built first.
    if (!BenchDatabase::openUpToDate(file, copy) || !onServer.open(server.url()))
        return 1;
    const qint64 to = lastPoll.toMSecsSinceEpoch();
    if (!exportsOnly)
        benchLines(file, onServer);
    const QString output = dir.filePath(QStringLiteral("export.csv"));
    // Thirty days span 43200 minute polls and the year 525600, again without the poll at the far
    // edge.
    for (const auto &range : { qMakePair(QStringLiteral("a month"), to - 30 * 24 * 3600 * 1000LL + 1),
                               qMakePair(QStringLiteral("the year"), to - 365 * 24 * 3600 * 1000LL + 1) }) {
        const double psqlMs = psqlCsvMs(server, BenchDatabase::deviceId, range.second, to, output);
        reportExport(QStringLiteral("server, ") + range.first,
                     BenchReads::exportMs(onServer, BenchDatabase::deviceId, range.second, to, output), QStringLiteral("psql --csv"),
                     psqlMs);
    }
    QFile::remove(output);
    benchSparseExport(dir, server);
    if (!exportsOnly)
        benchPush(year, server);
    return 0;
}
