// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportinterface.h"

#include <QSerialPort>

// The transport over one system serial port, with the device's line settings and letter codes.
class SerialPort : public SerialPortInterface
{
    Q_OBJECT
public:
    explicit SerialPort(const QString &portName, QObject *parent = nullptr);

    void write(const QString &text) override;
    void write(const QByteArray &data) override;
    bool open() override;
    void close() override;
    void flush() override;
    QString portName() const override;
    bool isOpen() const override;

    // Text as it travels on the line: Latin-1 bytes carrying the device's letter codes.
    static QByteArray toDeviceBytes(const QString &text);
    static QString fromDeviceBytes(const QByteArray &bytes);
    // Called before the application object of a program without a window: Qt's own event loop, not
    // GLib's, which wakes itself once for every posted event and checks all its sources on every turn.
    // A window keeps GLib's, which the desktop's file dialogs may need. QT_NO_GLIB set by the user wins.
    static void preferLeanEventLoop();

private slots:
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError portError);

private:
    void closeLostLine(const QString &description);

    QSerialPort port;
    QString name;
    // Kept between reads for its allocation.
    QByteArray chunk;
    bool lineLost = false;
};
