// SPDX-License-Identifier: GPL-3.0-or-later
// Measures what a longer history costs the store: files of one, three and five years of minute polls written
// as an earlier version left them, each brought up to date by its first open (time, growth of the resident
// set, progress reports), then the type list of the device on the file. Usage: bench_history [DIR]   (DIR
// keeps the generated files between runs; a temporary one otherwise)

#include "benchdatabase.h"
#include "benchmeter.h"

#include "common/job.h"
#include "storage/localstoragesqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>

namespace
{

QTextStream out(stdout);

void benchYears(const QDir &dir, int years)
{
    const QString earlier = dir.filePath(QStringLiteral("bench-history-%1.db").arg(years));
    if (!QFile::exists(earlier)
        && !BenchDatabase::create(earlier, QDateTime(QDate(2023, 12, 31), QTime(23, 59), Qt::UTC),
                                  years * BenchDatabase::minutesPerYear)) {
        out << "cannot create " << earlier << "\n";
        return;
    }
    const QString path = dir.filePath(QStringLiteral("bench-history-scratch.db"));
    QFile::remove(path);
    QFile::copy(earlier, path);
    int reports = 0;
    double typesBest = 0;
    {
        LocalStorageSqlite storage;
        const BenchMeter meter;
        if (!storage.open(path)) {
            out << "cannot open " << path << "\n";
            return;
        }
        const std::unique_ptr<Job> upgrade(storage.makeSummaryUpgrade(nullptr));
        if (upgrade) {
            QObject::connect(upgrade.get(), &Job::progress, [&reports](int) { ++reports; });
            upgrade->exec();
        }
        out << QStringLiteral("  %1 years: first open %2 s, peak +%3 MB, %4 progress reports; ")
                   .arg(years)
                   .arg(meter.elapsedMs() / 1000, 0, 'f', 1)
                   .arg(meter.peakKb() / 1024.0, 0, 'f', 1)
                   .arg(reports);
        for (int run = 0; run < 5; ++run) {
            const BenchMeter types;
            storage.loadMeasurementTypes(BenchDatabase::deviceId);
            typesBest = run == 0 ? types.elapsedMs() : std::min(typesBest, types.elapsedMs());
        }
    }
    out << QStringLiteral("loadMeasurementTypes %1 ms\n").arg(typesBest, 0, 'f', 2);
    out.flush();
    QFile::remove(path);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QDir dir(app.arguments().size() > 1 ? app.arguments().at(1) : temporary.path());
    for (int years : { 1, 3, 5 })
        benchYears(dir, years);
    return 0;
}
