// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialporthandlerinterface.h"
#include "serial/serialportqueueinterface.h"

class SerialPortJobTransmitFirmwareBlock;

// Device operations as jobs on the queue, and the procedures that span many jobs: the whole
// log, EEPROM backup and restore, the firmware update.
class SerialPortHandler : public SerialPortHandlerInterface
{
    Q_OBJECT
public:
    explicit SerialPortHandler(QSharedPointer<SerialPortQueueInterface> queue, QObject *parent = nullptr);
    ~SerialPortHandler() override;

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
    QDateTime lastAnswer() const override;

public slots:
    void connectToDevice() override;

private slots:
    void onValueRead(SerialPortValueType type, QVariant value);
    void onLogValueRead(int index, QVector<double> values, QDateTime time, int checksumRepeats);
    void onLogTitlesRead(QStringList titles);
    void onJobFinished(SerialPortJobType type);
    void onJobFailed(SerialPortJobType type);
    // A log entry's read failed: the read ends, once the entries before it are told.
    void endLogReadAtFailedEntry();
    void onEepromBlockRead(ushort blockIndex, QByteArray data);
    void onEepromBlockWritten(ushort blockIndex);
    void onPortError(QString description);
    void onFirmwarePieceAnswered(SerialPortActionType action);

private:
    void checkIfLogRead();
    void endFailedLogRead(const QString &failure);
    void resetLog();
    QString open();
    bool isReadingLog() const;
    void onLogCountRead(int count);
    void sendNextFirmwarePiece();
    void dropFirmware();
    QString firmwareFailure() const;
    template<class Job, class... Arguments> QSharedPointer<Job> makeJob(Arguments &&...arguments);
    template<class Job, class... Arguments> void addJob(Arguments &&...arguments);
    template<class Job, class... Arguments> void addJobIfConnected(Arguments &&...arguments);

    // Named apart from the signal connected(); set once the device has answered on the open port.
    bool deviceConnected = false;
    QDateTime lastAnswerTime;
    // Why the connection's reply was refused, when it was.
    QString connectRefusal;
    QSharedPointer<SerialPortQueueInterface> queue;
    QStringList logTitles;
    QVector<LogValue> logValues;
    QByteArray eepromBackup;
    int blocksRestored = 0;
    int logCount = -1;
    // The image being sent, one piece at a time: a queue of all its pieces would outgrow memory.
    QByteArray firmwareImage;
    int firmwareOffset = 0;
    QSharedPointer<SerialPortJobTransmitFirmwareBlock> firmwarePiece;
    // The port reports its own open failure as an error; openPort() words that one itself.
    bool opening = false;
    QString openFailure;
};
