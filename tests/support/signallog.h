// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/logvalue.h"

#include <QObject>
#include <QStringList>

class SerialPortJobInterface;
class SerialPortQueueInterface;
class SerialPortHandlerInterface;

// Records the signals of the device layers, across signals and in the order they came,
// as texts such as "valueRead(ValueLogAvailable,true)".
class SignalLog : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void watch(SerialPortJobInterface *job);
    void watch(SerialPortQueueInterface *queue);
    void watch(SerialPortHandlerInterface *handler);

    QStringList events;

private:
    template<class T> void watchResults(T *object);
    template<class T> void watchBlocksAndLog(T *object);
    void add(const char *name, const QStringList &arguments = {});
    static QString logText(const QVector<LogValue> &logData);
};
