// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportjob.h"

#include <QByteArray>

class SerialPortJobTransmitFirmwareBlock : public SerialPortJob
{
    Q_OBJECT
public:
    static constexpr int pieceSize = 16;
    // The largest image a Zeltra transmitter's boot loader takes.
    static constexpr int maxImageSize = 16 << 20;
    // How long the device may take to confirm the update once it has every piece. Its boot loader writes
    // the image into flash first, at 2 MiB a second: 8 s for the largest image. Twice that, and the second
    // of silence with which a device that is not told the size takes the image as ended.
    static constexpr int endTimeoutMs = 2 * (maxImageSize / (2 << 20)) * 1000 + 1000;

    // An empty block sends nothing and waits for the device to confirm the end of the image; so may the
    // answer to the last piece (progress 100).
    SerialPortJobTransmitFirmwareBlock(SerialPortInterface *port, const QByteArray &block, double progress,
                                       QObject *parent = nullptr);

    // A piece is never sent twice: the boot loader would take it as the next one.
    bool canRestart() const override;
    // True once the device has answered this piece with a refusal.
    bool wasRefused() const;

protected:
    void sendCommand() override;
    void processReply(const QString &reply) override;

private:
    QByteArray block;
    double progress;
    bool refused = false;
};
