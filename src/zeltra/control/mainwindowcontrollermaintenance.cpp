// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/mainwindowcontroller.h"

#include "common/displaytime.h"
#include "common/eeprombackupfile.h"
#include "common/logcategories.h"
#include "common/utils.h"
#include "preferences/settingsinterface.h"
#include "procedures/commitprocedure.h"
#include "procedures/eeprombackupprocedure.h"
#include "procedures/eepromrestoreprocedure.h"
#include "procedures/eraselogprocedure.h"
#include "procedures/firmwareupdateprocedure.h"
#include "procedures/readlogprocedure.h"
#include "procedures/setclockprocedure.h"
#include "serial/serialporthandlerinterface.h"
#include "serial/serialportjobtransmitfirmwareblock.h"
#include "ui/mainwindowinterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QStandardPaths>

#include <memory>
#include <utility>

// Carries out the operator's maintenance of the device: the log, the write to EEPROM, the clock,
// EEPROM backup and restore, and the firmware update, with the file dialogs they need. An
// operation with a wait dialog mostly goes to runJob as a procedure, and its result comes back in
// a callback. The shared waitingFor says which operation holds the dialog, and is how
// onWaitDialogCancelled tells a cancel from an ordinary close. Restore, firmware update and
// quitting pass through settleUnwritten first. An empty result from readFileWithDialog means that
// there is nothing to go on with: cancelled, unreadable, too large or empty.
QByteArray MainWindowController::readFileWithDialog(const QString &caption, const QString &settingsKey,
                                                    const QString &filter, const QString &fileKind,
                                                    qint64 maxSize)
{
    const QString last = settings->value(settingsKey).toString();
    const QString fileName = view->getOpenFileName(caption, last.isEmpty() ? startFolder(settingsKey) : last, filter);
    if (fileName.isEmpty())
        return QByteArray();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcControl) << "Unable to open file" << fileName;
        tell(QMessageBox::Warning, tr("Unable to open %1!").arg(fileKind));
        return QByteArray();
    }
    // Checked before reading: a wrong file can be as large as the disk.
    if (file.size() > maxSize) {
        tell(QMessageBox::Warning,
             tr("Selected %1 is %2 bytes, larger than the %3 bytes a Zeltra transmitter can "
                "hold. Please choose another file.")
                 .arg(fileKind)
                 .arg(file.size())
                 .arg(maxSize));
        return QByteArray();
    }
    const QByteArray content = file.readAll();
    if (content.isEmpty()) {
        qCDebug(lcControl) << fileKind << "file is empty" << fileName;
        tell(QMessageBox::Warning, tr("Selected %1 is empty!").arg(fileKind));
    }
    // Only the content is returned, so restoreEeprom reads the chosen name back from this key. A
    // file that did not open or was too large has returned earlier and leaves the former name in
    // place.
    rememberFile(settingsKey, fileName);
    return content;
}

// Proposes the whole last path, or the default name in the start folder when keepLastName is false
// or nothing was saved yet. With "/data/old.csv" remembered, the first gives that path and the
// second "/data/" with defaultName, as long as "/data" exists. A cancelled dialog returns an empty
// name and leaves the settings unchanged.
QString MainWindowController::chooseSaveFileName(const QString &defaultName, const QString &settingsKey,
                                                 const QString &caption, const QString &filter, bool keepLastName)
{
    const QString last = settings->value(settingsKey).toString();
    const QString start
        = keepLastName && !last.isEmpty() ? last : QDir(startFolder(settingsKey)).filePath(defaultName);
    const QString fileName = view->getSaveFileName(caption, start, filter);
    if (!fileName.isEmpty())
        rememberFile(settingsKey, fileName);
    return fileName;
}

// Never the program's working folder, which is nothing to the operator.
QString MainWindowController::startFolder(const QString &settingsKey) const
{
    // The folders are tried from the most to the least specific: that of this key's last file,
    // that of the last file of any kind, the documents folder, then home. The first three are
    // taken only if they still exist, so a folder on a drive since removed is passed over.
    const QString last = settings->value(settingsKey).toString();
    if (!last.isEmpty() && QFileInfo(last).absoluteDir().exists())
        return QFileInfo(last).absolutePath();
    const QString folder = settings->value(QStringLiteral("last folder")).toString();
    if (!folder.isEmpty() && QDir(folder).exists())
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

void MainWindowController::rememberFile(const QString &settingsKey, const QString &fileName)
{
    // Two entries are kept: the full path for this kind of file, and a folder shared by all kinds,
    // which gives startFolder a place for a kind that has not been used yet.
    settings->setValue(settingsKey, fileName);
    settings->setValue(QStringLiteral("last folder"), QFileInfo(fileName).absolutePath());
}

void MainWindowController::showWaitDialog(WaitDialogReason reason, const QString &title, bool determinate)
{
    // Set for both kinds of dialog, as other methods go by waitingFor and not by what the view
    // shows: onHeartbeatTimer keeps off the line while it is set, and onConnectionLost takes the
    // name of the failed operation from it.
    waitingFor = reason;
    if (determinate)
        view->showProgressWaitDialog(reason, title);
    else
        view->showBusyWaitDialog(reason, title);
}

void MainWindowController::endWaiting()
{
    // Cleared before the dialog is closed. The close leads to onWaitDialogCancelled, which would
    // otherwise still find the operation under way and treat the close as the operator's cancel.
    waitingFor = WaitDialogReason::NoReason;
    view->closeWaitDialog();
}

// Used by onConnectionLost, which cancels the read itself: besides closing the dialog it gives
// back the log button that onStartReadingLogClicked disabled.
void MainWindowController::finishLogRead()
{
    endWaiting();
    view->setReadLogEnabled(true);
}

// The texts are worded to open a sentence, as in "%1 failed." NoReason gives an empty string,
// which onConnectionLost takes as a sign that no operation was waiting and no box is needed.
QString MainWindowController::operationName(WaitDialogReason reason)
{
    switch (reason) {
    case WaitDialogReason::ReadingLog:
        return tr("Reading the log");
    case WaitDialogReason::UpdatingFirmware:
        return tr("The firmware update");
    case WaitDialogReason::WritingToEeprom:
        return tr("Writing the settings to EEPROM");
    case WaitDialogReason::SettingClock:
        return tr("Setting the device clock");
    case WaitDialogReason::RestoringEeprom:
        return tr("Restoring the EEPROM backup");
    case WaitDialogReason::BackingUpEeprom:
        return tr("Backing up the EEPROM");
    case WaitDialogReason::ExportingMeasurements:
        return tr("Exporting measurements");
    case WaitDialogReason::LoadingProfile:
        return tr("Loading the configuration profile");
    case WaitDialogReason::SavingProfile:
        return tr("Saving the configuration profile");
    case WaitDialogReason::PreparingMeasurements:
        return tr("Preparing the stored measurements");
    case WaitDialogReason::NoReason:
        break;
    }
    return QString();
}

void MainWindowController::onStartReadingLogClicked()
{
    // Disabled for as long as the read runs. Each way out must enable it again: onLogReadEnded,
    // finishLogRead on a lost connection, and onWaitDialogCancelled.
    view->setReadLogEnabled(false);
    auto *read = new ReadLogProcedure(handler, this);
    runJob(read, WaitDialogReason::ReadingLog, tr("Reading log, please wait"), true,
           [this, read](const JobResult &result) { onLogReadEnded(*read, result); });
}

void MainWindowController::onLogReadEnded(const ReadLogProcedure &read, const JobResult &result)
{
    view->setReadLogEnabled(true);
    const QVector<LogValue> &logData = read.entries();
    // Entries read before a failure are not thrown away: a read that breaks off after 40 entries
    // shows those 40 together with the error text. Only a failure without any entry is told in a
    // box, and not even then when the procedure reports that the log option is lacking.
    if (result.succeeded()) {
        if (logData.isEmpty())
            tell(QMessageBox::Information, tr("Log is empty"));
        else
            view->showLog(read.titles(), logData, QString());
    } else if (logData.isEmpty()) {
        if (!read.lacksLogOption())
            tell(QMessageBox::Warning, result.errorText);
    } else {
        view->showLog(read.titles(), logData, result.errorText);
    }
}

void MainWindowController::onSaveLogClicked(const QStringList &titles, const QVector<LogValue> &logData)
{
    const QString fileName = chooseSaveFileName(QStringLiteral("log.csv"), QStringLiteral("log filename"),
                                                tr("Select where to save log to"), tr("CSV files (*.csv)"));
    if (fileName.isEmpty())
        return;
    qCDebug(lcControl) << Q_FUNC_INFO << "Saving log to" << fileName;
    QString error;
    if (!Utils::writeLogCsv(fileName, titles, logData, error))
        tell(QMessageBox::Critical, tr("Unable to save log to file %1: %2").arg(fileName, error));
    else
        tellOutcome(tr("Log saved to %1 (%n entries)", nullptr, logData.size()).arg(fileName));
}

void MainWindowController::onEraseLogClicked()
{
    if (!ask(tr("Clear log"), tr("Are you sure you want to clear the log?")))
        return;
    // No wait dialog is shown for this, so waitingFor stays NoReason; quietOperation is what makes
    // onHeartbeatTimer hold back its own read while the log is being erased.
    quietOperation = new EraseLogProcedure(handler, this);
    runQuietJob(quietOperation, [this](const JobResult &result) {
        // Any other failure has been told already, by the facade's error or by its log option report.
        if (result.succeeded())
            tellOutcome(tr("Log cleared"));
        tellNoAnswer(tr("Clearing the log"), result);
    });
}

void MainWindowController::onWriteToEepromClicked()
{
    if (!ask(tr("Write data to EEPROM"), tr("Are you sure you want to write settings to EEPROM?")))
        return;
    // Any other failure has been told already, by the facade's error.
    runJob(new CommitProcedure(handler, this), WaitDialogReason::WritingToEeprom,
           tr("Writing data to eeprom, please wait"), false,
           [this](const JobResult &result) { onCommitEnded(result); });
}

// Shared by the plain write and by settleUnwritten, which goes on only when this returns true. The
// unwritten values are forgotten on success alone, so after a failed commit the operator is still
// asked about them.
bool MainWindowController::onCommitEnded(const JobResult &result)
{
    tellNoAnswer(operationName(WaitDialogReason::WritingToEeprom), result);
    if (!result.succeeded())
        return false;
    unwrittenValues.clear();
    view->setConfigurationWritten();
    tellOutcome(tr("Configuration written to EEPROM"));
    return true;
}

// Runs proceed at once when nothing is unwritten, after the operator chose to go on without
// writing, or after a commit that succeeded; on Cancel or a failed commit it is not run at all. As
// proceed may run after this method has returned, whatever depends on it belongs inside it and not
// after the call.
void MainWindowController::settleUnwritten(const QString &operation, const std::function<void()> &proceed)
{
    if (unwrittenValues.isEmpty()) {
        proceed();
        return;
    }
    const QString text = tr("%n values sent to the device are not written to its EEPROM: %1 would lose them. "
                            "Write them first?",
                            nullptr, unwrittenValues.size())
                             .arg(operation);
    // Starts as Cancel, so that a box which leaves no answer behind neither writes nor loses
    // anything.
    MainWindowInterface::UnwrittenAnswer answer = MainWindowInterface::UnwrittenAnswer::Cancel;
    whileBoxOpen(text, [this, &text, &answer] { answer = view->askAboutUnwritten(tr("Values not written"), text); });
    switch (answer) {
    case MainWindowInterface::UnwrittenAnswer::Cancel:
        return;
    case MainWindowInterface::UnwrittenAnswer::GoOn:
        proceed();
        return;
    case MainWindowInterface::UnwrittenAnswer::Write:
        // The callback holds its own copy of proceed, because the reference passed in may be gone
        // by the time the commit ends.
        runJob(new CommitProcedure(handler, this), WaitDialogReason::WritingToEeprom,
               tr("Writing data to eeprom, please wait"), false, [this, proceed](const JobResult &result) {
                   if (onCommitEnded(result))
                       proceed();
               });
        return;
    }
}

// The window's wait dialog holds the commit asked for until it ends; a commit that ends later only keeps
// the window open, for the operator to close again.
bool MainWindowController::mayClose()
{
    // Shared with the callback because a commit may end after this method has returned. It then
    // sets a flag that nobody reads any more, where a captured local variable would no longer
    // exist.
    const auto close = std::make_shared<bool>(false);
    settleUnwritten(tr("Quitting"), [close] { *close = true; });
    return *close && mayLoseHeldPolls();
}

bool MainWindowController::mayLoseHeldPolls()
{
    // The held polls are tried once more first, and only what is still held afterwards leads to a
    // question. With a count of 0 the window may close without asking.
    reportLateStore(storageHandler.storeHeld(false));
    const int held = storageHandler.heldCount();
    return held == 0
        || ask(tr("Polls not stored"),
               tr("%n polls are held back by another program's lock on the measurement database and "
                  "are not stored yet: quitting now loses them. Quit anyway?",
                  nullptr, held));
}

void MainWindowController::onSynchroniceClockClicked()
{
    // The clock read queued by the synchronisation closes the dialog.
    showWaitDialog(WaitDialogReason::SettingClock, tr("Setting device clock, please wait"), false);
    // Taken only now: the jobs queued ahead of it would make an earlier time stale.
    auto *setClock = new SetClockProcedure(handler, QDateTime::currentDateTimeUtc(), this);
    // Remembered apart from the dialog: if the operator closes that while the clock is still being
    // set, waitingFor becomes NoReason, and quietOperation alone then keeps the heartbeat off the
    // line.
    quietOperation = setClock;
    runQuietJob(setClock, [this, setClock](const JobResult &result) {
        // Its clock read, which would close the dialog, is not coming.
        if (!result.succeeded() && waitingFor == WaitDialogReason::SettingClock)
            endWaiting();
        // Any other failure has been told already, by the facade's error.
        tellNoAnswer(operationName(WaitDialogReason::SettingClock), result);
        if (!result.succeeded())
            return;
        // Setting the clock writes the EEPROM, with every value sent before it.
        unwrittenValues.clear();
        view->setConfigurationWritten();
        tellOutcome(tr("Clock set to %1").arg(DisplayTime::text(setClock->deviceClock())));
    });
}

void MainWindowController::onBackupEepromClicked()
{
    // Asked before the device is read, so that a cancelled dialog costs no backup. The false makes
    // the dialog propose the new suggestion each time and not the name of the last backup, which
    // may belong to another device or day.
    QString fileName = chooseSaveFileName(backupFileSuggestion(), QStringLiteral("eeprom filename"),
                                          tr("Select where to write eeprom backup"), QStringLiteral("*.dat"), false);
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += QStringLiteral(".dat");
        // chooseSaveFileName has remembered the name without its suffix. The next restore proposes
        // the name kept under this key, so it must be the one the file really gets.
        rememberFile(QStringLiteral("eeprom filename"), fileName);
    }
    auto *backup = new EepromBackupProcedure(handler, this);
    // An error has been told already, by the facade.
    runJob(backup, WaitDialogReason::BackingUpEeprom,
           tr("Waiting for eeprom backup to be created from the device"), true,
           [this, backup, fileName](const JobResult &result) {
               if (result.succeeded())
                   writeEepromBackup(fileName, backup->image());
               else if (result.status == JobResult::NoAnswer)
                   tell(QMessageBox::Warning,
                        tr("Backing up the EEPROM failed: %1. Nothing was written to %2.")
                            .arg(result.errorText, fileName));
           });
}

// MODEL_SERIAL_DATE.dat, in characters any file system takes.
QString MainWindowController::backupFileSuggestion() const
{
    // The details are reset by a disconnect and may be empty, so the model falls back to
    // deviceModel and then to "device", and the serial to "unknown". The suggestion therefore has
    // all three parts in any case.
    const QString model = deviceDetails.model.isEmpty() ? deviceModel : deviceDetails.model;
    QString name = QStringLiteral("%1_%2_%3.dat")
                       .arg(model.isEmpty() ? QStringLiteral("device") : model,
                            deviceDetails.serial.isEmpty() ? QStringLiteral("unknown") : deviceDetails.serial,
                            QDate::currentDate().toString(Qt::ISODate));
    // A model "T/8" becomes "T-8", so no character can be taken for a folder separator.
    // Underscores stay, as they part the fields that backupSerial reads back, and the hyphens of
    // the ISO date stay too.
    for (QChar &character : name) {
        if (!character.isLetterOrNumber() && character != QLatin1Char('.') && character != QLatin1Char('-')
            && character != QLatin1Char('_'))
            character = QLatin1Char('-');
    }
    return name;
}

// Reads the serial back from a name made by backupFileSuggestion. It counts from the end because a
// model may hold underscores itself: "T_8_A1_DATE.dat" with a valid ISO date gives four parts, and
// the one at index 2 is "A1". Fewer than three parts or a last part that is no date gives an empty
// string, as for a renamed file.
QString MainWindowController::backupSerial(const QString &fileName)
{
    const QStringList parts = QFileInfo(fileName).completeBaseName().split(QLatin1Char('_'));
    if (parts.size() < 3 || !QDate::fromString(parts.constLast(), Qt::ISODate).isValid())
        return QString();
    return parts.at(parts.size() - 2);
}

void MainWindowController::writeEepromBackup(const QString &fileName, const QByteArray &image)
{
    QString errorText;
    if (EepromBackupFile::write(fileName, image, &errorText)) {
        // The size told is that of the file on disk after writing, not that of the image passed
        // in.
        tellOutcome(
            tr("EEPROM backup saved to %1 (%2 bytes)").arg(fileName).arg(QFileInfo(fileName).size()));
        return;
    }
    qCWarning(lcControl) << errorText;
    tell(QMessageBox::Warning, errorText);
}

void MainWindowController::onRestoreEepromClicked()
{
    settleUnwritten(operationName(WaitDialogReason::RestoringEeprom), [this] { restoreEeprom(); });
}

// All the checks come before the job: the file must be readable, hold a complete image, fit the
// connected device or be accepted all the same, and the operator must confirm the overwrite.
// Turning back at any of them leaves the EEPROM untouched.
void MainWindowController::restoreEeprom()
{
    const QByteArray backupFile
        = readFileWithDialog(tr("Select eeprom backup file"), QStringLiteral("eeprom filename"),
                             QStringLiteral("*.dat"), tr("eeprom backup"));
    if (backupFile.isEmpty())
        return;
    const QByteArray image = EepromBackupFile::image(backupFile);
    if (image.isEmpty()) {
        tell(QMessageBox::Warning, tr("Selected file is not a complete eeprom backup!"));
        return;
    }
    // Read back afterwards: only a comparison tells that the device holds exactly the file.
    const QString fileName = settings->value(QStringLiteral("eeprom filename")).toString();
    if (!confirmBackupOfAnotherDevice(fileName))
        return;
    if (!ask(tr("Restore EEPROM"),
             tr("Restore %1 to the device %2 on %3? Its whole EEPROM will be overwritten.")
                 .arg(fileName, deviceDetails.serial, handler->portName())))
        return;
    runJob(new EepromRestoreProcedure(handler, image, true, this), WaitDialogReason::RestoringEeprom,
           tr("Waiting for eeprom backup to be written to device from file"), true,
           [this, fileName](const JobResult &result) { onEepromRestored(fileName, result); });
}

// Asks only when both serials are known and differ, such as a file of A1 and a connected A2. With
// either one unknown there is nothing to compare, so it returns true and leaves the decision to
// the general question that follows.
bool MainWindowController::confirmBackupOfAnotherDevice(const QString &fileName)
{
    const QString serial = backupSerial(fileName);
    if (serial.isEmpty() || deviceDetails.serial.isEmpty() || serial == deviceDetails.serial)
        return true;
    return ask(tr("Restore EEPROM"),
               tr("%1 is the backup of the device %2, not of the connected device %3. Restore it to "
                  "%3 all the same?")
                   .arg(fileName, serial, deviceDetails.serial));
}

// Each failure gets the same careful wording, since the number of blocks written is not looked at
// here: the restore may have ended before the first block or in the comparison at the end.
void MainWindowController::onEepromRestored(const QString &fileName, const JobResult &result)
{
    if (result.succeeded())
        tell(QMessageBox::Information,
             tr("The EEPROM was restored from %1 and read back: the device now holds exactly "
                "the file.")
                 .arg(fileName));
    else
        tell(
            QMessageBox::Warning,
            tr("Restoring %1 failed: %2. The device may not hold the file.").arg(fileName, result.errorText));
}

void MainWindowController::onUpdateFirmwareClicked()
{
    settleUnwritten(operationName(WaitDialogReason::UpdatingFirmware), [this] { updateFirmware(); });
}

// Whatever can still turn the update down comes first: the question, the file and the port. Only
// then are reconnecting and the timers stopped, so an update that is not started leaves a
// connected device polled as before.
void MainWindowController::updateFirmware()
{
    if (!ask(tr("Are you sure?"),
             tr("Choosing invalid firmware or aborting firmware may render "
                "the device unusable. Are you sure you wish to continue?")))
        return;
    const QByteArray image = readFirmwareFile();
    if (image.isEmpty())
        return;
    qCDebug(lcControl) << Q_FUNC_INFO << "Updating firmware";
    if (!attachPortForFirmwareUpdate())
        return;
    // The update takes the port; an automatic connection must not.
    stopReconnecting();
    // No polls may reach the boot loader; the next connection starts them again.
    measurementTimer.stop();
    availabilityTimer.stop();
    heartbeatTimer.stop();
    // Without an identified device no restart is asked for, so the operator has to restart it.
    const QString title = handler->isConnected() ? tr("Please wait while update starts")
                                                 : tr("Please reboot the device manually");
    auto *update = new FirmwareUpdateProcedure(handler, image, this);
    // Connected before the job is started, so that the signal cannot be missed. Until it comes the
    // dialog is a busy one, as the time the device takes to restart cannot be measured in
    // progress.
    connect(update, &FirmwareUpdateProcedure::transferStarted, this,
            &MainWindowController::showFirmwareTransfer);
    runJob(update, WaitDialogReason::UpdatingFirmware, title, false,
           [this, update](const JobResult &result) { onFirmwareUpdateEnded(*update, result); });
}

// The limit is the one of the job that transmits the firmware, so an image too large for it is
// turned down before the port or the timers are touched.
QByteArray MainWindowController::readFirmwareFile()
{
    return readFileWithDialog(tr("Select firmware file"), QStringLiteral("firmware path"),
                              QStringLiteral("*.bin"), tr("firmware"),
                              SerialPortJobTransmitFirmwareBlock::maxImageSize);
}

// An identified device is restarted on its own port; otherwise the update waits on the one selected.
bool MainWindowController::attachPortForFirmwareUpdate()
{
    if (handler->isConnected())
        return true;
    // With no port selected the name is empty. attachPort refuses that, and the update ends here
    // with a message before any procedure is made.
    const QString name = view->selectedPortName();
    if (attachPort(name))
        return true;
    qCDebug(lcControl) << "Failed to open serial port" << name;
    tell(QMessageBox::Warning, tr("Unable to open serial port: ") + name);
    return false;
}

void MainWindowController::showFirmwareTransfer()
{
    // Reset before the bar is shown, so that it starts out empty.
    view->setWaitDialogProgress(0);
    // The dialog is open already: this only turns it into a progress bar.
    showWaitDialog(WaitDialogReason::UpdatingFirmware, tr("Updating firmware, please wait."), true);
    qCDebug(lcControl) << "Shown with progressbar";
}

void MainWindowController::onFirmwareUpdateEnded(const FirmwareUpdateProcedure &update,
                                                 const JobResult &result)
{
    // The polls stopped for the update: the window must not go on showing a connected device.
    const QString port = handler->portName();
    // Done for success and failure alike, and before watchLostPort, because it marks the link as
    // disconnected and has the port closed shortly after. Only a successful update goes on to
    // watch for the device; after a failure the operator has to connect again.
    onDisconnectClicked();
    if (result.succeeded()) {
        // The updated device is connected again once it has restarted, and shows its new version.
        watchLostPort(port, true);
        tell(QMessageBox::Information, tr("Firmware updated"));
        return;
    }
    // Any other failure has been told already, by the facade's error.
    if (!update.updateFailure().isEmpty())
        tell(QMessageBox::Warning,
             tr("Firmware update failed: %1\n\n%2").arg(update.updateFailure(), update.deviceState()));
}

void MainWindowController::onActionFinished(SerialPortActionType action, QVariant)
{
    // Nothing is decided here: two reports are logged and the others are passed over. There is no
    // default branch, so a compiler that checks switches over enumerations can point out an action
    // added later.
    switch (action) {
    case ActionDeviceRestarted:
        qCDebug(lcControl) << "Device restarted";
        break;
    case ActionResetNoticed:
        qCDebug(lcControl) << "Preparing to reboot";
        break;
    // The procedures take these reports themselves.
    case ActionFirmwareBlockSent:
    case ActionBootloaderReady:
    case ActionFirmwareSent:
    case ActionEepromWritten:
    case ActionEepromRestored:
    case ActionClockSet:
    case ActionEepromBackedUp:
    case ActionEepromBlockRead:
    case ActionEepromBlockWritten:
    case ActionLogErased:
        break;
    }
}

// Runs after every close of the wait dialog, Escape and the controller's own included: only an
// operation still under way is cancelled.
void MainWindowController::onWaitDialogCancelled(WaitDialogReason reason)
{
    // Asked only when the closed dialog belongs to the operation under way. If the operator wants
    // to go on, or the operation has ended during the question, waitingFor and the job are left as
    // they are.
    if (waitingFor == reason && !confirmStop(reason))
        return;
    // Taken and cleared in one step before the close below, because that close can lead back into
    // this method, and the second call must find nothing left to cancel.
    const WaitDialogReason operation = std::exchange(waitingFor, WaitDialogReason::NoReason);
    view->closeWaitDialog();
    // After endWaiting has closed the dialog of a backup, the reason is BackingUpEeprom but the
    // operation is NoReason. They differ, so a job that ended by itself is not cancelled
    // afterwards.
    if (operation != reason)
        return;
    switch (operation) {
    // A firmware update and a restore need more than a cancel: their own methods also tell the
    // operator in what state the device is left.
    case WaitDialogReason::UpdatingFirmware:
        stopFirmwareUpdate();
        break;
    case WaitDialogReason::RestoringEeprom:
        stopRestore();
        break;
    case WaitDialogReason::ReadingLog:
        // The button is the only thing special to the log read; after it the job is cancelled like
        // the others.
        view->setReadLogEnabled(true);
        [[fallthrough]];
    case WaitDialogReason::WritingToEeprom:
    case WaitDialogReason::BackingUpEeprom:
    case WaitDialogReason::LoadingProfile:
    case WaitDialogReason::SavingProfile:
    case WaitDialogReason::ExportingMeasurements:
    case WaitDialogReason::PreparingMeasurements:
        if (job)
            job->cancel();
        break;
    // The clock is set by quietOperation and not by job, so there is nothing to cancel here.
    // Closing the dialog leaves the procedure running, and its callback still tells the outcome.
    case WaitDialogReason::SettingClock:
    case WaitDialogReason::NoReason:
        break;
    }
}

// Stopping half-way leaves the device worse off than either end: it goes on unless the operator says so.
bool MainWindowController::confirmStop(WaitDialogReason reason)
{
    // Stays empty for operations that may stop without a question. That includes a restore whose
    // blocks are all written and which is only being read back, as stopping it no longer leaves
    // the EEPROM half written.
    QString question;
    if (reason == WaitDialogReason::RestoringEeprom && restoreWriting())
        question = tr("Stop the restore? The EEPROM will be left partly written.");
    // The count of accepted pieces decides what is at stake: at 0 the old firmware is still whole,
    // from 1 on the image in the device is incomplete.
    if (const auto *update = qobject_cast<const FirmwareUpdateProcedure *>(job.data()))
        question = update->piecesAccepted() > 0
            ? tr("Stop the firmware update? The device will be left with an incomplete image and must be "
                 "updated again before it runs.")
            : tr("Stop the firmware update? The device's firmware has not been changed yet.");
    if (question.isEmpty())
        return true;
    // The operation goes on while the question is open, and may end meanwhile.
    return ask(operationName(reason), question) && waitingFor == reason && job;
}

// False once all blocks are written, although the restore still runs to read them back, and false
// when the current job is another one or there is none, as qobject_cast then gives null.
bool MainWindowController::restoreWriting() const
{
    const auto *restore = qobject_cast<const EepromRestoreProcedure *>(job.data());
    return restore && restore->blocksWritten() < EepromRestoreProcedure::blockCount;
}

void MainWindowController::stopRestore()
{
    const auto *restore = qobject_cast<const EepromRestoreProcedure *>(job.data());
    if (!restore)
        return;
    // The count is taken before the cancel, since the procedure is not to be used after it. It
    // chooses the message: below blockCount the EEPROM is partly written, at blockCount it is
    // complete but not compared with the file.
    const int written = restore->blocksWritten();
    const QString fileName = settings->value(QStringLiteral("eeprom filename")).toString();
    job->cancel();
    if (written < EepromRestoreProcedure::blockCount)
        tell(QMessageBox::Warning,
             tr("The restore was stopped after %1 of %2 blocks: the EEPROM of %3 is partly "
                "written. Restore it again from %4 before the device is used.")
                 .arg(written)
                 .arg(EepromRestoreProcedure::blockCount)
                 .arg(deviceDetails.serial, fileName));
    else
        tell(QMessageBox::Warning,
             tr("The EEPROM of %1 was written in full, but reading it back was stopped: it is "
                "not known whether the device holds exactly %2.")
                 .arg(deviceDetails.serial, fileName));
}

void MainWindowController::stopFirmwareUpdate()
{
    const auto *update = qobject_cast<const FirmwareUpdateProcedure *>(job.data());
    // Read before the cancel, while the procedure still stands. If the job is no firmware update
    // the state stays empty: the connection is then still taken down, but no message is shown.
    const QString state = update ? update->deviceState() : QString();
    if (job)
        job->cancel();
    // The device was told to restart and the polls are stopped: connect again to go on.
    onDisconnectClicked();
    if (!state.isEmpty())
        tell(QMessageBox::Warning, tr("The firmware update was stopped. %1").arg(state));
}
