#include "ui/mainwindow.h"

#include "ui/exportmeasurementstocsvdialog.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFileDialog>
#include <QMetaEnum>
#include <QSerialPortInfo>

#include <algorithm>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    connectControls();
    ui->backupEepromButton->hide();
    ui->restoreEepromButton->hide();
    ui->eepromLabel->hide();
    deviceClockTimer.setInterval(1000);
    setConnected(false);
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::connectControls()
{
    connect(ui->writeToEepromButton, &QPushButton::clicked, this, &MainWindow::writeToEepromClicked);
    connect(ui->connectButton, &QPushButton::clicked, this, &MainWindow::onConnectClicked);
    // "Set to UTC" reads everything back before the clock is set: the first connection wins.
    connect(ui->syncClockButton, &QPushButton::clicked, this, &MainWindow::synchronizeClicked);
    connect(ui->disconnectButton, &QPushButton::clicked, this, &MainWindow::disconnectClicked);
    connect(ui->syncClockButton, &QPushButton::clicked, this, &MainWindow::synchronizeClockClicked);
    connect(ui->synchronizeButton, &QPushButton::clicked, this, &MainWindow::synchronizeClicked);
    connect(ui->configuration, &ConfigurationEditor::valueChanged, this, &MainWindow::valueChanged);
    connect(ui->readLogButton, &QPushButton::clicked, this, &MainWindow::startReadingLogClicked);
    connect(ui->eraseLogButton, &QPushButton::clicked, this, &MainWindow::eraseLogClicked);
    connect(ui->exportLocalMeasurementsButton, &QPushButton::clicked, this,
            &MainWindow::exportLocalMeasurementsToCsvClicked);
    connect(ui->buttonShowGraph, &QPushButton::clicked, this, &MainWindow::showGraphClicked);
    connect(ui->loadSettingsButton, &QPushButton::clicked, this, &MainWindow::loadSettingsClicked);
    connect(ui->unit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::onPollutantUnitChanged);
    connect(ui->unitTemperature, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::onTemperatureUnitChanged);
    connect(&waitDialog, &WaitDialog::cancelClicked, this, &MainWindow::onWaitDialogCancelled);
    connect(ui->updateFirmwareButton, &QPushButton::clicked, this, &MainWindow::updateFirmwareClicked);
    connect(&deviceClockTimer, &QTimer::timeout, this, &MainWindow::onDeviceClockTimer);
    connect(&graphDialog, &QDialog::finished, this, &MainWindow::graphDialogClosed);
    connect(ui->restoreEepromButton, &QPushButton::clicked, this,
            &MainWindow::restoreEepromFromBackupClicked);
    connect(ui->backupEepromButton, &QPushButton::clicked, this, &MainWindow::backupEepromClicked);
}

void MainWindow::closeWaitDialog()
{
    waitDialog.close();
}

void MainWindow::setReadLogEnabled(bool enabled)
{
    ui->readLogButton->setEnabled(enabled);
}

void MainWindow::showMessageBox(QMessageBox::Icon icon, const QString &text)
{
    const QString title = tr("Zelto tool");
    switch (icon) {
    case QMessageBox::Information:
        QMessageBox::information(this, title, text);
        break;
    case QMessageBox::Warning:
        QMessageBox::warning(this, title, text);
        break;
    case QMessageBox::Critical:
        QMessageBox::critical(this, title, text);
        break;
    default:
        qDebug() << Q_FUNC_INFO << "Icon type" << QMetaEnum::fromType<QMessageBox::Icon>().valueToKey(icon)
                 << "not supported yet";
        break;
    }
}

QString MainWindow::getSaveFileName(const QString &caption, const QString &directory, const QString &filter)
{
    return QFileDialog::getSaveFileName(this, caption, directory, filter);
}

QString MainWindow::getOpenFileName(const QString &caption, const QString &directory, const QString &filter)
{
    return QFileDialog::getOpenFileName(this, caption, directory, filter);
}

QString MainWindow::getExistingDirectory(const QString &caption, const QString &directory)
{
    return QFileDialog::getExistingDirectory(this, caption, directory, QFileDialog::DontUseNativeDialog);
}

void MainWindow::setHwVersion(const QString &version)
{
    ui->hwVersion->setText(version);
}

void MainWindow::setSwVersion(const QString &version)
{
    ui->swVersion->setText(version);
}

void MainWindow::setSerialNumber(const QString &serial)
{
    ui->serialNumber->setText(serial);
}

void MainWindow::setModelNumber(const QString &model)
{
    ui->modelNumber->setText(model);
}

void MainWindow::setDeviceHealth(int percent)
{
    ui->deviceHealth->setText(percent < 0 ? tr("N/A") : tr("%1%").arg(percent));
}

void MainWindow::setDeviceClock(const QDateTime &time)
{
    ui->deviceClockDateTimeEdit->setDateTime(time.toLocalTime());
}

void MainWindow::setConfigurationValue(const QString &alias, const QString &value)
{
    ui->configuration->setValue(alias, value);
}

void MainWindow::showMeasurements(const MeasurementMetadata &, const QVector<MeasurementReading> &readings)
{
    ui->measurements->updateValues(readings);
    graphDialog.refresh();
}

QStringList MainWindow::configurationAliases()
{
    return ui->configuration->aliases();
}

void MainWindow::closeDialogs()
{
    graphDialog.close();
    waitDialog.close();
}

void MainWindow::closeAll()
{
    closeDialogs();
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    closeDialogs();
    QMainWindow::closeEvent(event);
}

void MainWindow::setConnected(bool connected)
{
    const QList<QWidget *> deviceControls {
        ui->configuration, ui->synchronizeButton, ui->measurements,
        ui->readLogButton, ui->eraseLogButton,    ui->writeToEepromButton,
        ui->deviceHealth,  ui->syncClockButton,   ui->loadSettingsButton
    };
    for (QWidget *control : deviceControls)
        control->setEnabled(connected);
    ui->connectButton->setVisible(!connected);
    ui->disconnectButton->setVisible(connected);
    if (!connected)
        ui->statusBar->clearMessage();
}

void MainWindow::setDeviceState(MeasurementState state)
{
    QString text;
    switch (state) {
    case MeasurementState::WarmingUp:
        text = tr("Device is warming up");
        break;
    case MeasurementState::Ready:
        text = tr("Device is ready for measurements");
        break;
    case MeasurementState::OverTemperature:
        text = tr("Device temperature is over the specified range");
        break;
    case MeasurementState::NotStabilized:
        text = tr("Device has not stabilized yet");
        break;
    case MeasurementState::HardwareError:
        text = tr("Device has hardware error");
        break;
    }
    const bool ready = state == MeasurementState::Ready;
    ui->statusBar->setStyleSheet(ready ? QStringLiteral("QStatusBar { color : green; }")
                                       : QStringLiteral("QStatusBar { color : red; }"));
    ui->statusBar->showMessage(text);
    ui->measurements->setStyleSheet(ready ? QStringLiteral("QTableWidget { color: black}")
                                          : QStringLiteral("QTableWidget { color: red}"));
}

void MainWindow::addPort(const QString &text, const QString &location)
{
    ui->serialPorts->addItem(text, location);
}

void MainWindow::setSelectedPortIndex(int index)
{
    ui->serialPorts->setCurrentIndex(index);
}

void MainWindow::refreshPortList(const QString &preferredPort)
{
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    std::sort(ports.begin(), ports.end(),
              [](const QSerialPortInfo &a, const QSerialPortInfo &b) { return a.portName() < b.portName(); });
    QStringList names;
    for (const QSerialPortInfo &port : qAsConst(ports)) {
        const QString text = port.description().isEmpty()
            ? port.portName()
            : QStringLiteral("%1 - %2").arg(port.description(), port.portName());
        addPort(text, port.systemLocation());
        names << port.portName();
    }
    setSelectedPortIndex(preferredPortIndex(names, preferredPort));
}

int MainWindow::preferredPortIndex(const QStringList &portNames, const QString &preferredPort)
{
    for (int i = portNames.size() - 1; i >= 0; --i) {
        if (preferredPort.contains(portNames.at(i)))
            return i;
    }
    return 0;
}

void MainWindow::selectPort(const QString &location)
{
    int index = ui->serialPorts->findData(location);
    if (index < 0) {
        addPort(location, location);
        index = ui->serialPorts->count() - 1;
    }
    setSelectedPortIndex(index);
}

void MainWindow::setConfigurationItems(const QVector<ConfigurationItem> &items)
{
    ui->configuration->setItems(items);
}

void MainWindow::setMeasurementTypes(const QVector<MeasurementDefinition> &definitions)
{
    ui->measurements->setMeasurementTypes(definitions);
}

void MainWindow::setPollutantUnitIndex(int index)
{
    ui->unit->setCurrentIndex(index);
    emit pollutantUnitIndexChanged(index);
}

void MainWindow::setTemperatureUnitIndex(int index)
{
    ui->unitTemperature->setCurrentIndex(index);
    emit temperatureUnitIndexChanged(index);
}

void MainWindow::setConnectEnabled(bool enabled)
{
    ui->connectButton->setEnabled(enabled);
}

void MainWindow::setConnecting(const QString &portName)
{
    setConnectEnabled(false);
    ui->statusBar->setStyleSheet(QString());
    ui->statusBar->showMessage(tr("Connecting to %1...").arg(portName));
}

void MainWindow::showWaitDialog(WaitDialogReason reason, const QString &title, bool determinate)
{
    waitReason = reason;
    waitDialog.start(title, determinate);
}

void MainWindow::showProgressWaitDialog(WaitDialogReason reason, const QString &title)
{
    showWaitDialog(reason, title, true);
}

void MainWindow::showBusyWaitDialog(WaitDialogReason reason, const QString &title)
{
    showWaitDialog(reason, title, false);
}

bool MainWindow::askYesNo(const QString &title, const QString &text)
{
    return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        == QMessageBox::Yes;
}

void MainWindow::setWaitDialogProgress(int percent)
{
    waitDialog.progress(percent);
}

bool MainWindow::selectMeasurementsToExport(const DeviceDetails &device, LocalStorage *storage,
                                            const QVector<MeasurementDefinition> &definitions,
                                            ExportSelection &out)
{
    ExportMeasurementsToCsvDialog dialog(storage, this);
    dialog.setMeasurementDefinitions(definitions);
    dialog.fillDevices();
    dialog.selectDeviceBySerial(device);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    out.deviceId = dialog.selectedDeviceId();
    out.measurementTypes = dialog.selectedMeasurementTypes();
    out.from = dialog.fromTime();
    out.to = dialog.toTime();
    return true;
}

void MainWindow::showGraphDialog(const DeviceDetails &device, LocalStorage *storage,
                                 const QVector<MeasurementDefinition> &definitions, const DisplayUnits &units,
                                 const GraphSettings &settings)
{
    if (graphDialog.isVisible())
        return;
    graphDialog.setDisplayUnits(units);
    graphDialog.setFrom(settings.from);
    graphDialog.setTo(settings.to);
    graphDialog.setMaximum(settings.maximum);
    graphDialog.setMinimum(settings.minimum);
    graphDialog.setManualRange(settings.manualRange);
    graphDialog.setStorage(storage);
    graphDialog.setMeasurementDefinitions(definitions);
    graphDialog.setShowLatest(settings.showLatest);
    graphDialog.fillDevices();
    graphDialog.selectDeviceBySerial(device);
    graphDialog.endUpdate();
    graphDialog.applySelection(settings.measurementTypes);
    graphDialog.show();
}

void MainWindow::setDeviceClockRunning(bool running)
{
    if (running)
        deviceClockTimer.start();
    else
        deviceClockTimer.stop();
}

void MainWindow::readGraphSettings(GraphSettings &out)
{
    out.measurementTypes = graphDialog.selectedTypes();
    out.from = graphDialog.fromTime();
    out.to = graphDialog.toTime();
    out.maximum = graphDialog.maximum();
    out.minimum = graphDialog.minimum();
    out.manualRange = graphDialog.isManualRange();
    out.showLatest = graphDialog.isShowLatest();
}

void MainWindow::setDisplayUnits(const DisplayUnits &units)
{
    ui->measurements->setDisplayUnits(units);
    graphDialog.setDisplayUnits(units);
}

QString MainWindow::selectedPortName()
{
    return ui->serialPorts->currentData().toString();
}

void MainWindow::onConnectClicked()
{
    emit connectClicked(selectedPortName());
}

void MainWindow::onPollutantUnitChanged(int index)
{
    emit pollutantUnitIndexChanged(index);
}

void MainWindow::onTemperatureUnitChanged(int index)
{
    emit temperatureUnitIndexChanged(index);
}

void MainWindow::onDeviceClockTimer()
{
    ui->deviceClockDateTimeEdit->setDateTime(ui->deviceClockDateTimeEdit->dateTime().addSecs(1));
}

void MainWindow::onWaitDialogCancelled()
{
    emit waitDialogCancelled(waitReason);
}
