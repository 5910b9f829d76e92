// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the measurement store on a year of minute polls for one device.
// Usage: bench_storage [DIR]   (DIR keeps the generated file between runs; a temporary one otherwise)

#include "benchdatabase.h"
#include "benchmeter.h"

#include "benchclient.h"

#include "export/measurementexport.h"
#include "storage/linesampler.h"
#include "storage/localstoragesqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace
{

// Times loading, drawing, writing and exporting on a scratch copy of a generated year, while the
// year file itself is kept for the next run. benchStore runs three times: on a bare file it cannot
// write, on a bare file it brings up to date, and on that same file opened again. The order
// matters, because the third pass, the export and the plain polls all use the scratch file as the
// second pass left it. Times are mostly the best of three runs, and those of single polls an
// average and a worst case.
QTextStream out(stdout);

// A labelled span of time. The sqlite3 baselines select it with BETWEEN, so both ends belong to
// it.
struct Range {
    QString name;
    QDateTime from;
    QDateTime to;
};

// Best of three runs; the peak is the growth of the resident set during one run.
void benchLoad(LocalStorageSqlite &storage, const Range &range)
{
    double best = 0;
    qint64 peakKb = 0;
    int polls = 0;
    int values = 0;
    for (int run = 0; run < 3; ++run) {
        const BenchMeter meter;
        const QVector<MeasurementRecord> records
            = storage.loadMeasurements(range.from, range.to, BenchDatabase::deviceId);
        // Taken before the records are counted, so that only the load is timed.
        const double ms = meter.elapsedMs();
        // Time keeps the smallest of the runs but memory the largest, since a later run may reuse
        // memory the process already holds and show less growth.
        peakKb = qMax(peakKb, meter.peakKb());
        best = run == 0 ? ms : qMin(best, ms);
        polls = records.size();
        // Counted afresh each run, so the line shows one run's values and not the sum of three.
        values = 0;
        for (const MeasurementRecord &record : records)
            values += record.readings.size();
    }
    out << QStringLiteral("  loadMeasurements %1: %2 ms, %3 polls, %4 values, peak +%5 MB\n")
               .arg(range.name, -6)
               .arg(best, 0, 'f', 1)
               .arg(polls)
               .arg(values)
               .arg(peakKb / 1024.0, 0, 'f', 1);
    out.flush();
}

// SQLite's own cost of the store's value join, without any output formatting: best of three.
double benchClient(const QString &path, const Range &range)
{
    const double ms = BenchClient::scanMs(path, BenchDatabase::deviceId, range.from, range.to);
    out << QStringLiteral("  sqlite3 count/sum %1: %2 ms\n").arg(range.name, -6).arg(ms, 0, 'f', 1);
    out.flush();
    return ms;
}

// The range as the graph draws it on 1000 columns, beside SQLite's own scan of the same rows.
void benchLines(LocalStorageSqlite &storage, const Range &range, double scanMs)
{
    double best = 0;
    int points = 0;
    for (int run = 0; run < 3; ++run) {
        const BenchMeter meter;
        // Built inside the timed part and new for each run, so its set-up is part of the cost and
        // no points carry over.
        LineSampler sampler(range.from.toMSecsSinceEpoch(), range.to.toMSecsSinceEpoch(), 1000);
        storage.loadLines(BenchDatabase::deviceId, sampler);
        const double ms = meter.elapsedMs();
        best = run == 0 ? ms : qMin(best, ms);
        points = 0;
        for (const QString &name : sampler.names())
            points += sampler.points(name).size();
    }
    out << QStringLiteral("  loadLines %1 on 1000 columns: %2 ms, %3 points; %4 x the sqlite3 scan\n")
               .arg(range.name, -6)
               .arg(best, 0, 'f', 1)
               .arg(points)
               .arg(best / scanMs, 0, 'f', 3);
    out.flush();
}

// A poll's nine rows in one transaction on a connection of its own, as the store wrote them before the
// summary, in the given journal mode with SQLite's default sync: the same-run baseline of addPoll.
void benchPlainPolls(const QString &path, const QString &journalMode, const QDateTime &after, int polls)
{
    // The connection has a name of its own, which keeps it apart from Qt's default connection.
    const QString name = QStringLiteral("bench_plain");
    {
        // The block ends the life of the connection object and its queries before removeDatabase,
        // which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        // WAL mode is recorded in the file and outlives the connection, which is why the mode is
        // set back to DELETE at the end.
        query.exec(QStringLiteral("PRAGMA journal_mode = ") + journalMode);
        QSqlQuery metadata(db);
        // Both inserts are prepared once, so the loop pays for running them and not for parsing
        // them.
        metadata.prepare(QStringLiteral("INSERT INTO measurement_metadata (timestamp, meas_state, device_id) "
                                        "VALUES (?, 1, ?)"));
        QSqlQuery value(db);
        value.prepare(
            QStringLiteral("INSERT INTO measurement_value (measurement_id, measurement_type_id, value) "
                           "VALUES (?, ?, ?)"));
        double worst = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < polls; ++i) {
            QElapsedTimer one;
            one.start();
            db.transaction();
            // Values bind by position, so the calls must follow the order of the question marks:
            // time stamp, then device.
            metadata.addBindValue(after.addSecs(60 * (i + 1)).toMSecsSinceEpoch());
            metadata.addBindValue(BenchDatabase::deviceId);
            if (!metadata.exec()) {
                out << "  plain poll failed: " << metadata.lastError().text() << "\n";
                break;
            }
            // Read before the values go in: SQLite keeps one last row id per connection, and the
            // next insert would replace it.
            const QVariant id = metadata.lastInsertId();
            // Counts on type ids that run from 1 in the order of the names, as in a newly created
            // file.
            for (int type = 1; type <= BenchDatabase::measurementNames().size(); ++type) {
                value.addBindValue(id);
                value.addBindValue(type);
                value.addBindValue(1.5);
                value.exec();
            }
            db.commit();
            // Taken after the commit, because that is where SQLite waits for the disk.
            worst = qMax(worst, BenchMeter::sinceMs(one));
        }
        out << QStringLiteral("  plain poll, journal %1: %2 ms average, %3 ms worst of %4\n")
                   .arg(journalMode, -6)
                   .arg(BenchMeter::sinceMs(timer) / polls, 0, 'f', 2)
                   .arg(worst, 0, 'f', 2)
                   .arg(polls);
        query.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
    QSqlDatabase::removeDatabase(name);
}

void benchStore(const QString &path, const QVector<Range> &ranges, bool readOnly)
{
    QElapsedTimer timer;
    // Covers openUpToDate with its summary upgrade, so the first open of a bare writable file
    // includes building the summary and the later one does not.
    timer.start();
    LocalStorageSqlite storage;
    if (!BenchDatabase::openUpToDate(storage, path)) {
        out << "  open failed\n";
        return;
    }
    out << QStringLiteral("  open: %1 ms\n").arg(BenchMeter::sinceMs(timer), 0, 'f', 1);
    // On the file as the store left it, with whatever indexes it could add.
    QVector<double> scans;
    // Gathered in the order of the ranges; benchLines below picks its scan by the same index.
    for (const Range &range : ranges)
        scans << benchClient(path, range);
    timer.restart();
    const QVector<StoredDevice> devices = storage.loadDevices();
    out << QStringLiteral("  loadDevices: %1 ms (%2 device)\n")
               .arg(BenchMeter::sinceMs(timer), 0, 'f', 1)
               .arg(devices.size());
    timer.restart();
    const int types = storage.loadMeasurementTypes(BenchDatabase::deviceId).size();
    out << QStringLiteral("  loadMeasurementTypes: %1 ms (%2 names)\n")
               .arg(BenchMeter::sinceMs(timer), 0, 'f', 1)
               .arg(types);
    for (const Range &range : ranges)
        benchLoad(storage, range);
    for (int i = 0; i < ranges.size(); ++i)
        benchLines(storage, ranges.at(i), scans.at(i));
    // The rest writes to the file.
    if (readOnly)
        return;

    const int polls = 50;
    QVector<MeasurementReading> readings;
    for (const QString &name : BenchDatabase::measurementNames())
        readings.append({ name, true, 1.5 });
    double worst = 0;
    timer.restart();
    for (int i = 0; i < polls; ++i) {
        QElapsedTimer one;
        one.start();
        storage.addPoll(BenchDatabase::deviceId,
                        { MeasurementState::Ready, ranges.first().to.addSecs(60 * (i + 1)) }, readings);
        worst = qMax(worst, BenchMeter::sinceMs(one));
    }
    out << QStringLiteral(
               "  addPoll (8 values, with the summary, write-ahead log): %1 ms average, %2 ms worst of %3\n")
               .arg(BenchMeter::sinceMs(timer) / polls, 0, 'f', 2)
               .arg(worst, 0, 'f', 2)
               .arg(polls);
}

// The year to CSV through the export the window and the command line use, beside `sqlite3 -csv` writing the
// same rows.
void benchExport(const QString &path, const Range &range, const QDir &dir)
{
    const QString clientFile = dir.filePath(QStringLiteral("bench-sqlite3.csv"));
    const QString exportFile = dir.filePath(QStringLiteral("bench-export.csv"));
    // Runs before this function opens a store, so sqlite3 has the file to itself.
    const double clientMs = BenchClient::csvMs(path, BenchDatabase::deviceId, range.from, range.to,
                                               BenchDatabase::measurementNames().size(), clientFile);
    LocalStorageSqlite storage;
    if (!BenchDatabase::openUpToDate(storage, path))
        return;
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        // A new exporter for each run, all writing to the same path.
        MeasurementExport exporter(&storage,
                                   { BenchDatabase::deviceId,
                                     range.from,
                                     range.to,
                                     BenchDatabase::measurementNames(),
                                     {},
                                     {},
                                     exportFile });
        const BenchMeter meter;
        exporter.exec();
        best = run == 0 ? meter.elapsedMs() : qMin(best, meter.elapsedMs());
    }
    out << QStringLiteral("  sqlite3 -csv %1: %2 ms, %3 MB\n")
               .arg(range.name, -6)
               .arg(clientMs, 0, 'f', 1)
               .arg(QFile(clientFile).size() / 1e6, 0, 'f', 1);
    // Captures best by reference and looks up the file size when called, so the second call
    // reports the command line's figures.
    const auto report = [&](const QString &what) {
        out << QStringLiteral("  %1 %2: %3 ms, %4 MB; %5 x sqlite3 -csv\n")
                   .arg(what)
                   .arg(range.name, -6)
                   .arg(best, 0, 'f', 1)
                   .arg(QFile(exportFile).size() / 1e6, 0, 'f', 1)
                   .arg(best / clientMs, 0, 'f', 2);
        out.flush();
    };
    report(QStringLiteral("MeasurementExport"));
    // The whole command, its start and the opening of the database included, with the file to itself.
    storage.close();
    // Makes sure that the size reported next belongs to a file the command wrote.
    QFile::remove(exportFile);
    for (int run = 0; run < 3; ++run) {
        QProcess cli;
        // Started before the process, so that launching it counts.
        const BenchMeter meter;
        // ISO dates stop at whole seconds, which loses nothing here since the ranges begin and end
        // on full minutes.
        cli.start(QStringLiteral(ZELTO_CLI_PATH),
                  { "--quiet", "--catalogue", ZELTRA_SAMPLE_CATALOGUE, "--database", path, "export", "--from",
                    range.from.toString(Qt::ISODate), "--to", range.to.toString(Qt::ISODate), "--output",
                    exportFile });
        if (!cli.waitForFinished(-1) || cli.exitCode() != 0) {
            out << "zelto-cli export failed: " << cli.readAllStandardError() << "\n";
            return;
        }
        // Run 0 replaces the export's best time with the command's, so the two are never compared
        // with each other.
        best = run == 0 ? meter.elapsedMs() : qMin(best, meter.elapsedMs());
    }
    report(QStringLiteral("zelto-cli export"));
    QFile::remove(clientFile);
    QFile::remove(exportFile);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QDir dir(app.arguments().size() > 1 ? app.arguments().at(1) : temporary.path());
    const QString year = dir.filePath(QStringLiteral("bench-year.db"));
    const QDateTime last(QDate(2023, 12, 31), QTime(23, 59), Qt::UTC);

    if (!QFile::exists(year)) {
        QElapsedTimer timer;
        timer.start();
        if (!BenchDatabase::create(year, last)) {
            out << "cannot create " << year << "\n";
            return 1;
        }
        out << QStringLiteral("generated %1 polls x 8 values in %2 s, %3 MB\n")
                   .arg(BenchDatabase::minutesPerYear)
                   .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
                   .arg(QFile(year).size() / 1e6, 0, 'f', 1);
    }
    // All three end at the last poll and include both ends: the day goes from 23:59 to 23:59 and
    // so holds 1441 polls.
    const QVector<Range> ranges = { { QStringLiteral("day"), last.addDays(-1), last },
                                    { QStringLiteral("month"), last.addMonths(-1), last },
                                    { QStringLiteral("year"), last.addYears(-1), last } };

    const QString scratch = dir.filePath(QStringLiteral("bench-scratch.db"));
    // As an earlier version left the file: the four tables and nothing else.
    const auto copyAsEarlier = [&] {
        // QFile::copy refuses an existing target, so the old scratch file has to go first.
        QFile::remove(scratch);
        QFile::copy(year, scratch);
        // Each drop tolerates a missing table or index, so it does not matter which of them the
        // year file has. The journal mode goes back to delete so that the copy stands alone
        // without a write-ahead log beside it.
        return BenchClient::run(
            scratch,
            QStringLiteral("drop table if exists measurement_summary; drop table if exists "
                           "measurement_summary_state; drop index if exists "
                           "measurement_metadata_device_timestamp; drop index if exists "
                           "measurement_value_measurement; pragma journal_mode = delete;"));
    };

    out << "an earlier file, read-only (no indexes, no summary):\n";
    if (!copyAsEarlier())
        return 1;
    {
        // SQLite treats a file whose header asks for a newer writer as read-only.
        QFile file(scratch);
        // Byte 18 of the header is the write version, 1 for a rollback journal and 2 for WAL, so 3
        // is beyond what SQLite writes. The read version in byte 19 stays as it is, which keeps
        // the file readable. The block closes the file before SQLite opens it.
        if (!file.open(QIODevice::ReadWrite) || !file.seek(18) || file.write("\x03", 1) != 1)
            return 1;
    }
    benchStore(scratch, ranges, true);

    out << "an earlier file, writable (the first open adds the indexes and the summary):\n";
    // A fresh copy also undoes the changed header byte.
    if (!copyAsEarlier())
        return 1;
    benchStore(scratch, ranges, false);
    out << "the same file, opened again:\n";
    benchStore(scratch, ranges, false);
    benchExport(scratch, ranges.last(), dir);
    // One and two days after the range, clear of the 50 minutes that addPoll filled and of each
    // other.
    benchPlainPolls(scratch, QStringLiteral("DELETE"), ranges.first().to.addDays(1), 50);
    benchPlainPolls(scratch, QStringLiteral("WAL"), ranges.first().to.addDays(2), 50);
    QFile::remove(scratch);
    return 0;
}
