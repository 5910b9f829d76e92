// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/logviewdialog.h"
#include "ui/mainwindowinterface.h"
#include "ui/measurementgraph.h"
#include "ui/waitdialog.h"

#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

class QAbstractButton;
class QAction;
class QShortcut;
class SettingsInterface;

namespace Ui
{
class MainWindow;
}

// The program's window: shows what the controller tells it and raises the operator's intents.
class MainWindow : public QMainWindow, public MainWindowInterface
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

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
    void setWaitDialogProgress(int percent) override;
    void showLog(const QStringList &titles, const QVector<LogValue> &entries,
                 const QString &problem) override;
    void setWaitDialogNote(const QString &text) override;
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
    void setCloseGuard(std::function<bool()> guard) override;
    void showStatusMessage(const QString &text) override;
    void setCatalogueFile(const QString &path) override;
    void setDatabaseFile(const QString &path) override;
    void setServerStatus(const QString &text, bool problem) override;
    void setServerConnection(const QString &text) override;
    void setDeviceAnswering(bool answering, const QString &warning) override;
    void clearDevice() override;
    void setConfigurationValueSent(const QString &alias) override;
    void setConfigurationWritten() override;
    void setConfigurationValueRefused(const QString &alias, const QString &reason) override;

    // Selects the port at this system location, listing it first when the system does not.
    void selectPort(const QString &location);
    // The last of the names that occurs inside the preferred port's text; 0 when none does.
    static int preferredPortIndex(const QStringList &portNames, const QString &preferredPort);

    // Where the window and the graph dialog keep their size and position between runs; the
    // window takes its own at once.
    void setPreferences(SettingsInterface *preferences);

signals:
    void synchronizeClicked();
    void connectClicked(QString portName);
    // Connect, pressed again while connecting, or Escape then.
    void cancelConnectClicked();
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

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onConnectClicked();
    void onPollutantUnitChanged(int index);
    void onTemperatureUnitChanged(int index);
    void onDeviceClockTimer();
    void onWaitDialogCancelled();
    void onPortListOpened();
    void onAboutTriggered();
    void onMeasurementDatabaseTriggered();
    void onGraphDialogFinished();
    void onStatusMessageChanged(const QString &text);

private:
    void connectControls();
    void closeDialogs();
    // The status bar's message: what the device is doing, kept until the next state.
    void showDeviceState(const QString &text, const QString &styleSheet);
    void showWaitDialog(WaitDialogReason reason, const QString &title, bool determinate);
    // Device text can be anything: no markup is run, and what would not fit a dialog is cut.
    static QString fitForDialog(const QString &text);
    void connectMenu();
    void bindAction(QAction *action, QAbstractButton *button);
    void showConnectionInMenu(bool connected);
    // Connect is Connect again, after a connection was made, failed or cancelled.
    void endConnecting();
    void fitTables();
    QStringList addSystemPorts();
    // True when the remembered typed path was added, as the first entry.
    bool addTypedPort();
    void rememberTypedPort(const QString &port);
    static QString typedPortKey();
    void placeWaitDialog(const QString &title);
    void saveGeometryOf(const QWidget &widget, const QString &key);
    // Wide enough for every column of both tables, as far as the screen allows.
    void widenForTables();
    // False when nothing was saved, or nothing that restores.
    bool restoreGeometryOf(QWidget &widget, const QString &key);
    QLabel *addStatusLabel(const char *name);
    // What the device showed last: greyed, not cleared, while it is not there or not answering.
    QList<QWidget *> deviceReadings() const;

    Ui::MainWindow *ui;
    QLabel *linkStatus;
    QLabel *faultStatus;
    std::function<bool()> closeGuard;
    // Shown before, or at a size the operator left it at: its width is theirs.
    bool sized = false;
    QLabel *resultStatus;
    QLabel *lastPollStatus;
    QLabel *storageStatus;
    QLabel *serverStatus;
    QTimer resultTimer;
    WaitDialog waitDialog;
    MeasurementGraph graphDialog;
    LogViewDialog logDialog;
    QTimer deviceClockTimer;
    WaitDialogReason waitReason = WaitDialogReason::NoReason;
    SettingsInterface *preferences = nullptr;
    // The menu entry that stands for each button, enabled as the button is.
    QHash<QObject *, QAction *> buttonActions;
    QString catalogueFile;
    QString databaseFile;
    QString serverConnection;
    QShortcut *cancelShortcut;
    bool connecting = false;
    QString connectActionText;
    QString deviceStateText;
};
