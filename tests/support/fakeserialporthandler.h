// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialporthandlerinterface.h"

#include <QStringList>

// A facade that only records the operations asked of it; tests raise its signals themselves.
class FakeSerialPortHandler : public SerialPortHandlerInterface
{
    Q_OBJECT
public:
    // As the facade, it holds an identified device once it reports it connected.
    explicit FakeSerialPortHandler(QObject *parent = nullptr);

    void setSerialPort(QSharedPointer<SerialPortInterface> port) override;
    void readValue(const QString &name) override;
    void readValues(const QStringList &names) override;
    void readMeasurements() override;
    void setValue(const QString &name, const QString &value) override;
    void setValues(const QStringList &pairs) override;
    void setValuesFromText(const QString &text) override;
    void clearJobs() override;
    void closePort() override;
    QString portName() const override;
    void readLog() override;
    void writeToEeprom() override;
    void cancelLogRead() override;
    void eraseLog() override;
    void setDate(const QDateTime &time) override;
    void readDate() override;
    void readDeviceModel() override;
    bool openPort() override;
    bool isConnected() const override;
    void factoryReset() override;
    void rebootAndWaitForRestart() override;
    void rebootAndWaitForResetNotice() override;
    void updateFirmware(const QByteArray &image) override;
    void cancelFirmwareUpdate() override;
    void cancelEepromBackup() override;
    void cancelEepromRestore() override;
    void backupEeprom() override;
    void restoreEeprom(const QByteArray &image) override;
    int eepromBlocksRestored() const override { return blocksRestored; }
    void connectToDevice() override;

    // Each operation as "name(arguments)", in call order; the arguments of lists joined by ",".
    QStringList calls;

    QSharedPointer<SerialPortInterface> serialPort;
    // portName() answers this; setSerialPort() sets it to the new port's name.
    QString currentPortName;
    // isConnected() answers this.
    bool identified = false;
    bool openResult = true;
    QDateTime dateSet;
    QByteArray image;
    // eepromBlocksRestored() answers this.
    int blocksRestored = 0;
};
