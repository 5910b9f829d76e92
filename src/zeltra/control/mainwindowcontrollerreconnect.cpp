// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/mainwindowcontroller.h"

#include "common/displaytime.h"
#include "common/job.h"
#include "serial/serialporthandlerinterface.h"
#include "ui/mainwindowinterface.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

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
        // Silent again while identified anew: nothing of that identification can come, and the device is as
        // silent as the first time, found again by the polls and the heartbeat. Jobs of an operation of the
        // operator's stay, to fail and end it.
        if (std::exchange(synchronizing, false)) {
            cancelIdentifying();
            if (!operatorWaits())
                handler->clearJobs();
        }
        deviceSilent = true;
        view->setDeviceAnswering(false, silenceText());
        showLink(Link::Silent);
        return;
    }
    if (!std::exchange(deviceSilent, false))
        return;
    view->setDeviceAnswering(true, QString());
    reconnecting = true;
    prepareDevice(ConnectProcedure::Port::AlreadyOpen);
}

void MainWindowController::showLink(Link link, const QString &reason)
{
    const QString port = handler->portName();
    if (port.isEmpty()) {
        view->setLinkStatus(QString(), false);
        return;
    }
    switch (link) {
    case Link::Connecting:
        view->setLinkStatus(tr("%1: connecting").arg(port), false);
        break;
    case Link::Connected:
        view->setLinkStatus(tr("%1: connected").arg(port), false);
        break;
    case Link::Silent: {
        const QDateTime last = handler->lastAnswer();
        view->setLinkStatus(last.isValid() ? tr("%1: not answering since %2").arg(port, DisplayTime::text(last))
                                           : tr("%1: not answering").arg(port),
                            true);
        break;
    }
    case Link::Lost:
        view->setLinkStatus(reason.isEmpty()
                                ? tr("%1: connection lost; connecting again once it is back").arg(port)
                                : tr("%1: connection lost (%2); connecting again once it is back").arg(port, reason),
                            true);
        break;
    case Link::Disconnected:
        view->setLinkStatus(tr("%1: disconnected").arg(port), false);
        break;
    }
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
        tell(QMessageBox::Warning, tr("%1 failed: %2").arg(operation, inDeviceWords(result).errorText));
}

// The box's own event loop runs the polls and the device's reports, whose outcomes would stack boxes, or
// pass unseen behind it.
void MainWindowController::tell(QMessageBox::Icon icon, const QString &text)
{
    if (boxOpen)
        hold(icon, text);
    else
        whileBoxOpen(text, [this, icon, &text] { view->showMessageBox(icon, text); });
}

void MainWindowController::tellOutcome(const QString &text)
{
    if (boxOpen)
        hold(QMessageBox::NoIcon, text);
    else
        view->showStatusMessage(text);
}

bool MainWindowController::ask(const QString &title, const QString &text)
{
    bool yes = false;
    whileBoxOpen(text, [this, &title, &text, &yes] { yes = view->askYesNo(title, text); });
    return yes;
}

// What the operator reads now, or will read next, is not told twice.
void MainWindowController::hold(QMessageBox::Icon icon, const QString &text)
{
    if (text != openBoxText && !heldBack.contains({ icon, text }))
        heldBack.append({ icon, text });
}

void MainWindowController::whileBoxOpen(const QString &text, const std::function<void()> &show)
{
    {
        const QScopedValueRollback<bool> open(boxOpen, true);
        const QScopedValueRollback<QString> shown(openBoxText, text);
        show();
    }
    // Only the outermost box shows them, each closed before the next.
    while (!boxOpen && !heldBack.isEmpty()) {
        const auto [icon, held] = heldBack.takeFirst();
        if (icon == QMessageBox::NoIcon)
            view->showStatusMessage(held);
        else
            whileBoxOpen(held, [this, icon = icon, &held = held] { view->showMessageBox(icon, held); });
    }
}

void MainWindowController::showFault(const QString &text)
{
    faultShown = true;
    view->setFaultStatus(text);
}

void MainWindowController::clearFault()
{
    if (std::exchange(faultShown, false))
        view->setFaultStatus(QString());
}

bool MainWindowController::operatorWaits() const
{
    return waitingFor != WaitDialogReason::NoReason || (quietOperation && quietOperation->isRunning())
        || (connectTimer.isActive() && !reconnecting);
}
