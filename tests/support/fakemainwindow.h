// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/mainwindowinterface.h"

#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <functional>

// A view without widgets: remembers what it was told and answers the controller's questions
// with prepared replies. Its signals match the window's, so the same text connections work.
class FakeMainWindow : public QObject, public MainWindowInterface
{
    Q_OBJECT
public:
    using Message = QPair<QMessageBox::Icon, QString>;

    void closeWaitDialog() override;
    void setReadLogEnabled(bool enabled) override;
    void showMessageBox(QMessageBox::Icon icon, const QString &text) override;
    QString getSaveFileName(const QString &caption, const QString &directory, const QString &filter) override;
    QString getOpenFileName(const QString &caption, const QString &directory, const QString &filter) override;
    QString getExistingDirectory(const QString &caption, const QString &directory) override;
    void setHwVersion(const QString &version) override;
    void setSwVersion(const QString &version) override;
    void setSerialNumber(const QString &serial) override;
    void setModelNumber(const QString &model) override;
    void setDeviceHealth(int percent) override;
    void setDeviceClock(const QDateTime &time) override;
    void setConfigurationValue(const QString &alias, const QString &value) override;
    void showMeasurements(const MeasurementMetadata &metadata,
                          const QVector<MeasurementReading> &readings) override;
    QStringList configurationAliases() override;
    void closeAll() override;
    void setConnected(bool connected) override;
    void setDeviceState(MeasurementState state) override;
    void addPort(const QString &text, const QString &location) override;
    void setSelectedPortIndex(int index) override;
    void refreshPortList(const QString &preferredPort) override;
    void setConfigurationItems(const QVector<ConfigurationItem> &items) override;
    void setMeasurementTypes(const QVector<MeasurementDefinition> &definitions) override;
    void setPollutantUnitIndex(int index) override;
    void setTemperatureUnitIndex(int index) override;
    void setConnectEnabled(bool enabled) override;
    void setConnecting(const QString &portName) override;
    void showProgressWaitDialog(WaitDialogReason reason, const QString &title) override;
    void showBusyWaitDialog(WaitDialogReason reason, const QString &title) override;
    bool askYesNo(const QString &title, const QString &text) override;
    void showLog(const QStringList &titles, const QVector<LogValue> &entries,
                 const QString &problem) override;
    void setWaitDialogProgress(int percent) override;
    bool selectMeasurementsToExport(const DeviceDetails &device, LocalStorage *storage,
                                    const QVector<MeasurementDefinition> &definitions,
                                    ExportSelection &out) override;
    void showGraphDialog(const DeviceDetails &device, LocalStorage *storage,
                         const QVector<MeasurementDefinition> &definitions, const DisplayUnits &units,
                         const GraphSettings &settings) override;
    void setDeviceClockRunning(bool running) override;
    void readGraphSettings(GraphSettings &out) override;
    void setDisplayUnits(const DisplayUnits &units) override;
    QString selectedPortName() override;
    void setStorageStatus(const QString &text, bool problem) override;
    void setLinkStatus(const QString &text, bool problem) override;
    void setFaultStatus(const QString &text) override;
    UnwrittenAnswer askAboutUnwritten(const QString &title, const QString &text) override;
    void setCloseGuard(std::function<bool()> guard) override { closeGuard = std::move(guard); }
    void showStatusMessage(const QString &text) override;
    void setCatalogueFile(const QString &path) override;
    void setDatabaseFile(const QString &path) override;
    void setServerStatus(const QString &text, bool problem) override;
    void setServerConnection(const QString &text) override;
    void setConfigurationValueSent(const QString &alias) override;
    void setConfigurationWritten() override;
    void setConfigurationValueRefused(const QString &alias, const QString &reason) override;

    // Names of the operations called, in order.
    QStringList calls;

    // Prepared replies.
    QStringList directoryAnswers; // taken from the front; empty once used up (a cancelled dialog)
    QString saveFileAnswer;
    QString openFileAnswer;
    bool yesNoAnswer = false;
    QStringList aliases;
    QString portName;
    bool exportAccepted = false;
    ExportSelection exportAnswer;
    GraphSettings graphAnswer;
    // The operator presses Save as CSV in the log view as soon as it shows.
    bool saveShownLog = true;

    // What the view was told last.
    QVector<Message> messages;
    ExportSelection exportOffered;
    QString hwVersion;
    QString swVersion;
    QString serialNumber;
    QString modelNumber;
    int deviceHealth = -2;
    QDateTime deviceClock;
    bool deviceClockRunning = false;
    QMap<QString, QString> configurationValues;
    MeasurementMetadata shownMetadata;
    QVector<MeasurementReading> shownReadings;
    bool connected = false;
    bool connectEnabled = true;
    QString connectingTo;
    bool readLogEnabled = true;
    MeasurementState deviceState;
    QString preferredPort;
    QVector<ConfigurationItem> configurationItems;
    QVector<MeasurementDefinition> measurementTypes;
    int pollutantUnitIndex = -1;
    int temperatureUnitIndex = -1;
    DisplayUnits displayUnits;
    GraphSettings shownGraphSettings;
    DeviceDetails shownGraphDevice;
    LocalStorage *shownGraphStorage = nullptr;
    WaitDialogReason waitReason = WaitDialogReason::NoReason;
    QString waitTitle;
    int waitProgress = -1;
    QString storageStatus;
    QString linkStatus;
    QString faultStatus;
    // The most boxes and questions open at once.
    int mostOpenBoxes = 0;
    // Runs once inside the next showMessageBox or askYesNo, as the window's modal box runs the device's
    // reports.
    std::function<void()> whileMessageShown;
    bool linkProblem = false;
    bool storageProblem = false;
    QString serverStatus;
    bool serverProblem = false;
    QString serverConnection;
    QStringList statusMessages;
    QString catalogueFile;
    QString databaseFile;
    // The configuration values marked as waiting for Write to EEPROM.
    QStringList valuesSent;
    // The configuration values marked as not taken by the device, with the reason.
    QMap<QString, QString> valuesRefused;
    // askAboutUnwritten answers this and records its text.
    UnwrittenAnswer unwrittenAnswer = UnwrittenAnswer::GoOn;
    QStringList unwrittenQuestions;
    // Every askYesNo text, in order.
    QStringList questions;
    std::function<bool()> closeGuard;
    // The folder or file each file dialog opened on, in order.
    QStringList dialogStarts;
    QVector<LogValue> shownLog;
    QString shownLogProblem;

    // The window's wait dialog, for tests that need it: every close reports the last reason
    // through waitDialogCancelled (a close inside that report only returns), and a show while
    // none is open runs whileWaiting inside the show call, as the window's modal loop runs the
    // device's reports.
    bool emulateWaitDialog = false;
    // Must be set before the show it is meant for. It may call closeWaitDialog(), in which case
    // the dialog is already closed when the show returns, as with a dialog whose work finished
    // while it was up.
    std::function<void()> whileWaiting;
    // The methods change it only while emulateWaitDialog is set; otherwise it stays false through
    // shows and closes.
    bool waitDialogOpen = false;

private:
    void showWaitDialog(const QString &call, WaitDialogReason reason, const QString &title);
    // Counts the box open while it runs whileMessageShown.
    void whileBoxOpen();

    int openBoxes = 0;

    // True only while closeWaitDialog() emits waitDialogCancelled; it marks a close that comes
    // from inside that report.
    bool waitDialogClosing = false;

signals:
    void synchronizeClicked();
    void connectClicked(QString portName);
    void disconnectClicked();
    void valueChanged(QString name, QString newValue);
    void startReadingLogClicked();
    void saveLogClicked(QStringList titles, QVector<LogValue> entries);
    void showGraphClicked();
    void waitDialogCancelled(WaitDialogReason reason);
    void eraseLogClicked();
    void writeToEepromClicked();
    void loadSettingsClicked();
    void exportLocalMeasurementsToCsvClicked();
    void synchronizeClockClicked();
    void pollutantUnitIndexChanged(int index);
    void temperatureUnitIndexChanged(int index);
    void graphDialogClosed();
    void updateFirmwareClicked();
    void backupEepromClicked();
    void restoreEepromFromBackupClicked();
    void saveConfigurationProfileClicked();
};
