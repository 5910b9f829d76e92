// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/mainwindowcontroller.h"

#include "catalogue/configurationloader.h"
#include "common/cataloguelocator.h"
#include "common/job.h"
#include "preferences/settingsinterface.h"
#include "serial/serialporthandlerinterface.h"
#include "ui/mainwindowinterface.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// Wires the main window's controller to its view, its serial port handler and its timers, then
// prepares what the program needs to run. The constructor sets up timers and connections;
// initialize comes after it, and after setCatalogueFile if a catalogue is named. It loads the
// device catalogue, hands the first model to the view, restores the units and opens the
// measurement database. A failed catalogue is reported and survived, while having no usable
// directory makes initialize return false. The catalogue, its error text and the storage handler
// are shared by these steps.
MainWindowController::MainWindowController(MainWindowInterface *view, SerialPortHandlerInterface *handler,
                                           SettingsInterface *settings, LocalStorage *storage,
                                           QObject *parent)
    : QObject(parent)
    , view(view)
    , handler(handler)
    , settings(settings)
    , measurementTimer(this)
    , availabilityTimer(this)
    , reconnectTimer(this)
    , connectTimer(this)
    , heartbeatTimer(this)
    , storageHandler(storage)
{
    // Named children, so the polls can be inspected from outside.
    measurementTimer.setObjectName(QStringLiteral("measurementTimer"));
    // In milliseconds: measurements are polled every minute, their availability every five
    // minutes, and a lost port is tried every second. Setting an interval does not start a timer.
    measurementTimer.setInterval(60000);
    availabilityTimer.setObjectName(QStringLiteral("availabilityTimer"));
    availabilityTimer.setInterval(300000);
    reconnectTimer.setObjectName(QStringLiteral("reconnectTimer"));
    reconnectTimer.setInterval(1000);
    connectTimer.setObjectName(QStringLiteral("connectTimer"));
    // The bound on connecting runs out once for each start; the other timers repeat until they are
    // stopped.
    connectTimer.setSingleShot(true);
    connectTimer.setInterval(connectBoundMs);
    heartbeatTimer.setObjectName(QStringLiteral("heartbeatTimer"));
    heartbeatTimer.setInterval(heartbeatMs);
    connectTimers();
    connectView();
    connectHandler();
}

void MainWindowController::connectTimers()
{
    connect(&measurementTimer, &QTimer::timeout, this, &MainWindowController::onMeasurementTimer);
    connect(&availabilityTimer, &QTimer::timeout, this,
            &MainWindowController::onMeasurementAvailabilityTimer);
    connect(&reconnectTimer, &QTimer::timeout, this, &MainWindowController::onReconnectTimer);
    connect(&connectTimer, &QTimer::timeout, this, &MainWindowController::onConnectTimer);
    connect(&heartbeatTimer, &QTimer::timeout, this, &MainWindowController::onHeartbeatTimer);
    connect(&heldPollsTimer, &QTimer::timeout, this, &MainWindowController::onHeldPollsTimer);
    // The one interval set outside the constructor's body: ten seconds between tries.
    heldPollsTimer.setInterval(heldPollsRetryMSecs);
}

// By signature text: the view is known only by its interface, which is no QObject.
void MainWindowController::connectView()
{
    // The object behind the view has to derive from QObject as well as from the interface, else
    // this is null and no connection below is made. Qt matches the signatures at run time: a
    // renamed signal or a changed parameter type still compiles, and shows only as a warning and a
    // dead button. Parameters are written without const and reference, the form Qt normalises them
    // to.
    const QObject *source = dynamic_cast<QObject *>(view);
    connect(source, SIGNAL(synchronizeClicked()), this, SLOT(onSynchronizeClicked()));
    connect(source, SIGNAL(connectClicked(QString)), this, SLOT(onConnectClicked(QString)));
    connect(source, SIGNAL(cancelConnectClicked()), this, SLOT(onCancelConnectClicked()));
    // To onDisconnectRequested and not onDisconnectClicked, so that the operator is first asked
    // about values not yet written to the device.
    connect(source, SIGNAL(disconnectClicked()), this, SLOT(onDisconnectRequested()));
    connect(source, SIGNAL(valueChanged(QString, QString)), this, SLOT(onValueChanged(QString, QString)));
    connect(source, SIGNAL(startReadingLogClicked()), this, SLOT(onStartReadingLogClicked()));
    connect(source, SIGNAL(saveLogClicked(QStringList, QVector<LogValue>)), this,
            SLOT(onSaveLogClicked(QStringList, QVector<LogValue>)));
    connect(source, SIGNAL(waitDialogCancelled(WaitDialogReason)), this,
            SLOT(onWaitDialogCancelled(WaitDialogReason)));
    connect(source, SIGNAL(eraseLogClicked()), this, SLOT(onEraseLogClicked()));
    connect(source, SIGNAL(writeToEepromClicked()), this, SLOT(onWriteToEepromClicked()));
    connect(source, SIGNAL(loadSettingsClicked()), this, SLOT(onLoadSettingsClicked()));
    connect(source, SIGNAL(exportLocalMeasurementsToCsvClicked()), this,
            SLOT(onExportLocalMeasurementsToCsv()));
    connect(source, SIGNAL(pollutantUnitIndexChanged(int)), this, SLOT(onPollutantUnitIndexChanged(int)));
    connect(source, SIGNAL(temperatureUnitIndexChanged(int)), this, SLOT(onTemperatureUnitIndexChanged(int)));
    connect(source, SIGNAL(showGraphClicked()), this, SLOT(onShowGraphClicked()));
    connect(source, SIGNAL(synchronizeClockClicked()), this, SLOT(onSynchroniceClockClicked()));
    connect(source, SIGNAL(graphDialogClosed()), this, SLOT(onGraphDialogClosed()));
    connect(source, SIGNAL(updateFirmwareClicked()), this, SLOT(onUpdateFirmwareClicked()));
    connect(source, SIGNAL(backupEepromClicked()), this, SLOT(onBackupEepromClicked()));
    connect(source, SIGNAL(restoreEepromFromBackupClicked()), this, SLOT(onRestoreEepromClicked()));
    connect(source, SIGNAL(saveConfigurationProfileClicked()), this,
            SLOT(onSaveConfigurationProfileClicked()));
}

void MainWindowController::connectHandler()
{
    using Handler = SerialPortHandlerInterface;
    connect(handler, &Handler::error, this, &MainWindowController::onError);
    connect(handler, &Handler::allJobsDone, this, &MainWindowController::onAllJobsDone);
    connect(handler, &Handler::dataRead, this, &MainWindowController::onDataRead);
    connect(handler, &Handler::measurementsRead, this, &MainWindowController::onMeasurementsRead);
    connect(handler, &Handler::valueRead, this, &MainWindowController::onValueRead);
    connect(handler, &Handler::actionFinished, this, &MainWindowController::onActionFinished);
    connect(handler, &Handler::connectionLost, this, &MainWindowController::onConnectionLost);
    connect(handler, &Handler::connectFailed, this, &MainWindowController::onConnectFailed);
    connect(handler, &Handler::dataWritten, this, &MainWindowController::onDataWritten);
    connect(handler, &Handler::answeringChanged, this, &MainWindowController::onAnsweringChanged);
    // The reason arrives apart from the failure itself, so it is kept for whoever reports that. A
    // refused set is kept a second time, since setRefusal must not pick up the refusal of another
    // job.
    connect(handler, &Handler::replyRefused, this, [this](SerialPortJobType type, const QString &reason) {
        connectRefusal = reason;
        if (type == JobSetValue)
            setRefusal = reason;
    });
    // Slots of one signal run in the order they were connected, so onDataRead, onValueRead and
    // onDataWritten have handled an answer before the connecting bound is renewed here. Moving
    // these lines up would reverse that.
    connect(handler, &Handler::connected, this, &MainWindowController::noteConnectProgress);
    connect(handler, &Handler::dataRead, this, &MainWindowController::noteConnectProgress);
    connect(handler, &Handler::valueRead, this, &MainWindowController::noteConnectProgress);
    connect(handler, &Handler::dataWritten, this, &MainWindowController::noteConnectProgress);
    // A fault passes with the next poll, or with the first answer of a device that was silent.
    connect(handler, &Handler::measurementsRead, this, &MainWindowController::clearFault);
    connect(handler, &Handler::connected, this, &MainWindowController::clearFault);
    // Falling silent leaves a fault on show; only the change back to answering clears it.
    connect(handler, &Handler::answeringChanged, this, [this](bool answering) {
        if (answering)
            clearFault();
    });
    // "Set to UTC" waits for the synchronisation's clock read, which may never come.
    connect(handler, &Handler::jobFailed, this, [this](SerialPortJobType type) {
        // Both conditions are needed: the clock is read at other times too, and its failure then
        // must not close a dialog that stands for another operation.
        if (type == JobReadDate && waitingFor == WaitDialogReason::SettingClock)
            endWaiting();
        if (type == JobSetValue)
            onSetValueFailed();
    });
}

void MainWindowController::setCatalogueFile(const QString &file)
{
    // Takes effect when initialize locates the catalogue, so it has to be set before that.
    catalogueFile = file;
}

bool MainWindowController::initialize()
{
    // The guard holds a bare pointer to this controller, so the view must not ask it once the
    // controller is gone.
    view->setCloseGuard([this] { return mayClose(); });
    view->refreshPortList(settings->value(QStringLiteral("serial port")).toString());
    // A missing catalogue only costs the device support, not the program.
    const QString cataloguePath = CatalogueLocator::locate(catalogueFile);
    if (cataloguePath.isEmpty()) {
        catalogueError = tr("No device catalogue found. Looked for:\n%1")
                             .arg(CatalogueLocator::searchedPlaces().join(QLatin1Char('\n')));
        tell(QMessageBox::Critical, catalogueError);
    } else {
        loadConfiguration(cataloguePath);
    }
    restoreUnitSelection();
    // The one step that can stop the program: false here means that the operator gave up choosing
    // a directory.
    if (!ensureStorageDirectory())
        return false;
    reportServer();
    return true;
}

bool MainWindowController::loadConfiguration(const QString &path)
{
    catalogue.clear();
    catalogueError.clear();
    ConfigurationLoader loader;
    // Two failures end in an empty catalogue: the loader reports an error, or it reads a file that
    // describes no model. The flag is kept to tell them apart in the message below.
    const bool loaded = loader.load(catalogue, path);
    if (!loaded)
        // Models read before a failure are no catalogue to rely on.
        catalogue.clear();
    QSet<QString> names;
    QMap<QString, QString> units;
    for (const DeviceDefinition &model : qAsConst(catalogue)) {
        for (const MeasurementDefinition &measurement : model.measurements)
            names.insert(measurement.name);
        // Models are visited in key order, and a name that several of them use keeps the unit of
        // the last one.
        units.insert(LocalStorageHandler::unitsOf(model.measurements));
    }
    // Handed over before the outcome is looked at, so that after a failed load the storage has
    // empty sets and not those of an earlier catalogue.
    storageHandler.setKnownNames(names);
    storageHandler.setUnits(units);
    if (!catalogue.isEmpty()) {
        view->setCatalogueFile(QFileInfo(path).absoluteFilePath());
        // Has to come before selectModel, which passes the configuration items on to the view; cut
        // later, the view would still have the full list.
        boundConfigurationItems(path);
        // The first key in sort order, chosen without regard to any device, so that the view has
        // measurement types and items to show.
        return selectModel(catalogue.firstKey());
    }
    catalogueError = tr("Failed to load configuration from file %1: %2")
                         .arg(QFileInfo(path).absoluteFilePath(),
                              loaded ? tr("It describes no device model.") : loader.errorString());
    tell(QMessageBox::Critical, catalogueError);
    return false;
}

void MainWindowController::boundConfigurationItems(const QString &path)
{
    QStringList models;
    // Iterates without const because the lists are cut in place: of 300 items, the first 256 stay
    // and 44 go. The models are collected, so that one box names them together.
    for (auto it = catalogue.begin(); it != catalogue.end(); ++it) {
        if (it->configurationItems.size() > maxConfigurationItems) {
            models << it.key();
            it->configurationItems.resize(maxConfigurationItems);
        }
    }
    if (models.isEmpty())
        return;
    tell(QMessageBox::Warning,
         tr("The catalogue %1 lists more than %2 configuration items for %3; only the first %2 "
            "are shown and read from the device.")
             .arg(path)
             .arg(maxConfigurationItems)
             .arg(models.join(QStringLiteral(", "))));
}

bool MainWindowController::selectModel(const QString &model)
{
    // Looked up with constFind, as operator[] would add an empty model under an unknown name. An
    // unknown model leaves the view and measurementTypes as they were.
    const auto entry = catalogue.constFind(model);
    if (entry == catalogue.constEnd())
        return false;
    measurementTypes = entry->measurements;
    view->setMeasurementTypes(measurementTypes);
    view->setConfigurationItems(entry->configurationItems);
    return true;
}

void MainWindowController::restoreUnitSelection()
{
    // A setting that was never saved converts to 0, which selects the first unit.
    view->setPollutantUnitIndex(settings->value(QStringLiteral("pollutant unit")).toInt());
    view->setTemperatureUnitIndex(settings->value(QStringLiteral("temperature unit")).toInt());
}

bool MainWindowController::ensureStorageDirectory()
{
    // Tried in turn until one succeeds, so the operator is asked only when neither the stored
    // directory nor a default one can be used.
    return useStoredStorageDirectory() || useDefaultStorageDirectory() || askForStorageDirectory();
}

bool MainWindowController::useStoredStorageDirectory()
{
    const QString directory = settings->value(QStringLiteral("local storage path")).toString();
    // A stored directory that no longer opens is passed over without a box, since the defaults
    // come next.
    return !directory.isEmpty() && useStorageDirectory(directory, false);
}

bool MainWindowController::useDefaultStorageDirectory()
{
    // In order of preference: the home directory itself is used only if the application's data
    // folder fails.
    const QStandardPaths::StandardLocation locations[]
        = { QStandardPaths::AppDataLocation, QStandardPaths::HomeLocation,
            QStandardPaths::AppLocalDataLocation };
    for (QStandardPaths::StandardLocation location : locations) {
        // The application's own folders do not exist before the first run.
        const QString directory = QStandardPaths::writableLocation(location);
        // mkpath also succeeds for a folder that exists already; whether the database can be kept
        // there is decided by opening it.
        if (QDir().mkpath(directory) && useStorageDirectory(directory, false))
            return true;
    }
    return false;
}

bool MainWindowController::askForStorageDirectory()
{
    tell(QMessageBox::Information,
         tr("%1 automatically stores measurements to disk. Please select a directory where the "
            "measurements can be stored.")
             .arg(tr("Zelto Tool")));
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    // Left in two ways: a directory that works, or a cancelled dialog. A directory that fails is
    // reported by useStorageDirectory, and the question comes again.
    forever
    {
        const QString directory = view->getExistingDirectory(tr("Choose where to store measurements"), home);
        if (directory.isEmpty()) {
            tell(QMessageBox::Critical,
                 tr("Unable to write measurements to disk. Unable to write to default location: "
                    "%1 and no replacement directory was chosen. Exiting!")
                     .arg(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
            // Passed up through ensureStorageDirectory, so that initialize fails as well.
            return false;
        }
        if (useStorageDirectory(directory, true))
            return true;
    }
}

bool MainWindowController::useStorageDirectory(const QString &directory, bool warnOnFailure)
{
    // Opening the database is the test of a directory. The path is saved only after it succeeds,
    // so a directory that fails here does not replace the stored one. A default directory is saved
    // as well, and is the first one tried at the next start.
    if (storageHandler.open(databaseFilePath(directory))) {
        settings->setValue(QStringLiteral("local storage path"), directory);
        view->setDatabaseFile(databaseFilePath(directory));
        prepareStoredMeasurements();
        return true;
    }
    if (warnOnFailure) {
        // The storage is asked for its failure text right after the failed open, before another
        // attempt can change it.
        tell(QMessageBox::Critical,
             tr("Unable to write measures to %1. Please choose another directory.")
                 .arg(storageHandler.storage()->failureText()));
    }
    return false;
}

// A file of an earlier version is summarised for the graph once, under the progress dialog: a year
// takes seconds. Cancelled, it goes on at the next start.
void MainWindowController::prepareStoredMeasurements()
{
    // Null means that there is nothing to summarise, and no dialog appears.
    Job *upgrade = storageHandler.storage()->makeSummaryUpgrade(this);
    if (!upgrade)
        return;
    runJob(upgrade, WaitDialogReason::PreparingMeasurements,
           tr("Preparing the stored measurements for the graph, once..."), true,
           [this](const JobResult &result) {
               // A failed upgrade is only a warning: the database is open, and useStorageDirectory
               // returns true all the same. After a cancel this is not called.
               if (!result.succeeded())
                   tell(QMessageBox::Warning, result.errorText);
           });
}

QString MainWindowController::databaseFilePath(const QString &directory)
{
    // cleanPath removes the doubled separator when the directory already ends in one: /data/ gives
    // /data//measurements.db, then /data/measurements.db. The native form comes last because
    // cleanPath works with forward slashes.
    return QDir::toNativeSeparators(
        QDir::cleanPath(directory + QDir::separator() + QStringLiteral("measurements.db")));
}
