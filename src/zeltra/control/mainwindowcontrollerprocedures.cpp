// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/mainwindowcontroller.h"

#include "procedures/deviceprocedure.h"
#include "ui/mainwindowinterface.h"

void MainWindowController::runProcedure(DeviceProcedure *started, WaitDialogReason reason,
                                        const QString &title, bool determinate, ProcedureStep then,
                                        std::function<DeviceProcedure *()> next)
{
    // The wait dialog blocks; a procedure that ends at once must not leave it open.
    waitingFor = reason;
    watchProcedure(started, reason, std::move(then), std::move(next));
    started->start();
    if (started->isRunning())
        showWaitDialog(reason, title, determinate);
}

void MainWindowController::watchProcedure(DeviceProcedure *started, WaitDialogReason reason,
                                          ProcedureStep then, std::function<DeviceProcedure *()> next)
{
    procedure = started;
    connect(started, &DeviceProcedure::progress, this,
            [this](int percent) { view->setWaitDialogProgress(percent); });
    connect(started, &DeviceProcedure::finished, this,
            [this, started, reason, then, next](const ProcedureResult &result) {
                // Deleted later: this runs inside the procedure's own signal.
                started->deleteLater();
                if (result.status == ProcedureResult::Cancelled)
                    return;
                // The next step runs under the same dialog, which stays open and modal.
                if (result.succeeded() && next) {
                    DeviceProcedure *following = next();
                    watchProcedure(following, reason, then, nullptr);
                    following->start();
                    return;
                }
                if (waitingFor == reason)
                    endWaiting();
                then(result);
            });
}
