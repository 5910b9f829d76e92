// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/mainwindowcontroller.h"

#include "common/job.h"
#include "ui/mainwindowinterface.h"

void MainWindowController::runJob(Job *started, WaitDialogReason reason, const QString &title,
                                  bool determinate, JobStep then)
{
    waitingFor = reason;
    job = started;
    connect(started, &Job::progress, this, [this](int percent) { view->setWaitDialogProgress(percent); });
    connect(started, &Job::noted, this, [this](const QString &text) { view->setWaitDialogNote(text); });
    // Over already, whenever the job is deleted.
    connect(started, &Job::finished, this, [this, started] {
        if (job == started)
            job = nullptr;
    });
    // Started first: the wait dialog may run its own event loop until the job ends. Work refused at its
    // start shows only its result.
    runQuietJob(started, [this, reason, then](const JobResult &result) {
        if (waitingFor == reason)
            endWaiting();
        then(result);
    });
    if (started->isRunning())
        showWaitDialog(reason, title, determinate);
}

void MainWindowController::runQuietJob(Job *started, JobStep then)
{
    connect(started, &Job::finished, this, [this, started, then](const JobResult &result) {
        // Deleted later: this runs inside the job's own signal.
        started->deleteLater();
        if (result.status != JobResult::Cancelled)
            then(inDeviceWords(result));
    });
    started->start();
}
