// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/utils.h"
#include "serial/serialport.h"
#include "serial/serialportjob.h"
#include "serial/serialportjobconnect.h"
#include "serial/serialportjoberaselog.h"
#include "serial/serialportjobfactoryreset.h"
#include "serial/serialportjobreaddate.h"
#include "serial/serialportjobreadeepromblock.h"
#include "serial/serialportjobreadlog.h"
#include "serial/serialportjobreadlogvalue.h"
#include "serial/serialportjobreadmeasurements.h"
#include "serial/serialportjobreadmodel.h"
#include "serial/serialportjobreadvalue.h"
#include "serial/serialportjobreboot.h"
#include "serial/serialportjobsetdate.h"
#include "serial/serialportjobsetvalue.h"
#include "serial/serialportjobtransmitfirmwareblock.h"
#include "serial/serialportjobupdatefirmware.h"
#include "serial/serialportjobwriteeepromblock.h"
#include "serial/serialportjobwritetoeeprom.h"
#include "serial/serialportqueue.h"
#include "support/fakeserialport.h"

#include <QCoreApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

using Job = QSharedPointer<SerialPortJobInterface>;

// Drives a real SerialPortQueue over a fake port with steps chosen by the fuzzer's bytes, and
// aborts when the queue breaks one of its rules. LLVMFuzzerInitialize() fills the answers list
// once, and the inputs only read it. For each input, LLVMFuzzerTestOneInput() builds a fresh queue
// and a Run, then alternates step(), which adds jobs, feeds text, times a job out or resets the
// queue, with checkInvariants(). Run holds the jobs by weak pointers, so that their release can be
// observed.
QStringList answers;

// The checksum covers data alone, not the echo before it, and is padded to two lower-case hex
// digits: a checksum of 10 is written as 0a.
QString logLine(const QString &echo, const QString &data)
{
    return echo + data + QStringLiteral("#")
        + QString::number(Utils::checksum(data), 16).rightJustified(2, QLatin1Char('0'))
        + QStringLiteral("\r\n$ ");
}

// The device's answer to each job the queue is given below, so that a run gets past its first job.
QStringList deviceAnswers()
{
    return {
        QStringLiteral("\r\nshow swver\r\nshow: swver=1.2.3\r\n$ "),
        QStringLiteral("\r\nshow: Unknown parameter!\r\n$ "),
        QStringLiteral("\r\nset: meas_interval=12\r\n$ "),
        QStringLiteral("\r\nshow: meas=\"co2=400;t=21.5\"\r\n$ "),
        QStringLiteral("\r\nlog --count\r\ncount=3\r\n$ "),
        QStringLiteral("\r\nNo LOG option installed!\r\n$ "),
        logLine(QStringLiteral("\r\n$ log --read=0\r\n00000="), QStringLiteral("Time,CO2")),
        logLine(QStringLiteral("\r\n$ log --read=1\r\n00001="), QStringLiteral("2019-03-04T13:05:00,21.5")),
        QStringLiteral("\r\nLog erased!\r\n$ "),
        QStringLiteral("Writing current configuration to non-volatile memory... 512 bytes written!\r\n$ "),
        QStringLiteral("\r\ndate\r\n2026-12-18T14:05:09\r\n$ "),
        QStringLiteral("\r\nDate updated to 2026-12-18T14:05:09\r\n"),
        QStringLiteral("\r\nModel: ZT-200\r\nSerial: 1\r\n$ "),
        QStringLiteral(
            "Loading default configuration... OK!\r\nWrite the default configuration to non-volatile "
            "memory by using the 'write' command.\r\n$ "),
        QStringLiteral("reboot --really\r\nReseting device in 5 seconds\r\n"),
        QStringLiteral("\r\nPerforming selftest...\r\nAll tests passed.\r\n\r\nKeldane Zeltra ZT-500\r\n"
                       "Compiled on 2024-03-18\r\nCopyright (c) Keldane\r\n"),
        QStringLiteral("\r\neeprom --read_block 3\r\n") + QString(QStringLiteral("a5")).repeated(64)
            + QStringLiteral("\r\nDone\r\n$ "),
        QStringLiteral("\r\nPlease input 64 bytes\r\n\r\nDone\r\n"),
        QStringLiteral("\r\nKeldane loader 1.3\r\nBOOT"),
        QStringLiteral("*"),
        QStringLiteral("!"),
        QStringLiteral("."),
    };
}

// The fixed arguments correspond to the texts in deviceAnswers(): meas_interval=12, log entries 0
// and 1, EEPROM block 3 with 64 bytes. Change both together, or the prepared answers no longer
// belong to the jobs made here. An input that has run out yields the lowest value, which makes a
// connect job.
Job makeJob(SerialPortInterface *port, FuzzedDataProvider &input)
{
    switch (input.ConsumeIntegralInRange(0, 16)) {
    case 0:
        return Job(new SerialPortJobConnect(port));
    case 1:
        return Job(new SerialPortJobReadValue(
            port, input.ConsumeBool() ? QStringLiteral("swver") : QStringLiteral("co2")));
    case 2:
        return Job(new SerialPortJobSetValue(port, QStringLiteral("meas_interval"), QStringLiteral("12")));
    case 3:
        return Job(new SerialPortJobReadMeasurements(port));
    case 4:
        return Job(new SerialPortJobReadLog(port));
    case 5:
        return Job(new SerialPortJobReadLogValue(port, input.ConsumeIntegralInRange(0, 1)));
    case 6:
        return Job(new SerialPortJobWriteToEeprom(port));
    case 7:
        return Job(new SerialPortJobEraseLog(port));
    case 8:
        // An invalid time makes the job fail while it starts.
        return Job(new SerialPortJobSetDate(
            port, input.ConsumeBool() ? QDateTime::currentDateTimeUtc() : QDateTime()));
    case 9:
        return Job(new SerialPortJobReadDate(port));
    case 10:
        return Job(new SerialPortJobReadModel(port));
    case 11:
        return Job(new SerialPortJobFactoryReset(port));
    case 12:
        return Job(new SerialPortJobReboot(port,
                                           input.ConsumeBool() ? SerialPortJobReboot::WaitForRestart
                                                               : SerialPortJobReboot::WaitForResetNotice));
    case 13:
        return Job(new SerialPortJobUpdateFirmware(port));
    case 14:
        return Job(new SerialPortJobTransmitFirmwareBlock(port, QByteArray(16, 'f'), 50));
    case 15:
        return Job(new SerialPortJobReadEepromBlock(port, 3, 10));
    default:
        return Job(new SerialPortJobWriteEepromBlock(port, 3, QByteArray(64, 'e'), 10));
    }
}

// The pointer is weak because a strong one would keep the job alive by itself and make the last
// check of the input fail.
struct Tracked {
    QWeakPointer<SerialPortJobInterface> job;
    int timeOuts = 0;
};

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

void check(bool invariant)
{
    if (!invariant)
        std::abort();
}

// Relies on JobConnect and JobWriteEepromBlock being the ends of the enumeration: a type declared
// outside them would not be looked for.
bool hasPendingJob(const SerialPortQueue &queue)
{
    for (int type = JobConnect; type <= JobWriteEepromBlock; ++type) {
        if (queue.hasJob(SerialPortJobType(type)))
            return true;
    }
    return false;
}

// The state of one input. The vector only grows, so an index is a job's place in the order of
// adding and stays valid after the job is gone.
struct Run {
    QSharedPointer<FakeSerialPort> port;
    SerialPortQueue &queue;
    std::vector<Tracked> jobs;
    // The index last seen running; -1 lets job 0 pass the first comparison.
    int lastRunning = -1;
};

void addJob(Run &run, FuzzedDataProvider &input)
{
    const Job job = makeJob(run.port.data(), input);
    const std::size_t index = run.jobs.size();
    // The entry and the connection come before the queue gets the job, so that a time-out
    // signalled as early as addJob() is counted.
    run.jobs.push_back({ job, 0 });
    std::vector<Tracked> &jobs = run.jobs;
    // The index is captured instead of a reference to the entry, because a later push_back may
    // move the entries. Capturing the shared pointer would keep the job alive through its own
    // connection.
    QObject::connect(job.data(), &SerialPortJobInterface::timedOut, [&jobs, index] { ++jobs[index].timeOuts; });
    run.queue.addJob(job);
}

// Calls the slot directly, since the code here runs no event loop in which a timer could fire.
// Without a running job it does nothing.
void timeOutRunningJob(const Run &run)
{
    const auto running = std::find_if(run.jobs.cbegin(), run.jobs.cend(), [](const Tracked &tracked) {
        const Job job = tracked.job.toStrongRef();
        return job && job->isRunning();
    });
    // The slot is looked up by name at run time: after a renaming the call would fail with just a
    // warning, which dropMessage() swallows. The temporary strong pointer keeps the job alive
    // until the slot returns.
    if (running != run.jobs.cend())
        QMetaObject::invokeMethod(running->job.toStrongRef().data(), "onTimeOut", Qt::DirectConnection);
}

void step(Run &run, FuzzedDataProvider &input)
{
    switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
    case 1:
        addJob(run, input);
        break;
    case 2:
    case 3: {
        const std::string bytes = input.ConsumeRandomLengthString(256);
        // The length is passed along, so a zero byte does not end the chunk.
        run.port->feed(SerialPort::fromDeviceBytes(QByteArray(bytes.data(), int(bytes.size()))));
        break;
    }
    case 4: {
        const QString answer = answers.at(input.ConsumeIntegralInRange(0, int(answers.size()) - 1));
        // The cut may fall at either end and leave one chunk empty: "*" is cut at 0 or 1. The
        // answer is chosen without regard to the running job, so a well-formed one can also reach
        // the wrong job.
        const int cut = input.ConsumeIntegralInRange(0, int(answer.size()));
        run.port->feed(answer.left(cut));
        run.port->feed(answer.mid(cut));
        break;
    }
    case 5:
        timeOutRunningJob(run);
        break;
    case 6:
        run.queue.removeJobs(
            SerialPortJobType(input.ConsumeIntegralInRange(int(JobConnect), int(JobWriteEepromBlock))));
        break;
    default:
        if (input.ConsumeBool())
            run.queue.clear();
        else
            run.queue.close();
        // Follows both branches, so that the remaining steps do not work on a queue left closed.
        run.queue.open();
        break;
    }
}

void checkInvariants(Run &run)
{
    int running = 0;
    for (std::size_t i = 0; i < run.jobs.size(); ++i) {
        const Job job = run.jobs[i].job.toStrongRef();
        // Stands before the skip below, so it covers jobs that have finished or are gone too.
        check(run.jobs[i].timeOuts <= SerialPortJob::maxRestartAttempts);
        if (!job || !job->isRunning())
            continue;
        ++running;
        // Equality is allowed because a job may keep running over several steps. Once job 2 has
        // been seen running, job 1 running would abort.
        check(int(i) >= run.lastRunning);
        run.lastRunning = int(i);
    }
    // Jobs 0 and 2 running together would pass the order check, as the indexes rise within the
    // loop; the count catches them.
    check(running <= 1);
    check(running == 1 || !hasPendingJob(run.queue));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The jobs' timers need the application's event dispatcher.
    static QCoreApplication application(*argc, *argv);
    qInstallMessageHandler(dropMessage);
    answers = deviceAnswers();
    return 0;
}

// A queue of real jobs on a port that delivers fuzzed and well-formed chunks, and time-outs at
// any moment: jobs run one at a time in the order they were added, pending jobs never wait on an
// idle queue, a job times out at most as often as it may restart, and nothing outlives clear().
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    SerialPortQueue queue;
    Run run { QSharedPointer<FakeSerialPort>::create(), queue, {} };
    queue.setSerialPort(run.port);
    queue.open();
    QObject::connect(&queue, &SerialPortQueue::allJobsDone, [&queue] { check(!hasPendingJob(queue)); });

    // The limit bounds the time of one input. Without the check for remaining bytes, a used-up
    // input would go on adding connect jobs, as each draw then yields its lowest value.
    for (int count = 0; count < 256 && input.remaining_bytes() > 0; ++count) {
        step(run, input);
        checkInvariants(run);
    }

    // run is destroyed before queue, while the connections made in addJob() refer to run.jobs.
    // Emptying the queue first keeps a job from signalling into a vector that is gone.
    queue.clear();
    check(std::none_of(run.jobs.cbegin(), run.jobs.cend(),
                       [](const Tracked &tracked) { return !tracked.job.isNull(); }));
    return 0;
}
