// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/logvalue.h"
#include "serial/serialportinterface.h"
#include "serial/serialporttypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Device operations as single calls; results and failures come back as signals.
class SerialPortHandlerInterface : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPortHandlerInterface() override = default;

    virtual void setSerialPort(QSharedPointer<SerialPortInterface> port) = 0;
    virtual void readValue(const QString &name) = 0;
    virtual void readValues(const QStringList &names) = 0;
    virtual void readMeasurements() = 0;
    virtual void setValue(const QString &name, const QString &value) = 0;
    virtual void setValues(const QStringList &pairs) = 0;
    virtual void setValuesFromText(const QString &text) = 0;
    virtual void clearJobs() = 0;
    virtual void closePort() = 0;
    virtual QString portName() const = 0;
    virtual void readLog() = 0;
    virtual void writeToEeprom() = 0;
    virtual void cancelLogRead() = 0;
    virtual void eraseLog() = 0;
    virtual void setDate(const QDateTime &time) = 0;
    virtual void readDate() = 0;
    virtual void readDeviceModel() = 0;
    virtual bool openPort() = 0;
    virtual bool isConnected() const = 0;
    virtual void factoryReset() = 0;
    virtual void rebootAndWaitForRestart() = 0;
    virtual void rebootAndWaitForResetNotice() = 0;
    virtual void updateFirmware(const QByteArray &image) = 0;
    virtual void cancelFirmwareUpdate() = 0;
    virtual void cancelEepromBackup() = 0;
    virtual void cancelEepromRestore() = 0;
    virtual void backupEeprom() = 0;
    virtual void restoreEeprom(const QByteArray &image) = 0;
    // Blocks of the last restore the device has confirmed, counted as their answers arrive.
    virtual int eepromBlocksRestored() const = 0;
    // When a job on this connection was last answered; invalid before the first answer.
    virtual QDateTime lastAnswer() const { return QDateTime(); }

public slots:
    virtual void connectToDevice() = 0;

signals:
    void error(QString reason);
    void connected();
    void dataWritten(QString name, QString value);
    void dataRead(QString name, QString value);
    void measurementsRead(QDateTime timestamp, QMap<QString, QString> values);
    void logRead(QStringList titles, QVector<LogValue> logData);
    void logReadProgress(int percentage);
    void allJobsDone();
    void actionFinished(SerialPortActionType action, QVariant result);
    void actionFailed(SerialPortActionType action);
    // The firmware update ended before the device confirmed it; the rest of it is dropped.
    void firmwareUpdateFailed(QString reason);
    void valueRead(SerialPortValueType type, QVariant value);
    // A job was refused or went unanswered through all its restarts.
    void jobFailed(SerialPortJobType type);
    // Before jobFailed: the device answered, but its reply was refused, for this reason.
    void replyRefused(SerialPortJobType type, QString reason);
    // The connected device left a job unanswered through all its restarts (false), or answered
    // again (true). Meanwhile every job has a short bound and no restarts.
    void answeringChanged(bool answering);
    // A job's reply did not come in time, or was refused (answered), and it was sent again: try
    // attempt of attempts.
    void jobRestarted(SerialPortJobType type, int attempt, int attempts, bool answered);
    // The line went away while open; the port is closed and its jobs are dropped. The reason is
    // the system's, empty when it gives none.
    void connectionLost(QString reason);
    // connectToDevice() found no device: the port did not open, or nothing answered on it.
    void connectFailed(QString reason);
    // A log read that cannot complete, with what was read before the failure.
    void logReadFailed(QString reason, QStringList titles, QVector<LogValue> logData);
};
