// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportinterface.h"
#include "serial/serialportjobinterface.h"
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

// Runs device jobs strictly one at a time on the port it owns.
class SerialPortQueueInterface : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPortQueueInterface() override = default;

    virtual void setSerialPort(QSharedPointer<SerialPortInterface> port) = 0;
    virtual void clear() = 0;
    virtual void close() = 0;
    virtual bool open() = 0;
    virtual QString portName() const = 0;
    virtual void addJob(QSharedPointer<SerialPortJobInterface> job) = 0;
    virtual QSharedPointer<SerialPortInterface> serialPort() const = 0;
    virtual bool hasJob(SerialPortJobType type) const = 0;
    virtual void removeJobs(SerialPortJobType type) = 0;

signals:
    void error(QString reason);
    void dataWritten(QString name, QString value);
    void dataRead(QString name, QString value);
    void measurementsRead(QDateTime timestamp, QMap<QString, QString> values);
    void allJobsDone();
    void jobFinished(SerialPortJobType type);
    void logValueRead(int index, QVector<double> values, QDateTime time, int checksumRepeats);
    void logTitlesRead(QStringList titles);
    void actionFinished(SerialPortActionType action, QVariant result);
    void valueRead(SerialPortValueType type, QVariant value);
    void jobFailed(SerialPortJobType type);
    // Just before jobFailed: the device did answer, but what it sent was refused, for this reason.
    void replyRefused(SerialPortJobType type, QString reason);
    // A job went unanswered through all its restarts (false), or a job was answered again (true).
    void answeringChanged(bool answering);
    // A job's reply did not come in time, or was refused (answered), and it was sent again: try
    // attempt of attempts.
    void jobRestarted(SerialPortJobType type, int attempt, int attempts, bool answered);
    void eepromBlockRead(ushort blockIndex, QByteArray data);
    void eepromBlockWritten(ushort blockIndex);
};
