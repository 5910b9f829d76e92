// SPDX-License-Identifier: GPL-3.0-or-later
// Measures how long the graph dialog takes to open and draw a day, a month and a year of minute polls with
// all eight lines checked, and an open view's cost per new poll.
// Usage: bench_graph [DIR]   (DIR keeps the generated file between runs; a temporary one otherwise)

#include "benchdatabase.h"
#include "benchmeter.h"

#include "benchclient.h"

#include "graph/graphqt.h"
#include "storage/linesampler.h"
#include "storage/localstoragesqlite.h"
#include "ui/measurementgraph.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <QtCharts/QChart>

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

int pointsDrawn(MeasurementGraph &dialog)
{
    // Each line is two series, which share one point.
    const GraphQt *graph = dialog.findChild<GraphQt *>();
    int points = 0;
    for (int line = 0; line < graph->chart()->series().size() / 2; ++line)
        points += graph->linePoints(line).size();
    return points;
}

double paintMs(MeasurementGraph &dialog)
{
    QElapsedTimer timer;
    timer.start();
    dialog.findChild<GraphQt *>()->grab();
    return BenchMeter::sinceMs(timer);
}

// Opening a new dialog as the main window does, then its first paint: best of three, beside SQLite's own scan
// of the range's rows in the same run.
void benchOpen(LocalStorage &storage, const QString &path, const QString &name, const QDateTime &from,
               const QDateTime &to)
{
    const double scanMs = BenchClient::scanMs(path, BenchDatabase::deviceId, from, to);
    double openBest = 0;
    double paintBest = 0;
    double loadBest = 0;
    int points = 0;
    for (int run = 0; run < 3; ++run) {
        MeasurementGraph dialog;
        dialog.resize(1280, 800);
        QElapsedTimer timer;
        timer.start();
        open(dialog, storage, from, to);
        const double openMs = BenchMeter::sinceMs(timer);
        const double paint = paintMs(dialog);
        // What of the opening is the store's: the same lines on the same columns.
        LineSampler sampler(from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch(),
                            dialog.findChild<GraphQt *>()->plotColumns());
        timer.restart();
        storage.loadLines(BenchDatabase::deviceId, sampler);
        const double load = BenchMeter::sinceMs(timer);
        openBest = run == 0 ? openMs : qMin(openBest, openMs);
        paintBest = run == 0 ? paint : qMin(paintBest, paint);
        loadBest = run == 0 ? load : qMin(loadBest, load);
        points = pointsDrawn(dialog);
    }
    out << QStringLiteral("  %1 open %2 ms (loadLines %3 ms) + paint %4 ms = %5 ms, %6 points; sqlite3 count/sum "
                          "%7 ms; ratio %8\n")
               .arg(name, -5)
               .arg(openBest, 0, 'f', 1)
               .arg(loadBest, 0, 'f', 1)
               .arg(paintBest, 0, 'f', 1)
               .arg(openBest + paintBest, 0, 'f', 1)
               .arg(points)
               .arg(scanMs, 0, 'f', 1)
               .arg((openBest + paintBest) / scanMs, 0, 'f', 3);
    out.flush();
}

// An open view whose range reaches an hour past the stored polls, after each of several new polls in that
// hour: the dialog's own work, then the paint that follows; the baseline is the dialog's full refresh of the
// same range in the same run.
void benchNewPolls(LocalStorageSqlite &storage, const QString &name, const QDateTime &from,
                   const QDateTime &last, int &added)
{
    MeasurementGraph dialog;
    dialog.resize(1280, 800);
    open(dialog, storage, from, last.addSecs(3600));
    const double fullPaint = paintMs(dialog);
    QVector<MeasurementReading> readings;
    for (const QString &type : BenchDatabase::measurementNames())
        readings.append({ type, true, 12.5 });
    double worst = 0;
    double worstPaint = 0;
    double worstBoth = 0;
    for (int poll = 0; poll < 10; ++poll) {
        storage.addPoll(BenchDatabase::deviceId, { MeasurementState::Ready, last.addSecs(60 * ++added) },
                        readings);
        QElapsedTimer timer;
        timer.start();
        dialog.showNewPolls();
        const double dialogMs = BenchMeter::sinceMs(timer);
        const double paint = paintMs(dialog);
        worst = qMax(worst, dialogMs);
        worstPaint = qMax(worstPaint, paint);
        worstBoth = qMax(worstBoth, dialogMs + paint);
    }
    // The baseline: the same range read whole, and the view's first paint, which draws every line.
    double refresh = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        dialog.refresh();
        refresh = run == 0 ? BenchMeter::sinceMs(timer) : qMin(refresh, BenchMeter::sinceMs(timer));
    }
    out << QStringLiteral("  %1 new poll, worst of 10: dialog %2 ms, paint %3 ms, both %4 ms; full refresh %5 ms + "
                          "first paint %6 ms = %7 ms; ratio %8\n")
               .arg(name, -5)
               .arg(worst, 0, 'f', 2)
               .arg(worstPaint, 0, 'f', 1)
               .arg(worstBoth, 0, 'f', 1)
               .arg(refresh, 0, 'f', 1)
               .arg(fullPaint, 0, 'f', 1)
               .arg(refresh + fullPaint, 0, 'f', 1)
               .arg(worstBoth / (refresh + fullPaint), 0, 'f', 3);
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
    // A copy, since new polls are added to it.
    const QString path = dir.filePath(QStringLiteral("bench-graph.db"));
    QFile::remove(path);
    QFile::copy(year, path);

    LocalStorageSqlite storage;
    QElapsedTimer timer;
    timer.start();
    if (!storage.open(path)) {
        out << "cannot open " << path << "\n";
        return 1;
    }
    out << QStringLiteral("store opened in %1 ms\n").arg(BenchMeter::sinceMs(timer), 0, 'f', 1);
    struct Range {
        QString name;
        QDateTime from;
    };
    const QVector<Range> ranges = { { QStringLiteral("day"), last.addDays(-1) },
                                    { QStringLiteral("month"), last.addMonths(-1) },
                                    { QStringLiteral("year"), last.addYears(-1) } };
    for (const Range &range : ranges)
        benchOpen(storage, path, range.name, range.from, last);
    int added = 0;
    for (const Range &range : ranges)
        benchNewPolls(storage, range.name, range.from, last, added);
    QFile::remove(path);
    return 0;
}
