// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportqueue.h"

#include "common/logcategories.h"
#include "serial/serialportjob.h"

#include <QHash>

#include <algorithm>

// Runs device jobs in the order they were added, one at a time, and passes their signals on.
// addJob starts a job at once when none is current and otherwise lets it wait; the job then ends
// through one of the four onJob slots, which reports the outcome and brings up the next. Those
// slots run inside the job's own emit, so a receiver may change the queue midway; they keep their
// own reference to the job and compare it with currentJob before moving on. The answering flag
// carries over from job to job and decides on restarts and the bound for a first answer.
SerialPortQueue::SerialPortQueue(QObject *parent)
    : SerialPortQueueInterface(parent)
{
}

SerialPortQueue::~SerialPortQueue()
{
    clear();
    close();
}

QString SerialPortQueue::jobTypeName(SerialPortJobType type)
{
    static const QHash<int, const char *> names = {
        { JobConnect, QT_TR_NOOP("Connect to device") },
        { JobReadValue, QT_TR_NOOP("Read value") },
        { JobSetValue, QT_TR_NOOP("Write value") },
        { JobReadMeasurements, QT_TR_NOOP("Read measurements") },
        { JobReadLog, QT_TR_NOOP("Read all log entries") },
        { JobReadLogValue, QT_TR_NOOP("Read single log value") },
        { JobWriteToEeprom, QT_TR_NOOP("Writing settings to EEPROM") },
        { JobEraseLog, QT_TR_NOOP("Erasing log") },
        { JobSetDate, QT_TR_NOOP("Set device clock") },
        { JobReadDate, QT_TR_NOOP("Read device clock") },
        { JobReadModel, QT_TR_NOOP("Read device model") },
        { JobFactoryReset, QT_TR_NOOP("Factory reset") },
        { JobReboot, QT_TR_NOOP("Restart device") },
        { JobUpdateFirmware, QT_TR_NOOP("Update firmware") },
        { JobTransmitFirmwareBlock, QT_TR_NOOP("Transmit firmware to device") },
        { JobReadEepromBlock, QT_TR_NOOP("Read eeprom block from device") },
        { JobWriteEepromBlock, QT_TR_NOOP("Write eeprom block to device") },
    };
    // The table only marks its texts for translation; translating at each call lets a change of
    // language show although the table is built once. A type that is not listed gives a null
    // pointer, which tr turns into an empty string.
    return tr(names.value(type));
}

void SerialPortQueue::setSerialPort(QSharedPointer<SerialPortInterface> newPort)
{
    clear();
    close();
    if (port)
        port->close();
    port = std::move(newPort);
}

// The dropped jobs end without jobFailed or allJobsDone, as stopCurrent disconnects the running
// one before it stops it.
void SerialPortQueue::clear()
{
    jobs.clear();
    stopCurrent();
}

void SerialPortQueue::close()
{
    stopCurrent();
    clear();
    if (port)
        port->close();
    // Whatever is opened next has still to be heard from.
    answering = true;
}

bool SerialPortQueue::open()
{
    if (!port)
        return false;
    // A port that is open already counts as success, so open may be called again at any time.
    if (port->isOpen())
        return true;
    return port->open();
}

QString SerialPortQueue::portName() const
{
    return port ? port->portName() : QString();
}

void SerialPortQueue::addJob(QSharedPointer<SerialPortJobInterface> job)
{
    if (!job) {
        qCDebug(lcSerial) << "Trying to add null job";
        return;
    }
    // The list holds only waiting jobs: the first job given to an idle queue starts here and never
    // enters it.
    if (currentJob)
        jobs.append(std::move(job));
    else
        startJob(std::move(job));
}

QSharedPointer<SerialPortInterface> SerialPortQueue::serialPort() const
{
    return port;
}

// Searches the waiting jobs only; the one now running is not counted.
bool SerialPortQueue::hasJob(SerialPortJobType type) const
{
    return std::any_of(jobs.cbegin(), jobs.cend(), [type](const auto &job) { return job->type() == type; });
}

void SerialPortQueue::removeJobs(SerialPortJobType type)
{
    // The waiting jobs go first, because finishCurrent starts the next one in the list and must
    // not find another of this type there.
    jobs.erase(
        std::remove_if(jobs.begin(), jobs.end(), [type](const auto &job) { return job->type() == type; }),
        jobs.end());
    if (currentJob && currentJob->type() == type)
        finishCurrent();
}

void SerialPortQueue::onJobFinished()
{
    // A reference of our own: the receivers of jobFinished may clear the queue, and the job is
    // still compared afterwards.
    const auto job = currentJob;
    const QString rest = job->takeTextAfterAnswer();
    setAnswering(true);
    emit jobFinished(job->type());
    // A receiver may have replaced or dropped the job; finishing now would cut off its successor,
    // or reach through a null currentJob.
    if (currentJob != job)
        return;
    finishCurrent();
    // A restarting device may say its next words in the read that ended this job.
    if (currentJob && !rest.isEmpty())
        currentJob->receive(rest);
}

void SerialPortQueue::onJobTimedOut()
{
    const auto job = currentJob;
    qCDebug(lcSerial).noquote() << Q_FUNC_INFO << jobTypeName(job->type()) << "timed out";
    // Restarts are for a reply lost on the line; a device that answers nothing at all would only
    // hold every operation behind them.
    if (answering && job->canRestart()) {
        qCDebug(lcSerial) << Q_FUNC_INFO << "Restarting current job";
        const bool answered = !job->refusal().isEmpty();
        // A restart can still be turned down, and the job then fails below like one that has no
        // tries left.
        if (job->restart()) {
            emit jobRestarted(job->type(), job->attempt(), SerialPortJob::maxRestartAttempts, answered);
            return;
        }
    }
    qCDebug(lcSerial) << Q_FUNC_INFO << "Job can't be restarted, notifying user and starting next job";
    const QString refusal = job->refusal();
    // Only plain silence clears the flag. A refusal proves that something answered, and an
    // unanswered JobConnect leaves the flag as it was. Once cleared, later jobs get no restart and
    // a first answer bound of 2000 ms, until one of them finishes or fails on what it received.
    if (!refusal.isEmpty())
        emit replyRefused(job->type(), refusal);
    else if (job->type() != JobConnect)
        setAnswering(false);
    emit jobFailed(job->type());
    moveOnFrom(job);
}

// Reported through error alone: no jobFailed follows, and the answering flag keeps its value.
void SerialPortQueue::onJobError(QString reason)
{
    const auto job = currentJob;
    emit error(tr("%1 failed: %2").arg(jobTypeName(job->type()), reason));
    moveOnFrom(job);
}

// The job refused what the device sent: the device is there.
void SerialPortQueue::onJobFailed(SerialPortJobType type)
{
    const auto job = currentJob;
    setAnswering(true);
    emit jobFailed(type);
    moveOnFrom(job);
}

void SerialPortQueue::setAnswering(bool nowAnswering)
{
    // Emits on a change only, so several jobs finishing in a row announce a returned device once.
    if (answering == nowAnswering)
        return;
    answering = nowAnswering;
    emit answeringChanged(answering);
}

void SerialPortQueue::startJob(QSharedPointer<SerialPortJobInterface> job)
{
    // Taken by value: a job that fails inside start() is dropped there and must outlive the call.
    if (!job || (currentJob && currentJob->isRunning())) {
        qCWarning(lcSerial) << "Unable to start job";
        return;
    }
    // A current job that is no longer running is let go here, so that its late signals cannot
    // reach the slots.
    stopCurrent();
    currentJob = job;
    // Connected before start, since a job may emit while start is still running. The bound must be
    // set by then too; it is 0 as long as the device answers.
    connectJob(job.data());
    job->setFirstAnswerBound(answering ? 0 : silentDeviceBoundMs);
    job->start();
}

void SerialPortQueue::startNext()
{
    // A receiver of our signals may already have started another job.
    if (jobs.isEmpty() || currentJob)
        return;
    startJob(jobs.takeFirst());
}

void SerialPortQueue::stopCurrent()
{
    if (!currentJob)
        return;
    // The move leaves currentJob null before the job is touched, so a call that comes back into
    // the queue finds it idle, while the local reference keeps the job alive until stop returns.
    const auto job = std::move(currentJob);
    // Cut before stop, so that nothing emitted while stopping is taken for the job's outcome.
    disconnect(job.data(), nullptr, this, nullptr);
    job->stop();
}

void SerialPortQueue::finishCurrent()
{
    // Read now, as stopCurrent empties currentJob.
    const SerialPortJobType type = currentJob->type();
    stopCurrent();
    // A lone JobConnect ends without allJobsDone, whereas a read that ends with nothing waiting
    // emits it. A receiver may add a job right here; it starts at once, and startNext then leaves
    // it alone.
    if (jobs.isEmpty() && type != JobConnect)
        emit allJobsDone();
    startNext();
}

// The way on after a failure: unlike finishCurrent it emits no allJobsDone, even when nothing is
// left waiting.
void SerialPortQueue::moveOnFrom(const QSharedPointer<SerialPortJobInterface> &job)
{
    // A direct receiver may already have dropped the job and started the next one.
    if (currentJob != job)
        return;
    stopCurrent();
    startNext();
}

void SerialPortQueue::connectJob(SerialPortJobInterface *job)
{
    using Job = SerialPortJobInterface;
    // Direct, so each signal is handled before the job goes on: data reaches the receivers ahead
    // of the finish that follows it.
    const auto direct = Qt::DirectConnection;
    connect(job, &Job::finished, this, &SerialPortQueue::onJobFinished, direct);
    connect(job, &Job::timedOut, this, &SerialPortQueue::onJobTimedOut, direct);
    connect(job, &Job::error, this, &SerialPortQueue::onJobError, direct);
    connect(job, &Job::failed, this, &SerialPortQueue::onJobFailed, direct);
    connect(job, &Job::dataRead, this, &SerialPortQueue::dataRead, direct);
    connect(job, &Job::dataWritten, this, &SerialPortQueue::dataWritten, direct);
    connect(job, &Job::measurementsRead, this, &SerialPortQueue::measurementsRead, direct);
    connect(job, &Job::logValueRead, this, &SerialPortQueue::logValueRead, direct);
    connect(job, &Job::logTitlesRead, this, &SerialPortQueue::logTitlesRead, direct);
    connect(job, &Job::actionFinished, this, &SerialPortQueue::actionFinished, direct);
    connect(job, &Job::valueRead, this, &SerialPortQueue::valueRead, direct);
    connect(job, &Job::eepromBlockRead, this, &SerialPortQueue::eepromBlockRead, direct);
    connect(job, &Job::eepromBlockWritten, this, &SerialPortQueue::eepromBlockWritten, direct);
}
