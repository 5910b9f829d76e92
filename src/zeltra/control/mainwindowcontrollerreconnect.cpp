// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/mainwindowcontroller.h"

#include "common/displaytime.h"
#include "serial/serialporthandlerinterface.h"
#include "ui/mainwindowinterface.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

void MainWindowController::watchLostPort(const QString &port, bool restarted)
{
    lostPort = port;
    // A restarted device is as if replugged: it is tried until it answers.
    lostPortWentAway = restarted || !portPresent(port);
    reconnectTimer.start();
}

void MainWindowController::stopReconnecting()
{
    reconnectTimer.stop();
    lostPort.clear();
    reconnecting = false;
}

// An adapter unplugged takes its device node with it; only its return is worth a try, or a
// port that stayed but broke would be opened again and again.
void MainWindowController::onReconnectTimer()
{
    if (!portPresent(lostPort)) {
        lostPortWentAway = true;
        return;
    }
    if (!lostPortWentAway || !attachPort(lostPort))
        return;
    reconnectTimer.stop();
    reconnecting = true;
    beginConnecting(lostPort);
}

bool MainWindowController::portPresent(const QString &port)
{
    return !port.isEmpty()
        && QFileInfo::exists(QDir::isAbsolutePath(port) ? port : QStringLiteral("/dev/") + port);
}

// The polls go on while the device is silent: the first one answered synchronises it again.
void MainWindowController::onAnsweringChanged(bool answering)
{
    if (!handler->isConnected())
        return;
    if (!answering && connectTimer.isActive()) {
        giveUpConnecting(tr("the device stopped answering"));
        return;
    }
    if (!answering) {
        deviceSilent = true;
        view->setDeviceAnswering(false, silenceText());
        return;
    }
    if (!std::exchange(deviceSilent, false))
        return;
    view->setDeviceAnswering(true, QString());
    reconnecting = true;
    prepareDevice(ConnectProcedure::Port::AlreadyOpen);
}

QString MainWindowController::silenceText() const
{
    const QDateTime last = handler->lastAnswer();
    const QString device = deviceDetails.serial.isEmpty() ? tr("the device") : deviceDetails.serial;
    if (!last.isValid())
        return tr("No answer from %1 on %2").arg(device, handler->portName());
    return tr("No answer from %1 on %2 since %3").arg(device, handler->portName(), DisplayTime::text(last));
}

JobResult MainWindowController::inDeviceWords(JobResult result) const
{
    if (result.status == JobResult::NoAnswer && deviceSilent)
        result.errorText = silenceText();
    return result;
}

void MainWindowController::tellNoAnswer(const QString &operation, const JobResult &result)
{
    if (result.status == JobResult::NoAnswer)
        view->showMessageBox(QMessageBox::Warning,
                             tr("%1 failed: %2").arg(operation, inDeviceWords(result).errorText));
}
