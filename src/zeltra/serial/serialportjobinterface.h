// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialporttypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QEnableSharedFromThis>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One conversation with the device as the queue sees it. Jobs live in shared pointers; the
// shared-from-this link lets a job keep itself alive while it is inside its own emissions.
class SerialPortJobInterface : public QObject, public QEnableSharedFromThis<SerialPortJobInterface>
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPortJobInterface() override = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool restart() = 0;
    virtual SerialPortJobType type() const = 0;
    virtual void setTimeout(int milliseconds) = 0;
    virtual int timeout() const = 0;
    virtual bool isRunning() const = 0;
    virtual bool canRestart() const = 0;
    // Why the device's replies were refused, when it sent any; empty when it stayed silent.
    virtual QString refusal() const { return QString(); }
    // A device known to be silent has this long to send its first byte; 0 lifts the bound.
    virtual void setFirstAnswerBound(int milliseconds) { Q_UNUSED(milliseconds) }
    // What came after this job's answer in the same read: the start of the next job's answer.
    // 1 for the first sending, one more for each restart.
    virtual int attempt() const { return 1; }
    virtual QString takeTextAfterAnswer() { return QString(); }
    // Text the device sent before this job started, handed on by the job before it.
    virtual void receive(const QString &text) { Q_UNUSED(text) }

signals:
    void timedOut();
    void finished();
    void dataWritten(QString name, QString value);
    void dataRead(QString name, QString value);
    void measurementsRead(QDateTime timestamp, QMap<QString, QString> values);
    void logValueRead(int index, QVector<double> values, QDateTime time, int checksumRepeats);
    void eepromBlockRead(ushort blockIndex, QByteArray data);
    void eepromBlockWritten(ushort blockIndex);
    void logTitlesRead(QStringList titles);
    void error(QString message);
    void failed(SerialPortJobType type);
    void actionFinished(SerialPortActionType action, QVariant result);
    void valueRead(SerialPortValueType type, QVariant value);
};
