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
    connect(started, &Job::finished, this, [this, started, reason, then](const JobResult &result) {
        // Deleted later: this runs inside the job's own signal. Over already, whenever that is.
        started->deleteLater();
        if (job == started)
            job = nullptr;
        if (result.status == JobResult::Cancelled)
            return;
        if (waitingFor == reason)
            endWaiting();
        then(inDeviceWords(result));
    });
    // Started first: the wait dialog may run its own event loop until the job ends. Work refused at its
    // start shows only its result.
    started->start();
    if (started->isRunning())
        showWaitDialog(reason, title, determinate);
}
