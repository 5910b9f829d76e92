// SPDX-License-Identifier: GPL-3.0-or-later
// Device exchanges through the real transport, queue and facade against zeltra-sim:
// how many the tool manages per second and what each costs it in CPU time, beside a plain C loop of
// the same exchanges against the same simulator in turns (the least of five rounds each), and how close a
// paced EEPROM backup and restore come to the time their bytes need on a 115200 baud line. Beside the
// least of each, the median of the rounds' ratios: a round of the tool and the loop's round before it
// share the machine's load, which the least of each may not.

#include "benchfolder.h"

#include "support/devicestack.h"
#include "support/simulatorprocess.h"

#include "serial/serialport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>

namespace
{

constexpr int baud = 115200;
// At ten bits a byte, 115200 baud carries 11520 bytes a second in each direction.
constexpr double bitsPerByte = 10;
// Both the number of exchanges one backup is divided into and the number of command-to-reply
// turnarounds counted in the paced bound.
constexpr int blocks = 1024;
// Bytes the device can only send once a command has fully arrived: a block read's hex line and
// "\r\nDone\r\n" follow its CR (one byte before the end); a block write's "\r\nDone\r\n" its last byte.
constexpr int readTail = 128 + 8 - 1;
constexpr int writeTail = 8;

// CPU time of all threads of this process; a simulator running as a process of its own is not in
// it.
double cpuSeconds()
{
    timespec spec {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spec);
    return double(spec.tv_sec) + double(spec.tv_nsec) / 1e9;
}

// Runs the event loop until done() holds; false after the time-out. It sleeps between events as a
// program's loop does (processEvents with a time limit would poll without waiting, burning the CPU
// that is timed); the timer only wakes it to see the time-out.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

struct Run {
    double seconds = 0;
    double cpu = 0;
};

// Times start() together with the wait, so the cost of queueing the jobs is included. A wait of
// over ten minutes ends the program with status 1, so callers need not check the result.
Run timed(const std::function<void()> &start, const std::function<bool()> &done)
{
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    start();
    if (!waitUntil(done, 600000)) {
        std::fprintf(stderr, "bench_device: the device did not finish\n");
        std::exit(1);
    }
    return { double(clock.nsecsElapsed()) / 1e9, cpuSeconds() - cpuBefore };
}

// The same exchanges by the plain C loop, per exchange in ms; the port must be free.
Run bareLoop(const QString &port, const QString &command, int count, const QString &landmark)
{
    QProcess loop;
    loop.start(QStringLiteral(BARE_LOOP_PATH), { port, command, QString::number(count), landmark });
    if (!loop.waitForFinished(600000) || loop.exitCode() != 0) {
        std::fprintf(stderr, "bench_device: the bare loop failed: %s\n",
                     loop.readAllStandardError().constData());
        std::exit(1);
    }
    const QList<QByteArray> figures = loop.readAllStandardOutput().trimmed().split(' ');
    return { figures.value(0).toDouble(), figures.value(1).toDouble() };
}

// Each round of the tool beside the loop's round just before it, which met the same load.
struct Rounds {
    QVector<Run> tool;
    QVector<Run> bare;

    double medianRatio(double Run::*figure) const
    {
        QVector<double> ratios;
        for (int i = 0; i < tool.size(); ++i)
            ratios.append(tool.at(i).*figure / bare.at(i).*figure);
        std::sort(ratios.begin(), ratios.end());
        return ratios.at(ratios.size() / 2);
    }
};

void reportExchanges(const char *what, int count, const Run &run, const Run &bare, const Rounds &rounds)
{
    const double wall = run.seconds * 1e3 / count, cpu = run.cpu * 1e3 / count;
    std::printf("%-30s %5d exchanges %6.0f /s  wall %6.3f ms (C loop %6.3f, %4.2fx, by round %4.2fx)  "
                "CPU %6.3f ms (C loop %6.3f, %4.2fx, by round %4.2fx)\n",
                what, count, count / run.seconds, wall, bare.seconds, wall / bare.seconds,
                rounds.medianRatio(&Run::seconds), cpu, bare.cpu, cpu / bare.cpu,
                rounds.medianRatio(&Run::cpu));
}

void reportExchanges(const char *what, int count, const Run &run)
{
    std::printf("%-30s %5d exchanges %6.0f /s  wall %6.3f ms  CPU %6.3f ms per exchange\n", what, count,
                count / run.seconds, run.seconds * 1e3 / count, run.cpu * 1e3 / count);
}

// The least of several rounds, for the tool and the loop alike: the machine's other load only adds.
Run least(const Run &one, const Run &other)
{
    return { std::min(one.seconds, other.seconds), std::min(one.cpu, other.cpu) };
}

void benchExchanges()
{
    SimulatorProcess sim;
    if (!sim.start()) {
        std::fprintf(stderr, "bench_device: zeltra-sim did not start\n");
        std::exit(1);
    }
    constexpr int reads = 3000;
    constexpr int polls = 2000;
    constexpr int rounds = 5;
    const double none = std::numeric_limits<double>::infinity();
    Run bareReads { none, none }, barePolls { none, none }, toolReads { none, none },
        toolPolls { none, none };
    DeviceStack stack(sim.portPath());
    int done = 0;
    QObject::connect(&stack.handler, &SerialPortHandlerInterface::allJobsDone, [&] { ++done; });
    // In turns against the same simulator: the loop while the tool has the port closed, then the tool.
    Rounds readRounds, pollRounds;
    for (int round = 0; round < rounds; ++round) {
        readRounds.bare.append(
            bareLoop(sim.portPath(), QStringLiteral("show swver"), reads, QStringLiteral("swver=")));
        pollRounds.bare.append(
            bareLoop(sim.portPath(), QStringLiteral("show meas"), polls, QStringLiteral("meas=")));
        if (!stack.connectDevice())
            std::exit(1);
        done = 0;
        const Run read = timed(
            [&] {
                for (int i = 0; i < reads; ++i)
                    stack.handler.readValue(QStringLiteral("swver"));
            },
            [&] { return done == 1; });
        const Run poll = timed(
            [&] {
                for (int i = 0; i < polls; ++i)
                    stack.handler.readMeasurements();
            },
            [&] { return done == 2; });
        // Per exchange in ms, as the loop reports its own.
        readRounds.tool.append({ read.seconds * 1e3 / reads, read.cpu * 1e3 / reads });
        pollRounds.tool.append({ poll.seconds * 1e3 / polls, poll.cpu * 1e3 / polls });
        toolReads = least(toolReads, read);
        toolPolls = least(toolPolls, poll);
        bareReads = least(bareReads, readRounds.bare.last());
        barePolls = least(barePolls, pollRounds.bare.last());
        stack.handler.closePort();
    }
    reportExchanges("read value", reads, toolReads, bareReads, readRounds);
    reportExchanges("read measurements (14 values)", polls, toolPolls, barePolls, pollRounds);

    if (!stack.connectDevice())
        std::exit(1);
    done = 0;
    bool backedUp = false;
    QObject::connect(
        &stack.handler, &SerialPortHandlerInterface::actionFinished,
        [&](SerialPortActionType action) { backedUp = backedUp || action == ActionEepromBackedUp; });
    const Run run = timed([&] { stack.handler.backupEeprom(); }, [&] { return backedUp && done == 1; });
    reportExchanges("EEPROM block read (64 bytes)", blocks, run);
    sim.stop();
}

// The byte counts are the simulator's: in is what it received, out what it sent. The directions
// run side by side, so the bound is the longer of the replies alone and the commands plus one tail
// per block. For a backup the tails are 1024 * 135 = 138240 bytes, 12 s by themselves; for a
// restore 8192 bytes, about 0.71 s.
void reportPaced(const char *what, const Run &run, qint64 in, qint64 out, int tail)
{
    const double byteSeconds = bitsPerByte / baud;
    const double bound = double(std::max(out, in + qint64(blocks) * tail)) * byteSeconds;
    std::printf("%-34s %7.3f s  bound %7.3f s  (%lld bytes in, %lld out)  %+5.1f %%\n", what, run.seconds,
                bound, static_cast<long long>(in), static_cast<long long>(out),
                (run.seconds / bound - 1) * 100);
}

void benchPacedBlocks()
{
    SimulatorProcess sim;
    if (!sim.start({ QStringLiteral("--baud"), QString::number(baud) })) {
        std::fprintf(stderr, "bench_device: zeltra-sim did not start\n");
        std::exit(1);
    }
    DeviceStack stack(sim.portPath());
    if (!stack.connectDevice())
        std::exit(1);

    QByteArray image;
    // Set by the restore's signal, while the backup is finished once image is no longer empty; the
    // restore then writes back that same image.
    bool restored = false;
    QObject::connect(&stack.handler, &SerialPortHandlerInterface::actionFinished,
                     [&](SerialPortActionType action, const QVariant &result) {
                         if (action == ActionEepromBackedUp)
                             image = result.toByteArray();
                         restored = restored || action == ActionEepromRestored;
                     });
    // The logs already hold the traffic of connecting, so only the growth from here is counted.
    qint64 inBefore = sim.received().size(), outBefore = sim.sent().size();
    Run run = timed([&] { stack.handler.backupEeprom(); }, [&] { return !image.isEmpty(); });
    qint64 in = sim.received().size(), out = sim.sent().size();
    reportPaced("EEPROM backup at 115200 baud", run, in - inBefore, out - outBefore, readTail);

    // The totals after the backup are the restore's starting point.
    inBefore = in;
    outBefore = out;
    run = timed([&] { stack.handler.restoreEeprom(image); }, [&] { return restored; });
    reportPaced("EEPROM restore at 115200 baud", run, sim.received().size() - inBefore,
                sim.sent().size() - outBefore, writeTail);
    sim.stop();
}

} // namespace

int main(int argc, char *argv[])
{
    // Static, so that it is removed on std::exit() too.
    static const BenchFolder folder;
    // As zelto-cli runs, a station polling many ports.
    SerialPort::preferLeanEventLoop();
    QCoreApplication app(argc, argv);
    benchExchanges();
    // "exchanges" alone, for a profiler.
    if (app.arguments().value(1) != QLatin1String("exchanges"))
        benchPacedBlocks();
    return 0;
}
