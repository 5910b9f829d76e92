// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/mainwindowcontroller.h"

#include "serial/serialporthandlerinterface.h"
#include "ui/mainwindowinterface.h"

#include <QDir>
#include <QFileInfo>

void MainWindowController::watchLostPort(const QString &port)
{
    lostPort = port;
    lostPortWentAway = !portPresent(port);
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
    view->setConnecting(lostPort);
    handler->connectToDevice();
}

bool MainWindowController::portPresent(const QString &port)
{
    return !port.isEmpty()
        && QFileInfo::exists(QDir::isAbsolutePath(port) ? port : QStringLiteral("/dev/") + port);
}
