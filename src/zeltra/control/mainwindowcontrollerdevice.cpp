// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/mainwindowcontroller.h"

#include "common/logcategories.h"
#include "preferences/settingsinterface.h"
#include "procedures/deviceprocedure.h"
#include "procedures/identifyprocedure.h"
#include "serial/serialport.h"
#include "serial/serialporthandlerinterface.h"
#include "ui/mainwindowinterface.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

void MainWindowController::onConnectClicked(QString portName)
{
    stopReconnecting();
    clearFault();
    if (!attachPort(portName))
        return;
    beginConnecting(portName);
}

void MainWindowController::beginConnecting(const QString &portName)
{
    connectRefusal.clear();
    view->setConnecting(portName);
    showLink(Link::Connecting);
    connectTimer.start();
    prepareDevice(ConnectProcedure::Port::Open);
}

void MainWindowController::prepareDevice(ConnectProcedure::Port port)
{
    if (connecting)
        connecting->cancel();
    auto *procedure = new ConnectProcedure(handler, port, this);
    connecting = procedure;
    connect(procedure, &ConnectProcedure::answered, this, &MainWindowController::onConnected);
    // A port that does not open and a device that does not answer are told by the facade, in its words.
    // The queue's report that it is idle may be on its way from the answer that woke the device: until the
    // device has taken the first command of this synchronisation, it is not the synchronisation's end.
    awaitingFirstAnswer = port == ConnectProcedure::Port::AlreadyOpen;
    runQuietJob(procedure, [this](const JobResult &) { awaitingFirstAnswer = false; });
}

void MainWindowController::endConnecting()
{
    connectTimer.stop();
    connectRefusal.clear();
}

void MainWindowController::noteConnectProgress()
{
    if (connectTimer.isActive())
        connectTimer.start();
}

void MainWindowController::cancelIdentifying()
{
    awaitingFirstAnswer = false;
    for (Job *preparing : { connecting.data(), identifying.data() }) {
        if (preparing)
            preparing->cancel();
    }
}

void MainWindowController::onCancelConnectClicked()
{
    const QString port = handler->portName();
    stopReconnecting();
    handler->clearJobs();
    onDisconnectClicked();
    view->clearDevice();
    view->showStatusMessage(tr("Connecting to %1 cancelled").arg(port));
}

void MainWindowController::onConnectTimer()
{
    giveUpConnecting(connectRefusal.isEmpty()
                         ? tr("no useful answer for %1 seconds").arg(connectBoundMs / 1000)
                         : tr("no useful answer for %1 seconds; the device answered, but %2")
                               .arg(connectBoundMs / 1000)
                               .arg(connectRefusal));
}

// A connection made by itself is tried again, as a replugged device is: nobody waits for its end.
void MainWindowController::giveUpConnecting(const QString &reason)
{
    const QString port = handler->portName();
    const bool byItself = reconnecting;
    handler->clearJobs();
    onDisconnectClicked();
    view->clearDevice();
    const QString text = tr("Connecting to %1 was given up: %2.").arg(port, reason);
    if (!byItself) {
        tell(QMessageBox::Warning, text);
        return;
    }
    watchLostPort(port, true);
    showLink(Link::Lost);
    showFault(text);
}

bool MainWindowController::attachPort(const QString &portName)
{
    if (portName.isEmpty()) {
        qCDebug(lcControl) << "Unable to connect with empty port name";
        return false;
    }
    if (handler->portName() == portName) {
        qCDebug(lcControl) << "Port already opened, trying again to read sw version";
        return true;
    }
    handler->setSerialPort(QSharedPointer<SerialPortInterface>(new SerialPort(portName)));
    return true;
}

void MainWindowController::onConnected()
{
    synchronizing = true;
    deviceSilent = false;
    deviceModel.clear();
    // Until it has been identified, nothing of another device may stand beside it.
    view->clearDevice();
    editsSent.clear();
    // What the device holds now is read back: a restart has lost what it had not written.
    unwrittenValues.clear();
    unstoredPolls = 0;
    namesLineShown = false;
    if (identifying)
        identifying->cancel();
    auto *identify = new IdentifyProcedure(handler, view->configurationAliases(), this);
    identifying = identify;
    // The values themselves reach the view as the facade reads them, as those of the polls do.
    runQuietJob(identify, [this, identify](const JobResult &result) {
        // The facade has told it; a device that does not say what it is cannot be shown.
        if (result.status == JobResult::NoAnswer && !identify->modelRead())
            refuseDevice(QString());
    });
    settings->setValue(QStringLiteral("serial port"), handler->portName());
}

void MainWindowController::onSynchronizeClicked()
{
    handler->readValues(IdentifyProcedure::identityNames() + view->configurationAliases());
    handler->readDate();
}

void MainWindowController::onAllJobsDone()
{
    if (!synchronizing || awaitingFirstAnswer)
        return;
    synchronizing = false;
    endConnecting();
    view->setConnected(true);
    showLink(Link::Connected);
    if (std::exchange(reconnecting, false))
        view->showStatusMessage(tr("Connected to %1 again and synchronised").arg(handler->portName()));
    startMeasurementPolling();
    // Registered before the first poll's reply can arrive, so that poll is stored too.
    storageHandler.setDevice(deviceDetails);
}

void MainWindowController::startMeasurementPolling()
{
    onMeasurementTimer();
    measurementTimer.start();
    heartbeatTimer.start();
}

// Read only and only on an idle line: never beside an operation of the operator's, a firmware update or a
// restore, which stop it or hold the wait dialog.
void MainWindowController::onHeartbeatTimer()
{
    // The polls run only for a synchronised device: none after a disconnect or for a firmware update.
    if (waitingFor != WaitDialogReason::NoReason || (quietOperation && quietOperation->isRunning())
        || synchronizing || !measurementTimer.isActive() || !handler->isConnected())
        return;
    const QDateTime last = handler->lastAnswer();
    if (last.isValid() && last.msecsTo(QDateTime::currentDateTimeUtc()) < heartbeatMs && !deviceSilent)
        return;
    handler->readValue(QStringLiteral("swver"));
}

void MainWindowController::onMeasurementTimer()
{
    handler->readMeasurements();
    emit measurementPollStarted();
}

void MainWindowController::onMeasurementAvailabilityTimer()
{
    handler->readValue(QStringLiteral("meas_state"));
    emit measurementAvailabilityPollStarted();
}

// Only the end of an operation of the operator's waits for them in a box; the rest passes by itself.
void MainWindowController::onError(QString reason)
{
    const QString text
        = withPortAccessHint(tr("Error occurred with serial port communication: %1").arg(reason));
    if (operatorWaits())
        tell(QMessageBox::Critical, text);
    else
        showFault(text);
}

QString MainWindowController::withPortAccessHint(const QString &text) const
{
    const QString hint = portAccessHint();
    return hint.isEmpty() ? text : text + QStringLiteral("\n\n") + hint;
}

void MainWindowController::onConnectFailed(QString reason)
{
    endConnecting();
    view->setConnected(false);
    view->setConnectEnabled(true);
    if (std::exchange(reconnecting, false)) {
        // The port is back but the device not yet: it is tried again.
        reconnectTimer.start();
        showLink(Link::Lost);
        return;
    }
    showLink(Link::Disconnected);
    tell(QMessageBox::Warning, withPortAccessHint(reason));
}

// A port the user may not open fails with a bare "unable to open": say why and how to fix it.
QString MainWindowController::portAccessHint() const
{
    const QString name = handler->portName();
    if (name.isEmpty())
        return QString();
    const QFileInfo port(QDir::isAbsolutePath(name) ? name : QStringLiteral("/dev/") + name);
    if (!port.exists() || (port.isReadable() && port.isWritable()))
        return QString();
    const QString group = port.group().isEmpty() ? QStringLiteral("dialout") : port.group();
    return tr("You have no permission to use %1. On Linux, add your user to the group that owns it, %2 "
              "(usually dialout): \"sudo usermod -aG %2 $USER\", then log out and in again.")
        .arg(port.filePath(), group);
}

void MainWindowController::onDisconnectRequested()
{
    settleUnwritten(tr("Disconnecting"), [this] {
        clearFault();
        onDisconnectClicked();
    });
}

void MainWindowController::onDisconnectClicked()
{
    // A synchronisation cut short must not finish later and mark the closed port connected.
    synchronizing = false;
    deviceSilent = false;
    endConnecting();
    heartbeatTimer.stop();
    cancelIdentifying();
    measurementTimer.stop();
    view->setDeviceClockRunning(false);
    view->setConnected(false);
    // The delayed close would tear down a connection made before it runs.
    view->setConnectEnabled(false);
    deviceDetails = DeviceDetails();
    showLink(Link::Disconnected);
    QTimer::singleShot(100, Qt::CoarseTimer, this, &MainWindowController::onDisconnectTimer);
}

// Nothing more is read from a device the window cannot show, so none of it is stored either.
void MainWindowController::refuseDevice(const QString &text)
{
    handler->clearJobs();
    availabilityTimer.stop();
    onDisconnectClicked();
    view->clearDevice();
    if (!text.isEmpty())
        tell(QMessageBox::Critical, text);
}

void MainWindowController::onDisconnectTimer()
{
    view->setConnectEnabled(true);
    handler->closePort();
}

void MainWindowController::onConnectionLost(QString reason)
{
    // Nothing the dialog waits for can arrive on a closed port.
    const QString operation = operationName(waitingFor);
    // Told once, here, instead of also by the procedure's own failure; an export goes on.
    if (auto *procedure = qobject_cast<DeviceProcedure *>(job))
        procedure->cancel();
    if (waitingFor == WaitDialogReason::ReadingLog)
        finishLogRead();
    else
        endWaiting();
    // A Disconnect keeps the state poll, but on a lost line its reads only time out; the next
    // synchronisation starts it again.
    availabilityTimer.stop();
    const QString port = handler->portName();
    onDisconnectClicked();
    watchLostPort(port);
    showLink(Link::Lost, reason);
    // Told in a box only to the operator whose operation it ended: the line says it, and goes by itself.
    if (operation.isEmpty())
        return;
    const QString text = reason.isEmpty() ? tr("The connection on %1 was lost.").arg(port)
                                          : tr("The connection on %1 was lost: %2.").arg(port, reason);
    tell(QMessageBox::Critical, tr("%1 failed. %2").arg(operation, text));
}
