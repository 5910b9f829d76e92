// Measures the measurement store on a year of minute polls for one device.
// Usage: bench_storage [DIR]   (DIR keeps the generated file between runs; a temporary one otherwise)

#include "benchdatabase.h"
#include "benchmeter.h"

#include "storage/localstoragesqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace
{

QTextStream out(stdout);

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
        const double ms = meter.elapsedMs();
        peakKb = qMax(peakKb, meter.peakKb());
        best = run == 0 ? ms : qMin(best, ms);
        polls = records.size();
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
void benchClient(const QString &path, const Range &range)
{
    const QString join
        = QStringLiteral(
              "select count(*), sum(measurement_value.value) from measurement_value, measurement_type, "
              "measurement_metadata where measurement_value.measurement_id = measurement_metadata.id and "
              "measurement_type.id = measurement_value.measurement_type_id and "
              "measurement_metadata.device_id = %1 "
              "and measurement_metadata.timestamp between %2 and %3;\n")
              .arg(BenchDatabase::deviceId)
              .arg(range.from.toMSecsSinceEpoch())
              .arg(range.to.toMSecsSinceEpoch());
    QProcess client;
    client.start(QStringLiteral("sqlite3"), { path });
    client.write(".timer on\n" + join.repeated(3).toUtf8());
    client.closeWriteChannel();
    if (!client.waitForFinished(-1) || client.exitCode() != 0) {
        out << "  sqlite3 failed: " << client.readAllStandardError() << "\n";
        return;
    }
    const QString output = QString::fromUtf8(client.readAllStandardOutput());
    double best = -1;
    auto it = QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).globalMatch(output);
    while (it.hasNext()) {
        const double seconds = it.next().captured(1).toDouble();
        best = best < 0 ? seconds : qMin(best, seconds);
    }
    out << QStringLiteral("  sqlite3 join     %1: %2 ms (%3)\n")
               .arg(range.name, -6)
               .arg(best * 1000, 0, 'f', 1)
               .arg(output.section('\n', 0, 0));
    out.flush();
}

bool run(const QString &sql, const QString &path)
{
    return QProcess::execute(QStringLiteral("sqlite3"), { path, sql }) == 0;
}

void benchStore(const QString &path, const QVector<Range> &ranges, bool readOnly)
{
    QElapsedTimer timer;
    timer.start();
    LocalStorageSqlite storage;
    if (!storage.open(path)) {
        out << "  open failed\n";
        return;
    }
    out << QStringLiteral("  open: %1 ms\n").arg(BenchMeter::sinceMs(timer), 0, 'f', 1);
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
    out << QStringLiteral("  addPoll (8 values): %1 ms average, %2 ms worst of %3\n")
               .arg(BenchMeter::sinceMs(timer) / polls, 0, 'f', 2)
               .arg(worst, 0, 'f', 2)
               .arg(polls);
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
    const QVector<Range> ranges = { { QStringLiteral("day"), last.addDays(-1), last },
                                    { QStringLiteral("month"), last.addMonths(-1), last },
                                    { QStringLiteral("year"), last.addYears(-1), last } };

    out << "with the indexes:\n";
    for (const Range &range : ranges)
        benchClient(year, range);
    const QString scratch = dir.filePath(QStringLiteral("bench-scratch.db"));
    QFile::remove(scratch);
    QFile::copy(year, scratch);
    benchStore(scratch, ranges, false);

    // As an earlier version left the file, read-only so that the store cannot add the indexes.
    out << "without the indexes (read-only file):\n";
    QFile::remove(scratch);
    QFile::copy(year, scratch);
    run(QStringLiteral(
            "drop index measurement_metadata_device_timestamp; drop index measurement_value_measurement;"),
        scratch);
    for (const Range &range : ranges)
        benchClient(scratch, range);
    {
        // SQLite treats a file whose header asks for a newer writer as read-only.
        QFile file(scratch);
        if (!file.open(QIODevice::ReadWrite) || !file.seek(18) || file.write("\x03", 1) != 1)
            return 1;
    }
    benchStore(scratch, ranges, true);
    QFile::remove(scratch);
    return 0;
}
