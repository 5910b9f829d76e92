// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/configurationprofile.h"
#include "catalogue/devicedefinition.h"
#include "common/displayunits.h"
#include "common/jobresult.h"
#include "common/logvalue.h"
#include "common/measurementdefinition.h"
#include "common/measurementstate.h"
#include "procedures/connectprocedure.h"
#include "serial/serialporttypes.h"
#include "storage/devicedetails.h"
#include "storage/localstoragehandler.h"
#include "ui/graphsettings.h"
#include "ui/waitdialogreason.h"

#include <QDateTime>
#include <QMap>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <functional>
#include <limits>

class Job;
class FirmwareUpdateProcedure;
class ReadLogProcedure;
class LocalStorage;
struct ExportSelection;
struct MeasurementRecord;
class MainWindowInterface;
class SerialPortHandlerInterface;
class SettingsInterface;

// Turns the operator's intents and the device's reports into device operations, view updates
// and stored measurements.
class MainWindowController : public QObject
{
    Q_OBJECT
public:
    // Each is read from the device at every synchronisation: a catalogue could list any number.
    static constexpr int maxConfigurationItems = 256;
    // Connecting is given up when this long has passed since the device's last useful answer.
    static constexpr int connectBoundMs = 15000;
    // A device that has said nothing for this long is asked something cheap, to find a hang between polls.
    static constexpr int heartbeatMs = 5000;
    static constexpr int heldPollsRetryMSecs = 10000;

    MainWindowController(MainWindowInterface *view, SerialPortHandlerInterface *handler,
                         SettingsInterface *settings, LocalStorage *storage, QObject *parent = nullptr);

    // The catalogue named by the operator; without one it is looked for (CatalogueLocator).
    void setCatalogueFile(const QString &file);
    // False when the program cannot run (no directory for the measurement database).
    bool initialize();

signals:
    void measurementAvailabilityPollStarted();
    void measurementPollStarted();

public slots:
    void onConnected();
    void onError(QString reason);
    void onDataRead(QString name, QString value);
    void onMeasurementsRead(QDateTime timestamp, QMap<QString, QString> values);
    void onActionFinished(SerialPortActionType action, QVariant result);
    void onAllJobsDone();
    void onValueRead(SerialPortValueType type, QVariant value);
    void onConnectClicked(QString portName);
    void onSynchronizeClicked();
    void onValueChanged(QString name, QString newValue);
    void onPollutantUnitIndexChanged(int index);
    void onTemperatureUnitIndexChanged(int index);
    void onStartReadingLogClicked();
    void onSaveLogClicked(const QStringList &titles, const QVector<LogValue> &logData);
    void onWaitDialogCancelled(WaitDialogReason reason);
    void onEraseLogClicked();
    void onWriteToEepromClicked();
    void onLoadSettingsClicked();
    void onDisconnectClicked();
    // The operator's Disconnect: values not yet written are asked about first.
    void onDisconnectRequested();
    void onExportLocalMeasurementsToCsv();
    void onShowGraphClicked();
    void onSynchroniceClockClicked();
    void onGraphDialogClosed();
    void onUpdateFirmwareClicked();
    void onBackupEepromClicked();
    void onRestoreEepromClicked();
    void onSaveConfigurationProfileClicked();
    void onMeasurementTimer();
    void onMeasurementAvailabilityTimer();
    void onDisconnectTimer();
    void onConnectionLost(QString reason);
    void onConnectFailed(QString reason);
    void onReconnectTimer();
    void onAnsweringChanged(bool answering);
    void onCancelConnectClicked();
    void onConnectTimer();
    void onHeartbeatTimer();
    void onHeldPollsTimer();

private:
    void connectTimers();
    void connectView();
    void connectHandler();

    bool loadConfiguration(const QString &path);
    void boundConfigurationItems(const QString &path);
    bool selectModel(const QString &model);
    void restoreUnitSelection();

    bool ensureStorageDirectory();
    bool useStoredStorageDirectory();
    bool useDefaultStorageDirectory();
    bool askForStorageDirectory();
    bool useStorageDirectory(const QString &directory, bool warnOnFailure);
    void prepareStoredMeasurements();
    static QString databaseFilePath(const QString &directory);

    bool attachPort(const QString &portName);
    void beginConnecting(const QString &portName);
    // Turns the device's debug output off, on a port opened anew or on the one open, then identifies it.
    void prepareDevice(ConnectProcedure::Port port);
    void endConnecting();
    // Drops the connection's and the identification's procedures under way.
    void cancelIdentifying();
    // Each answer while connecting gives the rest of the synchronisation its bound again.
    void noteConnectProgress();
    void giveUpConnecting(const QString &reason);
    // Leaves a device that is not supported or not identified, disconnected and forgotten.
    void refuseDevice(const QString &text);
    void startMeasurementPolling();
    QString portAccessHint() const;
    QString withPortAccessHint(const QString &text) const;

    void updateMeasurementState(const QString &text);
    void reportStorage(LocalStorageHandler::Result result);
    void reportLateStore(const LocalStorageHandler::LateStore &late);
    void tellPollsLost(int polls);
    // The measurement server's state in the status bar, a refusal once in a box too.
    void reportServer();
    void updateDeviceHealth(const QString &text);

    // Shows the wait dialog for an operation; returns when the dialog closes.
    void showWaitDialog(WaitDialogReason reason, const QString &title, bool determinate);
    // The operation is over: closing the dialog cancels nothing any more.
    void endWaiting();
    void finishLogRead();
    static QString operationName(WaitDialogReason reason);

    QByteArray readFileWithDialog(const QString &caption, const QString &settingsKey, const QString &filter,
                                  const QString &fileKind,
                                  qint64 maxSize = std::numeric_limits<qint64>::max());
    // The last file under settingsKey, else defaultName in the folder used last, else in the user's
    // documents or home; with keepLastName false, always defaultName in that folder.
    QString chooseSaveFileName(const QString &defaultName, const QString &settingsKey, const QString &caption,
                               const QString &filter, bool keepLastName = true);
    QString startFolder(const QString &settingsKey) const;
    void rememberFile(const QString &settingsKey, const QString &fileName);
    QString backupFileSuggestion() const;
    // The serial a backup's name tells, MODEL_SERIAL_DATE.dat, or empty.
    static QString backupSerial(const QString &fileName);
    bool confirmBackupOfAnotherDevice(const QString &fileName);
    // Values the device took but has not written are lost by operation: asks first, then goes on
    // (having written them, if so answered), or leaves everything as it is.
    void settleUnwritten(const QString &operation, const std::function<void()> &proceed);
    bool mayClose();
    // Polls another program's lock still holds back are lost by quitting: the operator says whether to.
    bool mayLoseHeldPolls();
    // True when committed; told otherwise.
    bool onCommitEnded(const JobResult &result);
    void updateFirmware();
    void restoreEeprom();
    QByteArray readFirmwareFile();
    void writeEepromBackup(const QString &fileName, const QByteArray &image);
    bool attachPortForFirmwareUpdate();
    void showFirmwareTransfer();
    void onFirmwareUpdateEnded(const FirmwareUpdateProcedure &update, const JobResult &result);

    // The graph's ranges per value axis as the preferences keep them, and back.
    static QStringList valueRangesText(const ValueRanges &ranges);
    static ValueRanges valueRanges(const QStringList &items);

    void onMeasurementsExported(const QString &fileName, qint64 rows, const JobResult &result);

    using JobStep = std::function<void(const JobResult &)>;
    // Runs a job under the wait dialog; then has its result, unless it was cancelled.
    void runJob(Job *started, WaitDialogReason reason, const QString &title, bool determinate, JobStep then);
    // The same without the wait dialog, for work the window goes on beside.
    void runQuietJob(Job *started, JobStep then);
    // The catalogue entry of the connected device; told and null when there is none.
    const DeviceDefinition *connectedModel();
    void applyProfile(const QString &fileName, const DeviceDefinition &definition,
                      const QVector<ConfigurationProfile::Value> &values);
    void showConfigurationRead(const QString &fileName, int count, const JobResult &result);
    void writeProfile(const QString &fileName, const QVector<ConfigurationProfile::Value> &values);
    void onEepromRestored(const QString &fileName, const JobResult &result);
    // Asked before an operation that stopping would leave half-done is cancelled; true to cancel it.
    bool confirmStop(WaitDialogReason reason);
    bool restoreWriting() const;
    // Cancel an operation under way and say what it left behind.
    void stopRestore();
    void stopFirmwareUpdate();
    void onLogReadEnded(const ReadLogProcedure &read, const JobResult &result);
    void onDataWritten(const QString &name, const QString &value);
    void onSetValueFailed();

    // After a lost line, or a restart of the device on the port: connects again by itself once its
    // port is back and the device answers.
    void watchLostPort(const QString &port, bool restarted = false);
    void stopReconnecting();
    static bool portPresent(const QString &port);
    enum class Link { Connecting, Connected, Silent, Lost, Disconnected };
    // The port and its link in the status bar: the one place a lost line or a silence is told unasked.
    void showLink(Link link, const QString &reason = QString());
    // "No answer from Z5452902 on /dev/ttyUSB0 since 10:25:13", for a device that stopped answering.
    QString silenceText() const;
    // While the device is silent, a result without an answer says since when.
    JobResult inDeviceWords(JobResult result) const;
    // A failure without an answer, which the facade reports to nobody.
    void tellNoAnswer(const QString &operation, const JobResult &result);
    // A box waits for the operator; one already open takes no second: the next is held back and shown once
    // the open one has closed, one at a time.
    void tell(QMessageBox::Icon icon, const QString &text);
    // The outcome of an operation of the operator's in the status bar's message, held back as a box is.
    void tellOutcome(const QString &text);
    // A question is such a box too.
    bool ask(const QString &title, const QString &text);
    // Runs show, a box or a question the operator answers, then shows what was held back meanwhile.
    void whileBoxOpen(const QString &text, const std::function<void()> &show);
    void hold(QMessageBox::Icon icon, const QString &text);
    // Shown until the device answers again.
    void showFault(const QString &text);
    void clearFault();
    // The operator waits for an operation of theirs, or for the device they chose to connect.
    bool operatorWaits() const;

    MainWindowInterface *view;
    SerialPortHandlerInterface *handler;
    SettingsInterface *settings;
    bool synchronizing = true;
    QTimer measurementTimer;
    QTimer availabilityTimer;
    QTimer reconnectTimer;
    QTimer connectTimer;
    QTimer heartbeatTimer;
    // Tries the polls held back by another program's lock again between the polls.
    QTimer heldPollsTimer;
    // Why the device's last reply was refused while connecting, if one was.
    QString connectRefusal;
    QString lostPort;
    bool lostPortWentAway = false;
    // A connection made by itself, not by the operator: its failure is no news.
    bool reconnecting = false;
    // The connected device left a job unanswered, and has not answered since.
    bool deviceSilent = false;
    bool boxOpen = false;
    // The text of the box or question open, if one is.
    QString openBoxText;
    // What was told while a box was open, in turn; NoIcon for an outcome in the status bar's message.
    QVector<QPair<QMessageBox::Icon, QString>> heldBack;
    bool faultShown = false;
    QString catalogueFile;
    DeviceDetails deviceDetails;
    MeasurementState measurementState;
    LocalStorageHandler storageHandler;
    QVector<MeasurementDefinition> measurementTypes;
    DisplayUnits displayUnits;
    QMap<QString, DeviceDefinition> catalogue;
    // Why the catalogue is empty, when it failed to load.
    QString catalogueError;
    // Polls that could not be stored since the first of them, this connection.
    int unstoredPolls = 0;
    QDateTime unstoredSince;
    // The status bar says that names beyond the bound are not stored.
    bool namesLineShown = false;
    // Held polls stored since the lock first held one back.
    int storedLate = 0;
    ServerStatus::State serverState = ServerStatus::State::None;
    bool serverRefusalTold = false;
    // The operation the open wait dialog stands for; NoReason once it has ended.
    WaitDialogReason waitingFor = WaitDialogReason::NoReason;
    // The job that the wait dialog stands for, if any.
    QPointer<Job> job;
    // An operation of the operator's that runs without the wait dialog, while it runs.
    QPointer<Job> quietOperation;
    // Connecting and identifying the device, while they run.
    QPointer<Job> connecting;
    QPointer<Job> identifying;
    bool awaitingFirstAnswer = false;
    // Configuration edits sent and not yet answered by the device, in the order sent: the device answers
    // them in turn.
    QStringList editsSent;
    // Why the device refused the last value set, until that set's failure is reported.
    QString setRefusal;
    // Configuration values the device took and keeps only until they are written to its EEPROM.
    QSet<QString> unwrittenValues;
    // The connected device's catalogue entry, as it names its model; empty until it has.
    QString deviceModel;
};
