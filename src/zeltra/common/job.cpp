// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/job.h"

#include <QEventLoop>

// Moves a job from Idle to Running, Ending and back to Idle. start() calls begin(), and success,
// failure, refusal and cancel all meet in end(), which keeps the first result and calls release().
// announce() returns to Idle before it emits finished, so a receiver can start the job again.
Job::Job(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<JobResult>();
}

void Job::start()
{
    if (state != State::Idle)
        return;
    state = State::Running;
    // While set, end() does not announce; a result decided inside begin() is queued below instead.
    starting = true;
    begin();
    starting = false;
    if (state == State::Ending)
        QMetaObject::invokeMethod(this, &Job::announce, Qt::QueuedConnection);
}

void Job::cancel()
{
    if (state != State::Running)
        return;
    abandon();
    end({ JobResult::Cancelled, tr("Cancelled") });
}

JobResult Job::exec()
{
    JobResult result { JobResult::Cancelled, tr("Cancelled") };
    QEventLoop loop;
    connect(this, &Job::finished, &loop, [&](const JobResult &finished) {
        result = finished;
        loop.quit();
    });
    // If the job is already under way this does nothing, and the loop waits for that run's result.
    start();
    loop.exec();
    return result;
}

void Job::succeed()
{
    end({ JobResult::Succeeded, QString() });
}

void Job::fail(const QString &errorText, JobResult::Status status)
{
    if (state != State::Running)
        return;
    abandon();
    end({ status, errorText });
}

void Job::refuse(const QString &errorText)
{
    end({ JobResult::Failed, errorText });
}

void Job::end(const JobResult &result)
{
    if (state != State::Running)
        return;
    // Set before release(), so a cancel() or fail() made from there finds the result decided and
    // does nothing.
    state = State::Ending;
    outcome = result;
    release();
    if (!starting)
        announce();
}

void Job::announce()
{
    state = State::Idle;
    // A copy: a receiver may start the job again.
    const JobResult result = outcome;
    emit finished(result);
}
