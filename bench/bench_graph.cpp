// Measures how long the graph dialog takes to reload and draw a day, a month and a year of
// minute polls with all eight lines checked.
// Usage: bench_graph [DIR]   (DIR keeps the generated file between runs; a temporary one otherwise)

#include "benchdatabase.h"
#include "benchmeter.h"

#include "graph/graphqt.h"
#include "storage/localstoragesqlite.h"
#include "ui/measurementgraph.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>
#include <functional>

namespace
{

QTextStream out(stdout);

// The main window's opening sequence, for the connected bench device.
void open(MeasurementGraph &dialog, LocalStorage &storage, const QDateTime &from, const QDateTime &to)
{
    DeviceDetails device;
    device.serial = QStringLiteral("BENCH0001");
    dialog.setDisplayUnits({});
    dialog.setFrom(from);
    dialog.setTo(to);
    dialog.setManualRange(false);
    dialog.setStorage(&storage);
    dialog.setShowLatest(false);
    dialog.fillDevices();
    dialog.selectDeviceBySerial(device);
    dialog.endUpdate();
    dialog.applySelection(BenchDatabase::measurementNames());
    dialog.show();
}

struct Measured {
    double ms = 0;
    qint64 peakKb = 0;
};

// Best of three runs; the peak is the largest growth of the resident set during one run.
Measured bestOfThree(const std::function<void()> &work)
{
    Measured result;
    for (int run = 0; run < 3; ++run) {
        const BenchMeter meter;
        work();
        const double ms = meter.elapsedMs();
        result.peakKb = qMax(result.peakKb, meter.peakKb());
        result.ms = run == 0 ? ms : qMin(result.ms, ms);
    }
    return result;
}

// The dialog's refresh, the database's share of it, and one full paint of the chart.
void bench(MeasurementGraph &dialog, LocalStorage &storage, const QString &name, const QDateTime &from,
           const QDateTime &to)
{
    const Measured refresh = bestOfThree([&] { dialog.refresh(); });
    const Measured load = bestOfThree([&] { storage.loadMeasurements(from, to, BenchDatabase::deviceId); });
    QElapsedTimer timer;
    timer.start();
    dialog.findChild<GraphQt *>()->grab();
    const double paintMs = BenchMeter::sinceMs(timer);

    int points = 0;
    for (const QtCharts::QAbstractSeries *series : dialog.findChild<GraphQt *>()->chart()->series())
        points += static_cast<const QtCharts::QXYSeries *>(series)->count();
    out << QStringLiteral("  %1 refresh %2 ms (loadMeasurements %3 ms), peak +%4 MB; paint %5 ms, %6 points "
                          "drawn\n")
               .arg(name, -5)
               .arg(refresh.ms, 0, 'f', 1)
               .arg(load.ms, 0, 'f', 1)
               .arg(refresh.peakKb / 1024.0, 0, 'f', 1)
               .arg(paintMs, 0, 'f', 1)
               .arg(points);
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    const QDir dir(app.arguments().size() > 1 ? app.arguments().at(1) : temporary.path());
    const QString year = dir.filePath(QStringLiteral("bench-year.db"));
    const QDateTime last(QDate(2023, 12, 31), QTime(23, 59), Qt::UTC);
    if (!QFile::exists(year) && !BenchDatabase::create(year, last)) {
        out << "cannot create " << year << "\n";
        return 1;
    }

    LocalStorageSqlite storage;
    if (!storage.open(year)) {
        out << "cannot open " << year << "\n";
        return 1;
    }
    struct Range {
        QString name;
        QDateTime from;
    };
    const QVector<Range> ranges = { { QStringLiteral("day"), last.addDays(-1) },
                                    { QStringLiteral("month"), last.addMonths(-1) },
                                    { QStringLiteral("year"), last.addYears(-1) } };
    for (const Range &range : ranges) {
        MeasurementGraph dialog;
        dialog.resize(1280, 800);
        open(dialog, storage, range.from, last);
        bench(dialog, storage, range.name, range.from, last);
    }
    return 0;
}
