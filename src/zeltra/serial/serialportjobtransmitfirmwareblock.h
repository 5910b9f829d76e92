#pragma once

#include "serial/serialportjob.h"

#include <QByteArray>

class SerialPortJobTransmitFirmwareBlock : public SerialPortJob
{
    Q_OBJECT
public:
    SerialPortJobTransmitFirmwareBlock(SerialPortInterface *port, const QByteArray &block, double progress,
                                       QObject *parent = nullptr);

    // A piece is never sent twice: the boot loader would take it as the next one.
    bool canRestart() const override;

protected:
    void sendCommand() override;
    void processReply(const QString &reply) override;

private:
    QByteArray block;
    double progress;
};
