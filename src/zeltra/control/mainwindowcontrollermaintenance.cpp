#include "control/mainwindowcontroller.h"

// The maintenance operations (log, EEPROM, clock, firmware) and the CSV exports are not offered yet;
// their slots exist so that the window's controls are wired from the start.

void MainWindowController::onLogRead(QStringList, QVector<LogValue>) { }

void MainWindowController::onActionFinished(SerialPortActionType, QVariant) { }

void MainWindowController::onActionFailed(SerialPortActionType) { }

void MainWindowController::onLogReadProgress(int) { }

void MainWindowController::onEepromBlockReadProgress(int) { }

void MainWindowController::onEepromBlockWriteProgress(int) { }

void MainWindowController::onStartReadingLogClicked() { }

void MainWindowController::onWaitDialogCancelled(WaitDialogReason) { }

void MainWindowController::onEraseLogClicked() { }

void MainWindowController::onWriteToEepromClicked() { }

void MainWindowController::onExportLocalMeasurementsToCsv() { }

void MainWindowController::onSynchroniceClockClicked() { }

void MainWindowController::onUpdateFirmwareClicked() { }

void MainWindowController::onBackupEepromClicked() { }

void MainWindowController::onRestoreEepromClicked() { }
