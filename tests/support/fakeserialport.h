// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportinterface.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A serial line without a device: it records every write and lets a test play the device.
class FakeSerialPort : public SerialPortInterface
{
    Q_OBJECT
public:
    struct Write {
        bool raw = false;
        QString text;
        QByteArray data;
    };
    // Answers one write; an empty answer sends nothing.
    using Responder = std::function<QString(const Write &write)>;

    explicit FakeSerialPort(const QString &name = QStringLiteral("ttyFAKE0"), QObject *parent = nullptr);

    void write(const QString &text) override;
    void write(const QByteArray &data) override;
    bool open() override;
    void close() override;
    void flush() override;
    QString portName() const override;
    bool isOpen() const override;

    // Delivers a chunk from the device at once.
    void feed(const QString &chunk);
    // Answers each later write from the event loop, the way a device answers after a while.
    void setResponder(Responder responder);
    // Goes the way the transport goes when the line is lost: closed, then one error.
    void loseLine(const QString &description);

    QStringList texts() const;
    QString lastText() const;

    QList<Write> writes;
    bool openSucceeds = true;
    QString openErrorText = QStringLiteral("No such file or directory");
    int openCalls = 0;
    int closeCalls = 0;

private:
    void answer(const Write &write);

    QString name;
    bool opened = false;
    Responder responder;
};
