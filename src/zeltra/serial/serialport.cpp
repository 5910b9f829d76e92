// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialport.h"

#include "common/logcategories.h"
#include "serial/dataparser.h"

#include <unistd.h>

#include <algorithm>

SerialPort::SerialPort(const QString &portName, QObject *parent)
    : SerialPortInterface(parent)
    , port(portName)
    , name(portName)
{
    port.setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::OneStop);
    port.setParity(QSerialPort::NoParity);
    port.setFlowControl(QSerialPort::NoFlowControl);
    connect(&port, &QSerialPort::readyRead, this, &SerialPort::onReadyRead, Qt::DirectConnection);
    connect(&port, &QSerialPort::errorOccurred, this, &SerialPort::onErrorOccurred, Qt::DirectConnection);
}

void SerialPort::write(const QString &text)
{
    write(toDeviceBytes(text));
}

// Written at once, not from the event loop's next turn: a command is short and fits the line's buffer,
// and the answer waits for it. What the line does not take at once QSerialPort writes as it can.
void SerialPort::write(const QByteArray &data)
{
    qint64 written = 0;
    if (port.isOpen() && port.bytesToWrite() == 0) {
        const ssize_t count = ::write(port.handle(), data.constData(), size_t(data.size()));
        written = count > 0 ? count : 0;
    }
    if (written < data.size())
        port.write(data.constData() + written, data.size() - written);
}

bool SerialPort::open()
{
    qCDebug(lcSerial).noquote() << "Opening port" << name;
    if (port.open(QIODevice::ReadWrite)) {
        qCDebug(lcSerial) << "Port opened!";
        return true;
    }
    // Closing a port that is not open replaces the reason with "Device is not open".
    const QString description = port.errorString();
    port.close();
    qCDebug(lcSerial) << "Port open failed!";
    emit error(description);
    return false;
}

void SerialPort::close()
{
    port.close();
}

void SerialPort::flush()
{
    port.flush();
}

// QSerialPort reduces a system location to a short name; callers compare against what they passed.
QString SerialPort::portName() const
{
    return name;
}

bool SerialPort::isOpen() const
{
    return port.isOpen();
}

void SerialPort::preferLeanEventLoop()
{
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

QByteArray SerialPort::toDeviceBytes(const QString &text)
{
    return DataParser::toDeviceText(text).toLatin1();
}

QString SerialPort::fromDeviceBytes(const QByteArray &bytes)
{
    // The device's text ends at a NUL; whatever follows it in the chunk is dropped.
    const int end = bytes.indexOf('\0');
    return DataParser::fromDeviceText(QString::fromLatin1(bytes.constData(), end < 0 ? bytes.size() : end));
}

void SerialPort::onReadyRead()
{
    // readAll() of a serial port grows its result a buffer's size at a time, a copy on every chunk.
    chunk.resize(int(port.bytesAvailable()));
    chunk.resize(int(std::max<qint64>(port.read(chunk.data(), chunk.size()), 0)));
    emit dataReady(fromDeviceBytes(chunk));
}

void SerialPort::onErrorOccurred(QSerialPort::SerialPortError portError)
{
    if ((portError != QSerialPort::ReadError && portError != QSerialPort::ResourceError) || lineLost)
        return;
    // A vanished line keeps raising this error in a busy loop until the port is closed. The close
    // waits until QSerialPort has left its notification, as does anyone reacting to the error.
    lineLost = true;
    // QSerialPort's text when the system gave no reason.
    QString description = port.errorString();
    if (description == QLatin1String("Unknown error"))
        description.clear();
    QMetaObject::invokeMethod(
        this, [this, description] { closeLostLine(description); }, Qt::QueuedConnection);
}

void SerialPort::closeLostLine(const QString &description)
{
    lineLost = false;
    if (!port.isOpen())
        return;
    port.close();
    qCWarning(lcSerial).noquote() << "Serial port" << name << "lost:" << description;
    emit error(description);
}
