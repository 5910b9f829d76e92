// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/jobresult.h"

#include <QObject>

// Long work of one shape for the window and the command line: start, progress, cancel and one result.
//
// The start rule: finished never comes inside start(), not even for work that fails at once; it comes
// from the event loop afterwards. So a caller connects, starts, and then waits (a dialog, exec()) for the
// one finished that each start brings. cancel() ends the work at once, inside the call, with Cancelled.
// A receiver deletes the job only with deleteLater().
//
// A job implements begin(), which ends the work with succeed() or fail() then or later, and where the
// work holds something outside, abandon() and release().
class Job : public QObject
{
    Q_OBJECT
public:
    explicit Job(QObject *parent = nullptr);

    // Refused until the last start's finished has been emitted.
    void start();
    // Ends the work under way with Cancelled, inside the call; nothing once its result is decided.
    void cancel();
    // The work is under way: false once its result is decided, which finished then tells. A caller may
    // leave out a wait dialog for work that was refused or failed at its start.
    bool isRunning() const { return state == State::Running; }
    // Starts the job and runs an event loop of its own until it has finished, for a caller that waits.
    JobResult exec();

signals:
    // 0 to 100, for work that can tell how far it is.
    void progress(int percent);
    void finished(const JobResult &result);
    // What the work waits for, or that it tries again, for whoever watches it: a wait dialog, stderr.
    void noted(const QString &text);

protected:
    virtual void begin() = 0;
    // Drops the work still pending, after a failure or a cancel.
    virtual void abandon() { }
    // Lets go of what the work held, at every end.
    virtual void release() { }

    void succeed();
    // Abandons the work and ends it; nothing once it has ended.
    void fail(const QString &errorText, JobResult::Status status = JobResult::Failed);
    // Ends work that never got under way: nothing to abandon.
    void refuse(const QString &errorText);

private:
    enum class State {
        Idle,
        Running,
        // The result is decided and goes out next: from the event loop when start() decided it.
        Ending,
    };

    void end(const JobResult &result);
    void announce();

    State state = State::Idle;
    bool starting = false;
    JobResult outcome;
};
