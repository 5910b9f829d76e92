// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The only face of the serial line that the rest of the program sees.
class SerialPortInterface : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPortInterface() override = default;

    virtual void write(const QString &text) = 0;
    virtual void write(const QByteArray &data) = 0;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual void flush() = 0;
    virtual QString portName() const = 0;
    virtual bool isOpen() const = 0;

signals:
    void error(QString description);
    void dataReady(QString text);
};
