// SPDX-License-Identifier: GPL-3.0-or-later
#include "fleetwriters.h"

#include "benchdatabase.h"
#include "benchmeter.h"

#include "storage/localstoragepostgres.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <memory>
#include <vector>

// Loads a PostgreSQL server from several threads and measures how long each poll or batch takes.
// run() owns one Writer per thread and four semaphores, which take all threads through the same
// steps: connected, started, stored, allowed to leave. In between, write() stores the polls
// through writePolls() or writeBatches(). A thread writes its counts and times only to its own
// Writer, and run() adds them up after that thread has ended, so they need no lock.
struct FleetWriters::Writer {
    int index = 0;
    QSemaphore *ready = nullptr;
    QSemaphore *go = nullptr;
    QSemaphore *done = nullptr;
    QSemaphore *leave = nullptr;
    LocalStoragePostgres *store = nullptr;
    QVector<DeviceDetails> devices;
    QVector<qint64> deviceIds;
    QVector<double> latenciesUs;
    qint64 polls = 0;
    int failures = 0;
};

namespace
{

// Values that vary by station, minute and name, so that sums and charts see different numbers.
QVector<MeasurementReading> eightValues(int station, int minute)
{
    QVector<MeasurementReading> readings;
    const QStringList names = BenchDatabase::measurementNames();
    for (int i = 0; i < names.size(); ++i)
        readings.append({ names.at(i), true, 10.0 * (i + 1) + (station * 7 + minute) % 13 + 0.5 });
    return readings;
}

double microsecondsSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e3;
}

} // namespace

FleetWriters::FleetWriters(const QString &url, const QString &prefix, int stations, int writers, int minutes,
                           qint64 firstMsecs)
    : url(url)
    , prefix(prefix)
    , stations(stations)
    , writers(writers)
    , minutes(minutes)
    , firstMsecs(firstMsecs)
{
}

FleetWriters::Run FleetWriters::run(Path path, const std::function<void()> &started,
                                    const std::function<void()> &finished)
{
    QSemaphore ready, go, done, leave;
    // Sized once and not grown afterwards, because the threads hold references to its elements.
    std::vector<Writer> states(writers);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int w = 0; w < writers; ++w) {
        states[w].index = w;
        states[w].ready = &ready;
        states[w].go = &go;
        states[w].done = &done;
        states[w].leave = &leave;
        threads.emplace_back(QThread::create([this, path, &writer = states[w]] { write(writer, path); }));
        threads.back()->start();
    }
    // Blocks until every thread has released once. A writer that could not connect releases too,
    // so this does not hang on a failure.
    ready.acquire(writers);
    started();
    QElapsedTimer timer;
    timer.start();
    go.release(writers);
    done.acquire(writers);
    Run run;
    run.seconds = BenchMeter::sinceMs(timer) / 1000;
    // The writers are still waiting for leave here, so their sessions can be looked at before they
    // close.
    finished();
    leave.release(writers);
    for (int w = 0; w < writers; ++w) {
        // The thread must have ended before its Writer is read, and before the semaphores it uses
        // go out of scope.
        threads[w]->wait();
        run.polls += states[w].polls;
        run.failures += states[w].failures;
        run.latenciesUs += states[w].latenciesUs;
    }
    return run;
}

void FleetWriters::write(Writer &writer, Path path) const
{
    // Lives on the thread's own stack, since a Qt database connection may only be used in the
    // thread that made it. The pointer in Writer is good only until this function returns.
    LocalStoragePostgres store;
    writer.store = &store;
    bool connected = store.open(url);
    // Deals the stations out in turn: of 10 stations and 4 writers, writer 1 takes s = 1, 5 and 9,
    // with serials ending in 00002, 00006 and 00010. The first failure ends the loop.
    for (int s = writer.index; connected && s < stations; s += writers) {
        writer.devices.append({ "1.0", "A", QStringLiteral("%1-%2").arg(prefix).arg(s + 1, 5, 10, QLatin1Char('0')),
                                "ZT-500" });
        writer.deviceIds.append(0);
        connected = store.addDevice(writer.devices.last(), writer.deviceIds.last());
    }
    writer.ready->release();
    writer.go->acquire();
    // A writer counts at most one failure, whether it could not connect or stopped at a poll. It
    // still releases done below, or run() would wait forever.
    if (!connected || !(path == Path::PollByPoll ? writePolls(writer) : writeBatches(writer)))
        ++writer.failures;
    writer.done->release();
    writer.leave->acquire();
    writer.store = nullptr;
}

bool FleetWriters::writePolls(Writer &writer) const
{
    for (int minute = 0; minute < minutes; ++minute) {
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(firstMsecs + 60000LL * minute, Qt::UTC);
        for (int i = 0; i < writer.deviceIds.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            // The station's number is worked back from its place in the writer's list: writer 1 of
            // 4 with i = 2 is station 9. Making the readings is part of the measured time.
            if (!writer.store->addPoll(writer.deviceIds.at(i), { MeasurementState::Ready, time },
                                       eightValues(writer.index + i * writers, minute)))
                return false;
            writer.latenciesUs.append(microsecondsSince(timer));
            ++writer.polls;
        }
    }
    return true;
}

bool FleetWriters::writeBatches(Writer &writer) const
{
    QVector<PendingPoll> batch;
    // Sends the batch and records one time for all of it. A negative result means failure and adds
    // no polls, though its time is kept; the batch is emptied either way.
    const auto send = [&] {
        QElapsedTimer timer;
        timer.start();
        const int stored = writer.store->addPendingPolls(batch);
        writer.latenciesUs.append(microsecondsSince(timer));
        writer.polls += qMax(stored, 0);
        batch.clear();
        return stored >= 0;
    };
    for (int minute = 0; minute < minutes; ++minute) {
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(firstMsecs + 60000LL * minute, Qt::UTC);
        for (int i = 0; i < writer.devices.size(); ++i) {
            batch.append({ 0, writer.devices.at(i), { MeasurementState::Ready, time },
                           eightValues(writer.index + i * writers, minute) });
            // A batch may span minutes: with 30 stations to the writer, the 200th poll is that of
            // the 20th station in the seventh minute.
            if (batch.size() == pushBatch && !send())
                return false;
        }
    }
    // Sends what is left below a full batch: 300 polls go as 200 and then 100. With nothing left
    // there is no empty send.
    return batch.isEmpty() || send();
}
