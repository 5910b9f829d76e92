// SPDX-License-Identifier: GPL-3.0-or-later
// Measures what the operator waits for in the graph dialog: a new dialog opened as the main window opens it
// on a day, a month and a year of minute polls with all eight lines checked, shown, until the window system
// has had its first paint; and, on an open year, a new poll until its repaint. At 1280 x 800 and at twice the
// scale, on an X server (the display given, else an Xvfb of its own) or offscreen when there is none. Usage:
// bench_graph [DIR]   (DIR keeps the generated file between runs; a temporary one otherwise)

#include "benchdatabase.h"
#include "benchmeter.h"

#include "benchclient.h"

#include "graph/graph.h"
#include "storage/linesampler.h"
#include "storage/localstoragesqlite.h"
#include "ui/measurementgraph.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace
{

QTextStream out(stdout);
const QDateTime last(QDate(2023, 12, 31), QTime(23, 59), Qt::UTC);

// Ends a wait once the chart, or a widget inside it, has been painted and the event that painted it is done.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *chart)
    {
        chart->installEventFilter(this);
        for (QWidget *child : chart->findChildren<QWidget *>())
            child->installEventFilter(this);
    }

    void wait()
    {
        if (!painted)
            loop.exec();
        painted = false;
    }

    // Whether the chart had lines when it was painted: an opening is only timed to its paint with them.
    bool paintedLines() const { return withLines; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            if (const auto *graph = qobject_cast<Graph *>(watched))
                withLines = !graph->lines().isEmpty();
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop loop;
    bool painted = false;
    bool withLines = false;
};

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
    dialog.resize(1280, 800);
    dialog.show();
}

QWidget *chartOf(MeasurementGraph &dialog)
{
    return dialog.findChild<QWidget *>(QStringLiteral("chart"));
}

// The floor of every opening: an empty dialog of the same size, from its construction through show() to its
// first paint, best of five.
double emptyDialogMs()
{
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        QDialog dialog;
        PaintWatch watch(&dialog);
        dialog.resize(1280, 800);
        dialog.show();
        watch.wait();
        const double ms = BenchMeter::sinceMs(timer);
        best = run == 0 ? ms : std::min(best, ms);
    }
    out << QStringLiteral("  empty dialog shown %1 ms\n").arg(best, 0, 'f', 1);
    return best;
}

// One new dialog from its construction to its first paint, and with `loadMs` the store's part: its
// loadLines of the same range on the same columns.
double openOnceMs(LocalStorage &storage, const QDateTime &from, const QDateTime &to, double *loadMs = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    MeasurementGraph dialog;
    PaintWatch watch(chartOf(dialog));
    open(dialog, storage, from, to);
    watch.wait();
    const double ms = BenchMeter::sinceMs(timer);
    if (!loadMs)
        return ms;
    if (!watch.paintedLines())
        out << "  (the first paint had no lines)\n";
    LineSampler sampler = LineSampler::fitted(from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch(),
                                              dialog.findChild<Graph *>()->plotColumns());
    timer.restart();
    storage.loadLines(BenchDatabase::deviceId, sampler);
    *loadMs = BenchMeter::sinceMs(timer);
    return ms;
}

// The graph dialog on a range without polls, opened the same way: what it costs before any line is read or drawn.
void benchOpenNothing(LocalStorage &storage, double emptyMs)
{
    const QDateTime before(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        const double ms = openOnceMs(storage, before, before.addDays(1));
        best = run == 0 ? ms : std::min(best, ms);
    }
    out << QStringLiteral("  graph dialog on a range without polls %1 ms; %2 x the empty dialog\n")
               .arg(best, 0, 'f', 1)
               .arg(best / emptyMs, 0, 'f', 2);
}

// A new dialog from its construction to its first paint: best of five, beside SQLite's own scan of the
// range's rows in the same run, and the store's part.
void benchOpen(LocalStorage &storage, const QString &path, const QString &name, const QDateTime &from,
               double emptyMs)
{
    const double scanMs = BenchClient::scanMs(path, BenchDatabase::deviceId, from, last);
    double best = 0;
    double loadBest = 0;
    for (int run = 0; run < 5; ++run) {
        double load = 0;
        const double ms = openOnceMs(storage, from, last, &load);
        best = run == 0 ? ms : std::min(best, ms);
        loadBest = run == 0 ? load : std::min(loadBest, load);
    }
    out << QStringLiteral("  open a %1 %2 ms (loadLines %3 ms); sqlite3 count/sum %4 ms; ratio %5; "
                          "%6 x the empty dialog\n")
               .arg(name, -5)
               .arg(best, 0, 'f', 1)
               .arg(loadBest, 0, 'f', 1)
               .arg(scanMs, 0, 'f', 1)
               .arg(best / scanMs, 0, 'f', 2)
               .arg(best / emptyMs, 0, 'f', 2);
    out.flush();
}

// An open year whose range reaches an hour past the stored polls, after each of ten new polls in that hour:
// showNewPolls and the repaint that follows; the baseline is the same dialog's full refresh and repaint.
void benchNewPolls(LocalStorageSqlite &storage)
{
    MeasurementGraph dialog;
    PaintWatch watch(chartOf(dialog));
    open(dialog, storage, last.addYears(-1), last.addSecs(3600));
    watch.wait();
    QVector<MeasurementReading> readings;
    for (const QString &type : BenchDatabase::measurementNames())
        readings.append({ type, true, 12.5 });
    double worst = 0;
    for (int poll = 1; poll <= 10; ++poll) {
        storage.addPoll(BenchDatabase::deviceId, { MeasurementState::Ready, last.addSecs(60 * poll) },
                        readings);
        QElapsedTimer timer;
        timer.start();
        dialog.showNewPolls();
        watch.wait();
        worst = std::max(worst, BenchMeter::sinceMs(timer));
    }
    QElapsedTimer timer;
    timer.start();
    dialog.refresh();
    chartOf(dialog)->update();
    watch.wait();
    const double refresh = BenchMeter::sinceMs(timer);
    out << QStringLiteral(
               "  new poll into an open year, worst of 10: %1 ms; full refresh and repaint %2 ms; ratio "
               "%3\n")
               .arg(worst, 0, 'f', 1)
               .arg(refresh, 0, 'f', 1)
               .arg(worst / refresh, 0, 'f', 3);
    out.flush();
}

int runChild(const QString &year)
{
    const QString path = QFileInfo(year).dir().filePath(
        QStringLiteral("bench-graph-%1.db").arg(QCoreApplication::applicationPid()));
    QFile::remove(path);
    QFile::copy(year, path);
    out << QStringLiteral("%1, scale %2:\n")
               .arg(QGuiApplication::platformName(),
                    qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")));
    {
        LocalStorageSqlite storage;
        if (!storage.open(path)) {
            out << "cannot open " << path << "\n";
            return 1;
        }
        const double emptyMs = emptyDialogMs();
        benchOpenNothing(storage, emptyMs);
        benchOpen(storage, path, QStringLiteral("day"), last.addDays(-1), emptyMs);
        benchOpen(storage, path, QStringLiteral("month"), last.addMonths(-1), emptyMs);
        benchOpen(storage, path, QStringLiteral("year"), last.addYears(-1), emptyMs);
        benchNewPolls(storage);
    }
    QFile::remove(path);
    return 0;
}

// An X server of its own when none is given; the benchmark runs offscreen when that fails too.
QString startXvfb(QProcess &server)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return {};
    for (int display = 93; display < 100; ++display) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
            continue;
        server.start(xvfb,
                     { QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("3000x2000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        server.waitForStarted();
        for (int wait = 0; wait < 50 && server.state() == QProcess::Running; ++wait) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
                return QStringLiteral(":%1").arg(display);
            server.waitForFinished(100);
        }
        server.kill();
        server.waitForFinished();
    }
    return {};
}

int runScales(const QString &program, const QString &year)
{
    QProcess server;
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = startXvfb(server);
    int status = 0;
    for (const char *scale : { "1", "2" }) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("BENCH_GRAPH_FILE"), year);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(program, QStringList());
        child.waitForFinished(-1);
        status = std::max(status, child.exitCode());
    }
    if (server.state() == QProcess::Running) {
        server.terminate();
        server.waitForFinished();
    }
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString childFile = qEnvironmentVariable("BENCH_GRAPH_FILE");
    if (!childFile.isEmpty()) {
        QApplication app(argc, argv);
        return runChild(childFile);
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QDir dir(app.arguments().size() > 1 ? app.arguments().at(1) : temporary.path());
    const QString year = dir.filePath(QStringLiteral("bench-year.db"));
    if (!QFile::exists(year) && !BenchDatabase::create(year, last)) {
        out << "cannot create " << year << "\n";
        return 1;
    }
    // Brought up to date once here, as the window does, so that each scale opens a current file.
    const QString current = dir.filePath(QStringLiteral("bench-graph-year.db"));
    QFile::remove(current);
    QFile::copy(year, current);
    {
        LocalStorageSqlite storage;
        if (!BenchDatabase::openUpToDate(storage, current)) {
            out << "cannot open " << current << "\n";
            return 1;
        }
    }
    const int status = runScales(app.applicationFilePath(), current);
    QFile::remove(current);
    return status;
}
