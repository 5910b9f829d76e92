// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportqueueinterface.h"

#include <QList>

class SerialPortQueue : public SerialPortQueueInterface
{
    Q_OBJECT
public:
    explicit SerialPortQueue(QObject *parent = nullptr);
    ~SerialPortQueue() override;

    // The job's name for log lines and messages; empty for a value that names no job.
    static QString jobTypeName(SerialPortJobType type);
    // A device that has stopped answering has this long to start each answer; its jobs are not restarted.
    static constexpr int silentDeviceBoundMs = 2000;

    void setSerialPort(QSharedPointer<SerialPortInterface> port) override;
    void clear() override;
    void close() override;
    bool open() override;
    QString portName() const override;
    void addJob(QSharedPointer<SerialPortJobInterface> job) override;
    QSharedPointer<SerialPortInterface> serialPort() const override;
    bool hasJob(SerialPortJobType type) const override;
    void removeJobs(SerialPortJobType type) override;

protected slots:
    void onJobFinished();
    void onJobTimedOut();
    void onJobError(QString reason);
    void onJobFailed(SerialPortJobType type);

private:
    void startJob(QSharedPointer<SerialPortJobInterface> job);
    void startNext();
    void stopCurrent();
    void finishCurrent();
    void moveOnFrom(const QSharedPointer<SerialPortJobInterface> &job);
    void connectJob(SerialPortJobInterface *job);
    void setAnswering(bool answering);

    QSharedPointer<SerialPortInterface> port;
    QList<QSharedPointer<SerialPortJobInterface>> jobs;
    QSharedPointer<SerialPortJobInterface> currentJob;
    bool answering = true;
};
