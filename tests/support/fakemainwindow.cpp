// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakemainwindow.h"

#include <algorithm>
#include <utility>

// Stands in for the main window, so that a controller can be driven with nothing on screen. Most
// methods add their name to calls and keep what they were given, which lets a test check the order
// of calls and the latest values. Questions and file dialogs return answers set beforehand. Wait
// dialogs and message boxes can run a test's hook while they count as open, so a test can act in
// the middle of a controller's call. The methods for sent, written and refused values, faults,
// link status and unwritten changes leave calls alone.
void FakeMainWindow::closeWaitDialog()
{
    calls << QStringLiteral("closeWaitDialog");
    // A slot on waitDialogCancelled may call closeWaitDialog again. The flag ends that inner call
    // here, after it is recorded, and so prevents endless recursion.
    if (!emulateWaitDialog || waitDialogClosing)
        return;
    waitDialogClosing = true;
    // Closing counts as cancelling, with the reason last shown. The dialog still counts as open
    // during the signal, so a wait dialog shown by a slot is recorded but doesn't run
    // whileWaiting.
    emit waitDialogCancelled(waitReason);
    waitDialogClosing = false;
    waitDialogOpen = false;
}

void FakeMainWindow::setReadLogEnabled(bool enabled)
{
    calls << QStringLiteral("setReadLogEnabled");
    readLogEnabled = enabled;
}

void FakeMainWindow::showMessageBox(QMessageBox::Icon icon, const QString &text)
{
    calls << QStringLiteral("showMessageBox");
    // Stored before the hook runs, so the hook can already read the message it interrupts.
    messages.append({ icon, text });
    whileBoxOpen();
}

void FakeMainWindow::whileBoxOpen()
{
    // Counts nested boxes: if the hook opens a second one, openBoxes reaches 2 and mostOpenBoxes
    // keeps that 2 after both are closed. A test can so tell whether boxes were ever stacked.
    mostOpenBoxes = std::max(mostOpenBoxes, ++openBoxes);
    // The hook is emptied before it is called, so it runs once. A box opened from inside it
    // doesn't start it again, and the hook may set a successor for the next box.
    if (whileMessageShown)
        std::exchange(whileMessageShown, nullptr)();
    --openBoxes;
}

QString FakeMainWindow::getSaveFileName(const QString &, const QString &directory, const QString &)
{
    calls << QStringLiteral("getSaveFileName");
    // Save and open dialogs share this list, so it shows the starting folders in the order in
    // which the dialogs came.
    dialogStarts << directory;
    return saveFileAnswer;
}

QString FakeMainWindow::getOpenFileName(const QString &, const QString &directory, const QString &)
{
    calls << QStringLiteral("getOpenFileName");
    dialogStarts << directory;
    return openFileAnswer;
}

QString FakeMainWindow::getExistingDirectory(const QString &, const QString &)
{
    calls << QStringLiteral("getExistingDirectory");
    // Answers are used up in order, one per dialog. Once they run out, the empty string acts as a
    // cancelled dialog.
    return directoryAnswers.isEmpty() ? QString() : directoryAnswers.takeFirst();
}

void FakeMainWindow::setHwVersion(const QString &version)
{
    calls << QStringLiteral("setHwVersion");
    hwVersion = version;
}

void FakeMainWindow::setSwVersion(const QString &version)
{
    calls << QStringLiteral("setSwVersion");
    swVersion = version;
}

void FakeMainWindow::setSerialNumber(const QString &serial)
{
    calls << QStringLiteral("setSerialNumber");
    serialNumber = serial;
}

void FakeMainWindow::setModelNumber(const QString &model)
{
    calls << QStringLiteral("setModelNumber");
    modelNumber = model;
}

void FakeMainWindow::setDeviceHealth(int percent)
{
    calls << QStringLiteral("setDeviceHealth");
    deviceHealth = percent;
}

void FakeMainWindow::setDeviceClock(const QDateTime &time)
{
    calls << QStringLiteral("setDeviceClock");
    deviceClock = time;
}

void FakeMainWindow::setConfigurationValue(const QString &alias, const QString &value)
{
    calls << QStringLiteral("setConfigurationValue");
    configurationValues.insert(alias, value);
}

void FakeMainWindow::showMeasurements(const MeasurementMetadata &metadata,
                                      const QVector<MeasurementReading> &readings)
{
    calls << QStringLiteral("showMeasurements");
    shownMetadata = metadata;
    shownReadings = readings;
}

QStringList FakeMainWindow::configurationAliases()
{
    calls << QStringLiteral("configurationAliases");
    return aliases;
}

void FakeMainWindow::closeAll()
{
    // Closes nothing: an emulated wait dialog stays open and its flags are unchanged.
    calls << QStringLiteral("closeAll");
}

void FakeMainWindow::setConnected(bool value)
{
    calls << QStringLiteral("setConnected");
    connected = value;
}

void FakeMainWindow::setDeviceState(MeasurementState state)
{
    calls << QStringLiteral("setDeviceState");
    deviceState = state;
}

void FakeMainWindow::addPort(const QString &, const QString &)
{
    calls << QStringLiteral("addPort");
}

void FakeMainWindow::setSelectedPortIndex(int)
{
    calls << QStringLiteral("setSelectedPortIndex");
}

void FakeMainWindow::refreshPortList(const QString &port)
{
    calls << QStringLiteral("refreshPortList");
    preferredPort = port;
}

void FakeMainWindow::setConfigurationItems(const QVector<ConfigurationItem> &items)
{
    calls << QStringLiteral("setConfigurationItems");
    configurationItems = items;
}

void FakeMainWindow::setMeasurementTypes(const QVector<MeasurementDefinition> &definitions)
{
    calls << QStringLiteral("setMeasurementTypes");
    measurementTypes = definitions;
}

// Like the window, these tell the controller even when the index stays the same.
void FakeMainWindow::setPollutantUnitIndex(int index)
{
    calls << QStringLiteral("setPollutantUnitIndex");
    pollutantUnitIndex = index;
    // Sent after the index is stored, so a slot that looks at the double finds the new value.
    emit pollutantUnitIndexChanged(index);
}

void FakeMainWindow::setTemperatureUnitIndex(int index)
{
    calls << QStringLiteral("setTemperatureUnitIndex");
    temperatureUnitIndex = index;
    emit temperatureUnitIndexChanged(index);
}

void FakeMainWindow::setConnectEnabled(bool enabled)
{
    calls << QStringLiteral("setConnectEnabled");
    connectEnabled = enabled;
}

void FakeMainWindow::setConnecting(const QString &portName)
{
    calls << QStringLiteral("setConnecting");
    // Connecting also disables the connect button, without a setConnectEnabled entry in calls. It
    // takes setConnectEnabled(true) to enable it again, and connectingTo keeps its port even then.
    connectEnabled = false;
    connectingTo = portName;
}

void FakeMainWindow::showProgressWaitDialog(WaitDialogReason reason, const QString &title)
{
    // Passes its own name on, so calls tells progress dialogs from busy ones although both share
    // one state.
    showWaitDialog(QStringLiteral("showProgressWaitDialog"), reason, title);
}

void FakeMainWindow::showBusyWaitDialog(WaitDialogReason reason, const QString &title)
{
    showWaitDialog(QStringLiteral("showBusyWaitDialog"), reason, title);
}

void FakeMainWindow::showWaitDialog(const QString &call, WaitDialogReason reason, const QString &title)
{
    calls << call;
    waitReason = reason;
    waitTitle = title;
    // A second request while a dialog is open replaces the reason and title, but opens nothing and
    // doesn't run the hook again.
    if (!emulateWaitDialog || waitDialogOpen)
        return;
    // Set before the hook, so that the hook can close the dialog as a user would. Unlike
    // whileMessageShown, whileWaiting is kept and runs for every dialog that opens.
    waitDialogOpen = true;
    if (whileWaiting)
        whileWaiting();
}

bool FakeMainWindow::askYesNo(const QString &, const QString &text)
{
    calls << QStringLiteral("askYesNo");
    questions << text;
    // A question counts as an open box too and runs the same one-time hook. The answer is read
    // afterwards, so the hook can still change it.
    whileBoxOpen();
    return yesNoAnswer;
}

void FakeMainWindow::showLog(const QStringList &titles, const QVector<LogValue> &entries,
                             const QString &problem)
{
    calls << QStringLiteral("showLog");
    shownLog = entries;
    shownLogProblem = problem;
    // Acts as a user who presses save while the log is shown: the signal goes out before showLog
    // returns, with the titles and entries just received.
    if (saveShownLog)
        emit saveLogClicked(titles, entries);
}

void FakeMainWindow::setWaitDialogProgress(int percent)
{
    calls << QStringLiteral("setWaitDialogProgress");
    waitProgress = percent;
}

bool FakeMainWindow::selectMeasurementsToExport(const DeviceDetails &, LocalStorage *,
                                                const QVector<MeasurementDefinition> &, ExportSelection &out)
{
    calls << QStringLiteral("selectMeasurementsToExport");
    // The selection comes in through out as the controller's proposal, so it is copied before an
    // accepted answer overwrites it. A declined dialog leaves out as it was.
    exportOffered = out;
    if (exportAccepted)
        out = exportAnswer;
    return exportAccepted;
}

void FakeMainWindow::showGraphDialog(const DeviceDetails &device, LocalStorage *storage,
                                     const QVector<MeasurementDefinition> &, const DisplayUnits &,
                                     const GraphSettings &settings)
{
    calls << QStringLiteral("showGraphDialog");
    shownGraphDevice = device;
    // Only the pointer is kept, so the storage must outlive any use a test makes of it.
    shownGraphStorage = storage;
    shownGraphSettings = settings;
}

void FakeMainWindow::setDeviceClockRunning(bool running)
{
    calls << QStringLiteral("setDeviceClockRunning");
    deviceClockRunning = running;
}

void FakeMainWindow::readGraphSettings(GraphSettings &out)
{
    calls << QStringLiteral("readGraphSettings");
    // Replaces the caller's settings as a whole, including whatever they held before.
    out = graphAnswer;
}

void FakeMainWindow::setDisplayUnits(const DisplayUnits &units)
{
    calls << QStringLiteral("setDisplayUnits");
    displayUnits = units;
}

QString FakeMainWindow::selectedPortName()
{
    calls << QStringLiteral("selectedPortName");
    return portName;
}

void FakeMainWindow::setStorageStatus(const QString &text, bool problem)
{
    calls << QStringLiteral("setStorageStatus");
    storageStatus = text;
    storageProblem = problem;
}

void FakeMainWindow::showStatusMessage(const QString &text)
{
    calls << QStringLiteral("showStatusMessage");
    statusMessages << text;
}

void FakeMainWindow::setCatalogueFile(const QString &path)
{
    calls << QStringLiteral("setCatalogueFile");
    catalogueFile = path;
}

void FakeMainWindow::setServerStatus(const QString &text, bool problem)
{
    calls << QStringLiteral("setServerStatus");
    serverStatus = text;
    serverProblem = problem;
}

void FakeMainWindow::setServerConnection(const QString &text)
{
    calls << QStringLiteral("setServerConnection");
    serverConnection = text;
}

void FakeMainWindow::setDatabaseFile(const QString &path)
{
    calls << QStringLiteral("setDatabaseFile");
    databaseFile = path;
}

void FakeMainWindow::setConfigurationValueSent(const QString &alias)
{
    // An alias sent twice is listed once, in the place of its first sending.
    if (!valuesSent.contains(alias))
        valuesSent << alias;
}

void FakeMainWindow::setConfigurationWritten()
{
    // Empties the list of sent values only; refusals recorded in valuesRefused stay.
    valuesSent.clear();
}

void FakeMainWindow::setConfigurationValueRefused(const QString &alias, const QString &reason)
{
    valuesRefused.insert(alias, reason);
}

void FakeMainWindow::setFaultStatus(const QString &text)
{
    faultStatus = text;
}

void FakeMainWindow::setLinkStatus(const QString &text, bool problem)
{
    linkStatus = text;
    linkProblem = problem;
}

MainWindowInterface::UnwrittenAnswer FakeMainWindow::askAboutUnwritten(const QString &, const QString &text)
{
    // The question is kept apart from those of askYesNo, and no message hook runs here.
    unwrittenQuestions << text;
    return unwrittenAnswer;
}
